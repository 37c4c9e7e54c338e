#include "register/document_export.h"

#include "company/company_settings.h"
#include "core/clock.h"
#include "corrections/correction_print.h"
#include "db/database.h"
#include "printing/print_data_printout.h"
#include "printing/report/report_output.h"

namespace kw {

bool ExportStoredDocument(Database& db, qint64 documentId, const QString& path,
                          StoredDocumentFormat format, const CompanySettings& company,
                          QString* error) {
    const QVariant kind =
        db.scalar(QStringLiteral("SELECT TypDok FROM rachunki WHERE ID=?"), {documentId});
    if (!kind.isValid()) {
        *error = QStringLiteral("Nie znaleziono dokumentu o numerze ID %1.").arg(documentId);
        return false;
    }
    const QString type = kind.toString();
    DocumentPrintout printout;
    bool loaded = false;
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
    report::PdfInfo info;
    info.title = DocumentNameAndNumber(printout.data());
    info.subject = printout.data().documentNumber;
    const report::WriteResult result = format == StoredDocumentFormat::Pdf
                                           ? report::writePdf(printout.render(), path, info)
                                           : report::writeHtml(printout.render(), path, info.title);
    if (!result.ok)
        *error = result.error;
    return result.ok;
}

} // namespace kw
