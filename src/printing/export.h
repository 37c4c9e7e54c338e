#pragma once

#include "core/save_dialog.h"
#include "printing/report/page_layout.h"

#include <QString>

// Saving the pages a preview shows to a PDF, HTML or JPEG file: the save dialog with
// its title, filter and proposed name (through kw::prompter()), then the writer.
namespace kw {

enum class ExportFormat { Pdf, Html, Jpeg };

struct ExportDialogSettings {
    SavedFileKind kind; // extension ".PDF", ".HTML", ".JPG"; filter "Plik PDF (*.pdf)" ...
    QString title;
};
ExportDialogSettings exportDialogSettings(ExportFormat format);

// A document number as an export file name: every "/" becomes "_".
QString exportNameForDocumentNumber(const QString& documentNumber);

enum class ExportOutcome { Written, Cancelled, Failed };

// Asks for the file name (proposing `proposedName` plus the default extension, in the
// folder the last file of this format went to, as the settings file `settings` keeps it) and writes
// every page of `pages`. An existing file is overwritten. A failure is shown to the user as a
// Polish message and leaves no file under the chosen name. `proposedName` is also the PDF's
// subject; `title` (the document's name and number) is the PDF's and the HTML page's title,
// `proposedName` when empty. Stopped through `progress`, nothing is written and the outcome is
// Cancelled.
ExportOutcome exportPages(IniFile& settings, ExportFormat format,
                          const report::LaidOutReport& pages, const QString& proposedName,
                          QString* writtenPath = nullptr, const QString& title = QString(),
                          const report::PageProgress& progress = {});

} // namespace kw
