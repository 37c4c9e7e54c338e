/*
 * Saves already laid-out report pages to a PDF, HTML or JPEG file. exportPages asks for the path
 * with the per-format dialog settings and dispatches to the matching report writer. It then turns
 * the writer's result into an ExportOutcome, telling the user only about real failures.
 */
#include "printing/export.h"

#include "core/prompter.h"
#include "printing/report/report_output.h"

namespace kw {

// Jpeg breaks out of the switch, so the final return covers it as well as any value outside the
// enum.
ExportDialogSettings exportDialogSettings(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf:
        return {{QStringLiteral("PDF"), QStringLiteral("Plik PDF"), QStringLiteral(".PDF")},
                QStringLiteral("Zapisz dokument do pliku PDF")};
    case ExportFormat::Html:
        return {{QStringLiteral("HTML"), QStringLiteral("Plik HTML"), QStringLiteral(".HTML")},
                QStringLiteral("Zapisz dokument do pliku HTML")};
    case ExportFormat::Jpeg:
        break;
    }
    return {{QStringLiteral("JPG"), QStringLiteral("Plik jpg"), QStringLiteral(".JPG")},
            QStringLiteral("Zapisz dokument do pliku JPG")};
}

// For example, "FV/7/A" becomes "FV_7_A", since a slash would split the name into folders.
QString exportNameForDocumentNumber(const QString& documentNumber) {
    QString name = documentNumber;
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

namespace {

// The PDF gets the title, plus the proposed name as its subject; the HTML page gets only the
// title.
report::WriteResult writePages(ExportFormat format, const report::LaidOutReport& pages,
                               const QString& path, const QString& proposedName,
                               const QString& title, const report::PageProgress& progress) {
    switch (format) {
    case ExportFormat::Pdf: {
        report::PdfInfo info;
        info.title = title;
        info.subject = proposedName;
        return report::writePdf(pages, path, info, progress);
    }
    case ExportFormat::Html:
        return report::writeHtml(pages, path, title, progress);
    case ExportFormat::Jpeg:
        break;
    }
    return report::writeJpeg(pages, path, 150.0, 90, progress);
}

} // namespace

ExportOutcome exportPages(IniFile& settings, ExportFormat format,
                          const report::LaidOutReport& pages, const QString& proposedName,
                          QString* writtenPath, const QString& title,
                          const report::PageProgress& progress) {
    const ExportDialogSettings dialog = exportDialogSettings(format);
    // An empty path means the user closed the save dialog.
    const QString path = AskSavePath(settings, dialog.kind, dialog.title, proposedName);
    if (path.isEmpty())
        return ExportOutcome::Cancelled;
    const report::WriteResult result = writePages(format, pages, path, proposedName,
                                                  title.isEmpty() ? proposedName : title, progress);
    // stopped is checked before ok, so a stop requested through progress counts as Cancelled and
    // shows no error.
    if (result.stopped)
        return ExportOutcome::Cancelled;
    if (!result.ok) {
        prompter().message(QStringLiteral("UWAGA"), result.error, MessageIcon::Error);
        return ExportOutcome::Failed;
    }
    // The path is reported only when the caller asked for it, and only after a successful write.
    if (writtenPath)
        *writtenPath = path;
    return ExportOutcome::Written;
}

} // namespace kw
