#pragma once

#include <QColor>
#include <QMarginsF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace kw {

enum class MessageIcon { Information, Question, Warning, Error };

// A printout's paper, orientation and margins, as the page setup dialog edits them.
struct PageSetupChoice {
    QSizeF paperMm{210.0, 297.0}; // the sheet upright: width below height
    bool landscape = false;
    QMarginsF marginsMm{10.0, 10.0, 10.0, 10.0};
    bool operator==(const PageSetupChoice&) const = default;
};

// What the system's print dialog was left at: the printer, the copies and two-sided
// printing.
struct PrintDialogChoice {
    enum class Duplex { None, LongSide, ShortSide };
    QString printerName;
    int copies = 1;
    Duplex duplex = Duplex::None;
};

// Every message box, question and dialog that waits for the user goes through this
// interface. The window layer installs the real one at start; tests install a
// scripted answerer that records what was shown.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A system message box with one OK button.
    virtual void message(const QString& caption, const QString& text, MessageIcon icon) = 0;
    // A message box whose `details` (a technical text such as the database driver's own
    // message) stay folded away until the user asks for them. A prompter without such a
    // box shows the details below the text.
    virtual void messageWithDetails(const QString& caption, const QString& text,
                                    const QString& details, MessageIcon icon) {
        message(caption,
                details.isEmpty() ? text : text + QStringLiteral("\n\nSzczegóły: ") + details,
                icon);
    }
    // A system Yes/No box; true for Yes. `defaultYes` chooses the button Enter presses.
    virtual bool yesNo(const QString& caption, const QString& text, MessageIcon icon,
                       bool defaultYes) = 0;
    // A Yes/No/Cancel box ("Tak", "Nie", "Anuluj"), Yes the default: true for Yes, false
    // for No, nothing when cancelled. A prompter without one asks yesNo instead.
    virtual std::optional<bool> yesNoCancel(const QString& caption, const QString& text,
                                            MessageIcon icon) {
        return yesNo(caption, text, icon, true);
    }
    // The program's own message dialog with simple HTML. `mode` is "info" or "tak/nie";
    // `size` is the dialog's outer size. True when the dialog closed with its confirm button.
    virtual bool htmlDialog(const QString& html, const QString& mode, QSize size) = 0;

    // File and folder choices; an empty text when the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& proposedPath,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(const QString& caption, const QString& dir) = 0;
    // A colour choice; nothing when cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    // A printer choice from `printers`; the chosen name, or empty when cancelled.
    virtual QString choosePrinter(const QStringList& printers, const QString& current) = 0;
    // The page setup dialog opened at `current`; nothing when cancelled.
    virtual std::optional<PageSetupChoice> pageSetup(const PageSetupChoice& current) {
        Q_UNUSED(current);
        return std::nullopt;
    }
    // The system's print dialog opened at `current`; nothing when cancelled.
    virtual std::optional<PrintDialogChoice> printDialog(const PrintDialogChoice& current) {
        Q_UNUSED(current);
        return std::nullopt;
    }
    // A password typed by the user (shown as "*"); nothing when cancelled.
    virtual std::optional<QString> askPassword(const QString& caption, const QString& text) {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        return std::nullopt;
    }
};

// The installed prompter. Before one is installed, a silent one answers "no"/cancel.
Prompter& prompter();
// Installs a prompter (not owned); nullptr restores the silent one.
void setPrompter(Prompter* p);

} // namespace kw
