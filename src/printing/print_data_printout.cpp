/*
 * Loads a document's print data and template into a DocumentPrintout, lays them out into pages and
 * sends those pages to a print sink. Loading builds PrintData from the database, picks the
 * template and applies the logo and the kind colour; forgetPages then marks the layout stale.
 * startRender builds a Report and a LayoutRun only while the layout is stale. continueRender steps
 * the run a number of rows at a time and reads streamed rows from a PrintRowSource just ahead of
 * the layout. Setters for the kind line, colour and page setup mark the layout stale only when the
 * value really changes.
 */
#include "printing/print_data_printout.h"

#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/prompter.h"
#include "db/database.h"
#include "printing/report/kwr_format.h"
#include "printing/report/print_sink.h"
#include "printing/report/report.h"

#include <QFile>
#include <algorithm>
#include <limits>

namespace kw {

// A parse failure stops debug builds with the parser's error. Release builds fall back to a
// default-constructed template.
report::ReportTemplate BuiltInTemplate(const QString& resource) {
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    report::TemplateLoadResult loaded = report::parseTemplate(file.readAll());
    Q_ASSERT_X(loaded.tmpl.has_value(), "builtInTemplate", qPrintable(loaded.error));
    return loaded.tmpl.value_or(report::ReportTemplate{});
}

report::ReportTemplate BuiltInBillTemplate() {
    return BuiltInTemplate(QStringLiteral(":/templates/rachunek.kwr"));
}

report::ReportTemplate BuiltInSalesDocumentTemplate() {
    return BuiltInTemplate(QStringLiteral(":/templates/dowod_sprzedazy.kwr"));
}

// Falls back to the built-in bill layout in two cases. With no usable file it does so silently;
// with an unreadable file it also fills *error with a warning for the caller to show. error may be
// null.
report::ReportTemplate ChooseBillTemplate(const QString& setting, const QString& templatesDir,
                                          QString* error) {
    const QString file = BillTemplateFile(setting, templatesDir);
    if (file.isEmpty())
        return BuiltInBillTemplate();
    report::TemplateLoadResult loaded = report::readTemplateFile(file);
    if (loaded.tmpl)
        return std::move(*loaded.tmpl);
    if (error)
        *error = QStringLiteral("Nie można odczytać szablonu wydruku \"") + setting +
                 QStringLiteral("\": ") + loaded.error +
                 QStringLiteral("\nDokument zostanie pokazany jako wydruk standardowy.");
    return BuiltInBillTemplate();
}

bool DocumentPrintout::loadBill(Database& db, qint64 documentId, DocumentTables tables,
                                const CompanySettings& company) {
    return load(db, documentId, tables, company, false);
}

bool DocumentPrintout::loadSalesDocument(Database& db, qint64 documentId, DocumentTables tables,
                                         const CompanySettings& company) {
    return load(db, documentId, tables, company, true);
}

bool DocumentPrintout::reload(Database& db, const CompanySettings& company) {
    // A printout not loaded yet, or a correction, is not reloaded and returns false. Otherwise the
    // same id and tables are read again, and printKind chooses between the sales and bill
    // builders.
    if (!data_ || data_->printKind == QLatin1String(kPrintKindCorrection))
        return false;
    const bool salesDocument = data_->printKind == QLatin1String(kPrintKindSalesDocument);
    return load(db, documentId_, tables_, company, salesDocument);
}

bool DocumentPrintout::load(Database& db, qint64 documentId, DocumentTables tables,
                            const CompanySettings& company, bool salesDocument) {
    std::optional<PrintData> data =
        salesDocument ? BuildSalesDocumentPrintData(db, documentId, tables, company)
                      : BuildBillPrintData(db, documentId, tables, company);
    // A document that is no longer there leaves the current printout as it was and returns false.
    if (!data)
        return false;
    QString error;
    report::ReportTemplate tmpl =
        salesDocument ? BuiltInSalesDocumentTemplate()
                      : ChooseBillTemplate(company.billTemplate, app().templatesDir(), &error);
    if (!error.isEmpty())
        prompter().message(QStringLiteral("UWAGA"), error, MessageIcon::Warning);
    return loadBuilt(std::move(data), std::move(tmpl), documentId, tables, company);
}

bool DocumentPrintout::loadBuilt(std::optional<PrintData> data, report::ReportTemplate tmpl,
                                 qint64 documentId, DocumentTables tables,
                                 const CompanySettings& company) {
    if (!data)
        return false;
    template_ = std::move(tmpl);
    // The logo goes into the data before data_ takes them. The kind colour comes from the company
    // settings and so replaces any earlier setColourPrinting.
    ApplyLogo(*data, app().dataDir());
    data_ = std::move(data);
    documentId_ = documentId;
    tables_ = tables;
    colourPrinting_ = company.colourPrinting;
    ApplyDocumentKindColour(*data_, colourPrinting_);
    // forgetPages reads data_->rows, so it must come after data_ is assigned.
    forgetPages();
    return true;
}

bool DocumentPrintout::previewOnly(const Database& db) const {
    return db.isOpen() && db.serverMode() && tables_ == DocumentTables::Temporary;
}

void DocumentPrintout::loadPrepared(PrintData data, report::ReportTemplate tmpl) {
    // data_ must be assigned first because the "rodzaj" check goes through it.
    data_ = std::move(data);
    // The kind line the preview starts with, so that showing it changes nothing.
    if (data_->variable(QStringLiteral("rodzaj")).isEmpty())
        data_->setVariable(QStringLiteral("rodzaj"), QString::fromUtf8(kKindOriginal));
    template_ = std::move(tmpl);
    documentId_ = -1;
    tables_ = DocumentTables::Stored;
    forgetPages();
}

// What was laid out and read for the last printout goes; the new one is laid out anew.
void DocumentPrintout::forgetPages() {
    run_.reset();
    source_.reset();
    // Counts only rows already held and turns page packing off; loadStreamed sets both again after
    // calling this.
    expectedRows_ = static_cast<int>(data_->rows.size());
    packPages_ = false;
    stale_ = true;
}

void DocumentPrintout::loadStreamed(PrintData data, std::unique_ptr<PrintRowSource> rows,
                                    report::ReportTemplate tmpl) {
    loadPrepared(std::move(data), std::move(tmpl));
    // The source's row count is added to the rows already held, so 10 held plus 240 to come gives
    // 250, the denominator used by renderProgress.
    expectedRows_ = static_cast<int>(data_->rows.size()) + (rows ? rows->rowCount() : 0);
    source_ = std::move(rows);
    packPages_ = true;
}

void DocumentPrintout::setKindText(const QString& kind) {
    // Comparing first keeps an unchanged kind line from forcing a new layout.
    if (!data_ || data_->variable(QStringLiteral("rodzaj")) == kind)
        return;
    data_->setVariable(QStringLiteral("rodzaj"), kind);
    stale_ = true;
}

void DocumentPrintout::setColourPrinting(bool colour) {
    if (colour == colourPrinting_)
        return;
    colourPrinting_ = colour;
    if (data_)
        ApplyDocumentKindColour(*data_, colour);
    stale_ = true;
}

const report::LaidOutReport& DocumentPrintout::render() {
    startRender();
    // The maximum row count lets one step finish the layout. When nothing is stale, run_ is null
    // and the kept pages_ are returned.
    continueRender(std::numeric_limits<int>::max());
    return pages_;
}

const report::LaidOutReport& DocumentPrintout::pages() const {
    // While a run is in progress, this gives the pages laid out so far.
    return run_ ? run_->pages() : pages_;
}

void DocumentPrintout::startRender() {
    if (!stale_)
        return;
    stale_ = false;
    ++layouts_;
    // Clearing pages_ keeps the previous layout from showing; layouts_ counts each fresh layout.
    pages_ = {};
    report::Report report(template_);
    if (data_)
        ApplyPrintData(*data_, report);
    run_ = std::make_unique<report::LayoutRun>(std::move(report));
    // Telling the run that more rows will come keeps it from closing the report on the rows it
    // already holds.
    run_->setMoreRowsComing(source_ != nullptr);
    run_->setPackPages(packPages_);
}

void DocumentPrintout::readRowsFor(qint64 rows) {
    // Reads until the run holds `rows` rows beyond those laid out: with 30 done, 40 held and rows
    // 50, it asks for 40 more, capped at the int range.
    while (source_ && run_->rows().size() < run_->rowsDone() + rows) {
        const qint64 wanted = run_->rowsDone() + rows - run_->rows().size();
        report::RowRecords part;
        const bool done = source_->readMore(
            part, static_cast<int>(std::min<qint64>(wanted, std::numeric_limits<int>::max())));
        // Rows go into both data_ and the run, so a later fresh layout, which starts from data_,
        // has them without reading the source again.
        data_->rows.append(part);
        run_->appendRows(part);
        if (done) {
            // After the last row, the source's final variables are set in both places and the run
            // is told that no more rows will come.
            const QMap<QString, QString> variables = source_->finalVariables();
            for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
                data_->setVariable(it.key(), it.value());
                run_->setVariable(it.key(), it.value());
            }
            run_->setMoreRowsComing(false);
            source_.reset();
        }
    }
}

bool DocumentPrintout::continueRender(int rows) {
    if (!run_)
        return true;
    readRowsFor(rows);
    // false means the run has not finished. The pages stay in the run until take moves them into
    // pages_.
    if (!run_->step(rows))
        return false;
    pages_ = run_->take();
    run_.reset();
    return true;
}

double DocumentPrintout::renderProgress() const {
    if (!run_)
        return 1.0;
    // With a known row count, this is the rows laid out divided by the expected rows, capped at 1
    // (200 of 250 gives 0.8); otherwise it is the run's own progress.
    return expectedRows_ > 0 ? std::min(1.0, double(run_->rowsDone()) / expectedRows_)
                             : run_->progress();
}

int DocumentPrintout::completePages() const {
    return run_ ? run_->completePages() : pages_.pageCount();
}

// Lays the data out with another template without touching this printout's own pages or stale
// state.
report::LaidOutReport DocumentPrintout::renderWith(const report::ReportTemplate& tmpl) const {
    report::Report report(tmpl);
    if (data_)
        ApplyPrintData(*data_, report);
    return report.layout();
}

bool DocumentPrintout::printCounts(report::PrintSink& sink, const QString& printerName,
                                   const PrintCounts& counts, const QDate& today, QString* error,
                                   const report::PageProgress& progress) {
    const QString number = data_ ? data_->documentNumber : QString();
    bool ok = true;
    // Each job sets its kind line and lays out again. A failing sink stops the remaining jobs and
    // leaves its message in *error.
    for (const PrintJobPlan& plan : PlanPrintJobs(counts, number, today)) {
        setKindText(plan.kindText);
        render();
        report::PrintJob job{printerName, plan.jobName, plan.copies};
        job.progress = progress;
        if (!sink.print(pages_, job, error)) {
            ok = false;
            break;
        }
    }
    // Makes pages_ match the kind line left by the last job run, even after a failure.
    render();
    return ok;
}

bool DocumentPrintout::printOnce(report::PrintSink& sink, const report::PrintJob& job,
                                 QString* error) {
    return sink.print(render(), job, error);
}

void DocumentPrintout::setPageSetup(const report::PageSetup& page) {
    const report::PageSetup& old = template_.page;
    // Compares field by field; an identical setup keeps the current layout.
    if (old.widthMm == page.widthMm && old.heightMm == page.heightMm && old.leftMm == page.leftMm &&
        old.topMm == page.topMm && old.rightMm == page.rightMm && old.bottomMm == page.bottomMm)
        return;
    template_.page = page;
    stale_ = true;
}

QString DocumentPrintout::layoutKey() const {
    // The key under which StoredPageSetup keeps a page setup, for example "RACHUNEK_" followed by
    // the template's name, so each print kind and template pair has its own setup.
    return printKind() + QLatin1Char('_') + template_.name;
}

} // namespace kw
