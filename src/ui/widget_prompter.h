#pragma once

#include "core/prompter.h"

#include <functional>

class QFileDialog;
class QWidget;

namespace kw {

// The real prompter: system message boxes, the program's message dialog and the
// standard file, folder, colour and printer dialogs, centred on the active window.
class WidgetPrompter : public Prompter {
public:
    // The program's own HTML message dialog is created by the window layer; until it
    // is registered, HTML messages fall back to a rich-text message box.
    using HtmlDialogFn = std::function<bool(const QString& html, const QString& mode, QSize size)>;
    void setHtmlDialog(HtmlDialogFn fn) { htmlDialog_ = std::move(fn); }

    void message(const QString& caption, const QString& text, MessageIcon icon) override;
    void messageWithDetails(const QString& caption, const QString& text, const QString& details,
                            MessageIcon icon) override;
    bool yesNo(const QString& caption, const QString& text, MessageIcon icon,
               bool defaultYes) override;
    std::optional<bool> yesNoCancel(const QString& caption, const QString& text,
                                    MessageIcon icon) override;
    bool htmlDialog(const QString& html, const QString& mode, QSize size) override;
    QString openFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& proposedPath,
                         const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    QString choosePrinter(const QStringList& printers, const QString& current) override;
    std::optional<PageSetupChoice> pageSetup(const PageSetupChoice& current) override;
    std::optional<PrintDialogChoice> printDialog(const PrintDialogChoice& current) override;
    std::optional<QString> askPassword(const QString& caption, const QString& text) override;

private:
    HtmlDialogFn htmlDialog_;
};

// Sets up a file dialog as every open and save dialog of the program shows it: Qt's
// own dialog (the same on every desktop) with `filter` matched without regard to
// letter case, so "FAKTURA.PDF" shows under "Plik PDF (*.pdf)".
void PrepareFileDialog(QFileDialog& dialog, const QString& filter);

} // namespace kw
