#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

namespace kw {

class TFaktualizuj;
class TFintro;
class TFklienci;
class TFrachunek;
class TFslowniki;
class TFtowary;
class WidgetPrompter;

// Program start: decides the folders, opens the settings, creates the windows, shows
// the splash window and, at the main window's first activation, opens the database
// and loads what the register needs.
class Startup : public QObject {
    Q_OBJECT
public:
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

    std::unique_ptr<WidgetPrompter> prompter_;
    std::unique_ptr<TFrachunek> mainWindow_;
    QPointer<TFintro> splash_;
    TFklienci* clients_ = nullptr;
    TFtowary* goods_ = nullptr;
    TFslowniki* dictionaries_ = nullptr;
    TFaktualizuj* update_ = nullptr;
    // Set after the activation body ran; cleared by whoever resets the company record
    // id (archive restore, connection wizard) so the next activation reloads.
    bool activationDone_ = false;
};

} // namespace kw
