#pragma once

#include "printing/print_data.h"
#include "printing/print_data_preview.h"
#include "printing/report/page_layout.h"
#include "printing/report/print_sink.h"
#include "printing/report/report.h"
#include "printing/report/report_template.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace kw {

// A built-in layout read from the program's resources (":/templates/<file>.kwr").
report::ReportTemplate BuiltInTemplate(const QString& resource);
// The built-in layouts of the documents.
report::ReportTemplate BuiltInBillTemplate();
report::ReportTemplate BuiltInSalesDocumentTemplate();

// The bill template for a setting: the named file of the templates folder when it is
// there and can be read; otherwise the built-in bill layout. `error` gets a Polish
// message when a named file was there but could not be read.
report::ReportTemplate ChooseBillTemplate(const QString& setting, const QString& templatesDir,
                                          QString* error);

// The rows of a long printout read a part at a time while it is laid out, so that its
// first page shows before the last row is read.
class PrintRowSource {
public:
    virtual ~PrintRowSource() = default;
    // How many rows are expected (for the progress).
    virtual int rowCount() const = 0;
    // Appends up to `count` more rows to `rows`; true once every row is read.
    // Throws DbError.
    virtual bool readMore(report::RowRecords& rows, int count) = 0;
    // The variables known only once every row is read (totals).
    virtual QMap<QString, QString> finalVariables() const = 0;
};

// The document a preview shows: which document, its print data and its template, and
// the pages as last rendered. Holds no window; the preview window drives it.
class DocumentPrintout {
public:
    // Reads the document and picks its template. False, and nothing changes, when the
    // document is not there. A bill template that cannot be read is reported through the
    // prompter and replaced by the built-in layout. Throws DbError.
    bool loadBill(Database& db, qint64 documentId, DocumentTables tables,
                  const CompanySettings& company);
    bool loadSalesDocument(Database& db, qint64 documentId, DocumentTables tables,
                           const CompanySettings& company);
    // Takes the print data another subsystem read (a correction) with the layout it
    // prints through. False, and nothing changes, when there are none (the document is
    // not there).
    bool loadBuilt(std::optional<PrintData> data, report::ReportTemplate tmpl, qint64 documentId,
                   DocumentTables tables, const CompanySettings& company);
    // Reads the same bill or sales document again (after a change of template). False
    // when it is gone or was not read by this printout.
    bool reload(Database& db, const CompanySettings& company);
    // Takes print data built elsewhere (a statement) with the layout it is printed with.
    void loadPrepared(PrintData data, report::ReportTemplate tmpl);
    // The same for a long statement whose rows are read while it is laid out: `data`
    // holds all but the rows and the final variables. Its complete pages are kept
    // packed.
    void loadStreamed(PrintData data, std::unique_ptr<PrintRowSource> rows,
                      report::ReportTemplate tmpl);

    bool isLoaded() const { return data_.has_value(); }
    const PrintData& data() const { return *data_; }
    QString printKind() const { return data_ ? data_->printKind : QString(); }
    qint64 documentId() const { return documentId_; }
    DocumentTables tables() const { return tables_; }
    const report::ReportTemplate& currentTemplate() const { return template_; }
    // An unsaved document on the shared server is previewed only, never printed or
    // saved: its rows live in this workstation's temporary tables.
    bool previewOnly(const Database& db) const;

    // The kind line ("rodzaj") and the colour of the document-kind line.
    void setKindText(const QString& kind);
    void setColourPrinting(bool colour);

    // The pages of what was loaded and set, laid out completely; laid out again only
    // after a load or a change of the kind line or the colour. `pages()` keeps them.
    const report::LaidOutReport& render();
    // The pages so far: during a layout done in steps, those laid out until now.
    const report::LaidOutReport& pages() const;

    // A layout in steps (a long statement): startRender begins it when the pages are
    // not up to date, continueRender lays out up to `rows` more row records and says
    // whether the pages are complete. render() completes a layout in steps at once.
    // The rows of a streamed statement are read as the layout needs them; a database
    // failure while reading them throws DbError.
    void startRender();
    bool continueRender(int rows);
    bool rendering() const { return run_ != nullptr; }
    double renderProgress() const;
    // Pages that will not change any more (all but the last while laying out).
    int completePages() const;
    // How many layouts were begun since this printout was made.
    int layoutCount() const { return layouts_; }
    // The document's pages through another template (the template editor's preview).
    report::LaidOutReport renderWith(const report::ReportTemplate& tmpl) const;

    // Prints the counts as PlanPrintJobs says, each job rendered with its kind line,
    // then renders once more. Stops at the first failed or cancelled job; false with
    // its message (none for a job cancelled through `progress`).
    bool printCounts(report::PrintSink& sink, const QString& printerName, const PrintCounts& counts,
                     const QDate& today, QString* error, const report::PageProgress& progress = {});
    // Prints the pages as they are, once, as one job.
    bool printOnce(report::PrintSink& sink, const report::PrintJob& job, QString* error);

    // The page (paper, orientation, margins) the pages are laid out on; a change lays
    // them out again.
    void setPageSetup(const report::PageSetup& page);
    // The layout in use, for keeping its page setup: the print kind and the template.
    QString layoutKey() const;

private:
    void forgetPages();
    // Reads rows of a streamed statement until `rows` more can be laid out.
    void readRowsFor(qint64 rows);
    bool load(Database& db, qint64 documentId, DocumentTables tables,
              const CompanySettings& company, bool salesDocument);

    std::optional<PrintData> data_;
    report::ReportTemplate template_;
    qint64 documentId_ = -1;
    DocumentTables tables_ = DocumentTables::Stored;
    bool colourPrinting_ = true;
    report::LaidOutReport pages_;
    bool stale_ = true;
    int layouts_ = 0;
    std::unique_ptr<report::LayoutRun> run_;
    std::unique_ptr<PrintRowSource> source_;
    int expectedRows_ = 0;
    bool packPages_ = false;
};

} // namespace kw
