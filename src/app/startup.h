#pragma once

#include "ui/lazy_window.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

namespace kw {

class ProgramDocumentActions;
class TFaktualizuj;
class TFDaneFirmy;
class TFintro;
class TFrachunek;
class TFustawienia;
class WidgetPrompter;
struct ServerWindows;

// Program start: decides the folders, opens the settings, creates the main window, shows
// the splash window and, at the main window's first activation, opens the database
// and loads what the register needs. Every other window is built when first opened.
class Startup : public QObject {
    Q_OBJECT
public:
    // Ends the program once the main window shows its register (start-up timing).
    void setExitAfterShow(bool exit) { exitAfterShow_ = exit; }
    // Headers clicked once the register shows, before a run with --exit-after-show ends.
    void setSortAfterShow(QList<int> columns) { sortAfterShow_ = std::move(columns); }
    explicit Startup(const QString& programDir, QObject* parent = nullptr);
    ~Startup() override;

    // Shows the splash window and the main window; the activation follows.
    void run();
    TFrachunek& mainWindow() { return *mainWindow_; }

    // The body of the main window's activation; runs only while no company settings
    // are loaded (company record id -1).
    void activateMainWindow();
    // Makes the next activation run the body again (after a reconnect).
    void requestReload() { activationDone_ = false; }

private:
    // Fills the main window's commands with the windows that exist.
    void wireCommands();
    void applyCompanySettings();
    void loadCompanySettings();
    void wirePrintPreview();
    void wirePaymentWindow();
    void wireCompanyWindows(const ServerWindows& server);
    // On a database without a company row: company data first; false when the user
    // chose to end the program there.
    bool askForCompanyData();

    std::unique_ptr<WidgetPrompter> prompter_;
    std::unique_ptr<TFrachunek> mainWindow_;
    // The printouts, the e-mail offer, the cash and payment windows, handed to the
    // editors when they are built.
    std::unique_ptr<ProgramDocumentActions> actions_;
    QPointer<TFintro> splash_;
    LazyWindow<TFaktualizuj> update_;
    LazyWindow<TFDaneFirmy> companyData_;
    LazyWindow<TFustawienia> programSettings_;
    // Set after the activation body ran; cleared by whoever resets the company record
    // id (archive restore, connection wizard) so the next activation reloads.
    bool activationDone_ = false;
    bool exitAfterShow_ = false;
    QList<int> sortAfterShow_;
};

} // namespace kw
