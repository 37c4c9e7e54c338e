#pragma once

#include "printing/report/page_layout.h"

#include <QString>

// Saving the pages a preview shows to a PDF, HTML or JPEG file: the save dialog with
// its title, filter and proposed name (through kw::prompter()), then the writer.
namespace kw {

enum class ExportFormat { Pdf, Html, Jpeg };

struct ExportDialogSettings {
    QString defaultExtension; // ".PDF", ".HTML", ".JPG"
    QString filter;
    QString title;
};
ExportDialogSettings exportDialogSettings(ExportFormat format);

// A document number as an export file name: every "/" becomes "_".
QString exportNameForDocumentNumber(const QString& documentNumber);

// The path the user chose with the default extension added when the name has none.
QString withDefaultExtension(const QString& path, ExportFormat format);

enum class ExportOutcome { Written, Cancelled, Failed };

// Asks for the file name (proposing `proposedName` plus the default extension) and
// writes every page of `pages`. An existing file is overwritten. A failure is shown
// to the user as a Polish message and leaves no file under the chosen name.
// `proposedName` is also the PDF's subject.
ExportOutcome exportPages(ExportFormat format, const report::LaidOutReport& pages,
                          const QString& proposedName, QString* writtenPath = nullptr);

} // namespace kw
