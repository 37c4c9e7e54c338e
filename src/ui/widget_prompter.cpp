/*
 * Implements the Prompter interface with Qt dialogs, each run modally over the application's
 * active window, and returns the user's answer in plain types. Message boxes take their icon from
 * toBoxIcon, show their text as plain text and relabel their buttons "Tak", "Nie" and "Anuluj". A
 * cancelled choice comes back as an empty string or std::nullopt. File dialogs go through
 * PrepareFileDialog and chosenFile. The printer dialogs copy a PageSetupChoice or
 * PrintDialogChoice into a QPrinter and read the accepted settings back from it. htmlDialog hands
 * over to the registered callback when one is set.
 */
#include "ui/widget_prompter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace kw {
namespace {
// Information breaks out to the final return, so it, and any value outside the enum, gives the
// information icon.
QMessageBox::Icon toBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}
} // namespace

void WidgetPrompter::message(const QString& caption, const QString& text, MessageIcon icon) {
    // activeWindow is null when no window of the application is active, and the box then has no
    // parent.
    QMessageBox box(toBoxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    // Plain text means a message containing "<b>" shows those characters literally instead of bold
    // text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void WidgetPrompter::messageWithDetails(const QString& caption, const QString& text,
                                        const QString& details, MessageIcon icon) {
    QMessageBox box(toBoxIcon(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The details go into the box's expandable details area, while `text` stays the main message.
    box.setDetailedText(details);
    box.exec();
}

bool WidgetPrompter::yesNo(const QString& caption, const QString& text, MessageIcon icon,
                           bool defaultYes) {
    QMessageBox box(toBoxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nie"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Escape, and therefore the close box, answers No, so the result is true only when Yes is
    // pressed.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<bool> WidgetPrompter::yesNoCancel(const QString& caption, const QString& text,
                                                MessageIcon icon) {
    QMessageBox box(toBoxIcon(icon), caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nie"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Anuluj"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close box give Cancel and thus std::nullopt. Yes gives true and No gives
    // false.
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel)
        return std::nullopt;
    return answer == QMessageBox::Yes;
}

bool WidgetPrompter::htmlDialog(const QString& html, const QString& mode, QSize size) {
    if (htmlDialog_)
        return htmlDialog_(html, mode, size);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Komunikat"), html, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::RichText);
    // Only the exact string "tak/nie" replaces OK with Yes and No. Every other mode keeps the
    // single OK button.
    if (mode == QLatin1String("tak/nie"))
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    const int result = box.exec();
    // Ok or Yes gives true, so in the yes/no form only No gives false.
    return result == QMessageBox::Ok || result == QMessageBox::Yes;
}

void PrepareFileDialog(QFileDialog& dialog, const QString& filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    // Only the case-sensitivity bit is cleared; the dialog's other filter flags are kept.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
}

namespace {

QString chosenFile(QFileDialog& dialog) {
    // Returns an empty string when the dialog is cancelled or nothing is selected. Otherwise it
    // returns the first path, which is the only one, since both file modes used here accept a
    // single file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString WidgetPrompter::openFileName(const QString& caption, const QString& dir,
                                     const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), caption, dir);
    PrepareFileDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets the dialog accept only a file that already exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

QString WidgetPrompter::saveFileName(const QString& caption, const QString& proposedPath,
                                     const QString& filter) {
    const QFileInfo proposed(proposedPath);
    // The dialog starts in the proposed file's folder. A relative proposedPath is resolved against
    // the current directory.
    QFileDialog dialog(QApplication::activeWindow(), caption, proposed.absolutePath());
    PrepareFileDialog(dialog, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the proposed one before the dialog checks
    // whether such a file exists.
    dialog.setDefaultSuffix(proposed.suffix());
    // For example, proposedPath "/home/u/faktura.pdf" opens in "/home/u" with "faktura.pdf" filled
    // in, and typing "rachunek" returns "/home/u/rachunek.pdf".
    dialog.selectFile(proposed.fileName());
    return chosenFile(dialog);
}

QString WidgetPrompter::existingDirectory(const QString& caption, const QString& dir) {
    // Qt returns an empty string when this dialog is cancelled.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

std::optional<QColor> WidgetPrompter::chooseColor(const QColor& initial) {
    const QColor color = QColorDialog::getColor(initial, QApplication::activeWindow());
    // Cancelling gives an invalid colour, so every colour returned here is valid.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

QString WidgetPrompter::choosePrinter(const QStringList& printers, const QString& current) {
    bool ok = false;
    // indexOf gives -1 when `current` is empty or not listed, and the clamp then preselects the
    // first printer. For example, current "Biuro" missing from the list selects index 0.
    const int index = std::max(0, static_cast<int>(printers.indexOf(current)));
    const QString chosen =
        QInputDialog::getItem(QApplication::activeWindow(), QStringLiteral("Drukarka"),
                              QStringLiteral("Wybierz drukarkę:"), printers, index, false, &ok);
    // Cancelling gives an empty string.
    return ok ? chosen : QString();
}

std::optional<PageSetupChoice> WidgetPrompter::pageSetup(const PageSetupChoice& current) {
    QPrinter printer;
    // The current paper size, orientation and margins are loaded into the printer so the dialog
    // opens on the settings now in use.
    printer.setPageLayout(
        QPageLayout(QPageSize(current.paperMm, QPageSize::Millimeter),
                    current.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    current.marginsMm, QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Ustawienia wydruku"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog writes the accepted settings into `printer`, so the answer is read back from it
    // in millimetres.
    const QPageLayout layout = printer.pageLayout();
    PageSetupChoice chosen;
    chosen.paperMm = layout.pageSize().size(QPageSize::Millimeter);
    chosen.landscape = layout.orientation() == QPageLayout::Landscape;
    chosen.marginsMm = layout.margins(QPageLayout::Millimeter);
    return chosen;
}

std::optional<PrintDialogChoice> WidgetPrompter::printDialog(const PrintDialogChoice& current) {
    QPrinter printer(QPrinter::HighResolution);
    // An empty name leaves QPrinter on its default printer.
    if (!current.printerName.isEmpty())
        printer.setPrinterName(current.printerName);
    // A copy count below 1 is raised to 1, so 0 or -2 both become 1. The accepted count is clamped
    // the same way further down.
    printer.setCopyCount(std::max(1, current.copies));
    printer.setDuplex(
        current.duplex == PrintDialogChoice::Duplex::LongSide    ? QPrinter::DuplexLongSide
        : current.duplex == PrintDialogChoice::Duplex::ShortSide ? QPrinter::DuplexShortSide
                                                                 : QPrinter::DuplexNone);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Ustawienia drukarki"));
    // The pages are always printed whole: the range and selection choices are left out.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintDialogChoice chosen;
    chosen.printerName = printer.printerName();
    chosen.copies = std::max(1, printer.copyCount());
    // Every other duplex mode, including automatic, maps to Duplex::None.
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        chosen.duplex = PrintDialogChoice::Duplex::LongSide;
        break;
    case QPrinter::DuplexShortSide:
        chosen.duplex = PrintDialogChoice::Duplex::ShortSide;
        break;
    default:
        chosen.duplex = PrintDialogChoice::Duplex::None;
        break;
    }
    return chosen;
}

std::optional<QString> WidgetPrompter::askPassword(const QString& caption, const QString& text) {
    bool ok = false;
    // Password echo mode hides the typed characters as they are entered.
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), caption, text,
                                                QLineEdit::Password, QString(), &ok);
    // std::nullopt means only a cancel. An accepted empty field returns an empty string.
    return ok ? std::optional<QString>(typed) : std::nullopt;
}

} // namespace kw
