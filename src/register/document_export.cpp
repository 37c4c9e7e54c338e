/*
 * Turns a stored document into a PDF held in memory, or into a PDF or HTML file. Both entry points
 * go through loadOriginal. loadOriginal reads the document's TypDok, picks the matching loader and
 * sets the printout's colour and kind text. The printout is then rendered and handed to report
 * output, with a title from DocumentNameAndNumber. Errors come back as user messages through the
 * `error` pointer.
 */
#include "register/document_export.h"

#include "company/company_settings.h"
#include "core/clock.h"
#include "corrections/correction_print.h"
#include "db/database.h"
#include "printing/print_data_printout.h"
#include "printing/report/report_output.h"

#include <QSaveFile>

namespace kw {

namespace {

// The document read into a printout as the original; false with `error` set when it
// is not there or cannot be printed.
bool loadOriginal(Database& db, qint64 documentId, const CompanySettings& company,
                  DocumentPrintout& printout, QString* error) {
    const QVariant kind =
        db.scalar(QStringLiteral("SELECT TypDok FROM rachunki WHERE ID=?"), {documentId});
    // An invalid value means the query found no row with this ID.
    if (!kind.isValid()) {
        *error = QStringLiteral("Nie znaleziono dokumentu o numerze ID %1.").arg(documentId);
        return false;
    }
    const QString type = kind.toString();
    bool loaded = false;
    // "DS" goes to the sales document loader and "KOR" to the correction loader. Any other type,
    // including an empty one, is loaded as a bill.
    if (type == QLatin1String("DS"))
        loaded = printout.loadSalesDocument(db, documentId, DocumentTables::Stored, company);
    else if (type == QLatin1String("KOR"))
        loaded = LoadCorrectionPrintout(printout, db, documentId, DocumentTables::Stored, company);
    else
        loaded = printout.loadBill(db, documentId, DocumentTables::Stored, company);
    if (!loaded) {
        *error = QStringLiteral("Dokumentu o numerze ID %1 (rodzaj %2) nie można zapisać do "
                                "pliku.")
                     .arg(documentId)
                     .arg(type);
        return false;
    }
    printout.setColourPrinting(company.colourPrinting);
    printout.setKindText(DocumentKindText(0, clock().today()));
    return true;
}

report::PdfInfo pdfInfo(const DocumentPrintout& printout) {
    report::PdfInfo info;
    info.title = DocumentNameAndNumber(printout.data());
    // The subject holds the bare number, while the title adds the document's name.
    info.subject = printout.data().documentNumber;
    return info;
}

} // namespace

std::optional<RenderedDocument> RenderStoredDocumentPdf(Database& db, qint64 documentId,
                                                        const CompanySettings& company,
                                                        QString* error) {
    DocumentPrintout printout;
    if (!loadOriginal(db, documentId, company, printout, error))
        return std::nullopt;
    RenderedDocument rendered;
    rendered.documentNumber = printout.data().documentNumber;
    rendered.title = printout.data().variable(QStringLiteral("TYPDOK"));
    if (rendered.title.isEmpty()) // the correction's layout has its title in the template
        rendered.title = QStringLiteral("Rachunek korygujący");
    rendered.exportName = printout.data().exportFileName;
    // Rendering goes straight to bytes, so no file is written for this path.
    rendered.pdf = report::pdfBytes(printout.render(), pdfInfo(printout));
    return rendered;
}

bool ExportStoredDocument(Database& db, qint64 documentId, const QString& path,
                          StoredDocumentFormat format, const CompanySettings& company,
                          QString* error) {
    DocumentPrintout printout;
    if (!loadOriginal(db, documentId, company, printout, error))
        return false;
    // HTML output takes only the title; the PDF subject is used for PDF alone.
    const report::WriteResult result =
        format == StoredDocumentFormat::Pdf
            ? report::writePdf(printout.render(), path, pdfInfo(printout))
            : report::writeHtml(printout.render(), path, pdfInfo(printout).title);
    // On success `error` is left as the caller passed it.
    if (!result.ok)
        *error = result.error;
    return result.ok;
}

} // namespace kw
