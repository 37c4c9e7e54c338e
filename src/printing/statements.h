#pragma once

#include "company/company_settings.h"
#include "documents/clients_documents.h"
#include "printing/print_data.h"
#include "printing/print_data_printout.h"
#include "printing/report/report_template.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>
#include <optional>

// The three statements printed through the preview: the sales register of a period,
// the goods sold in a period and a client's bills. Each builds the print data its
// built-in layout reads; the printed rows and the totals always come from the same
// documents.
namespace kw {

class Database;
struct CompanySettings;

// Print kinds of the preview window for statements.
inline constexpr char kPrintKindStatement[] = "ZESTAWIENIE"; // the sales register
inline constexpr char kPrintKindList[] = "PRINT";            // goods sales report, client's bills

// The job name of a sales register printed with the print button.
inline constexpr char kStatementJobName[] = "Drukowanie zestawienia";

// ---- sales register ----
struct SalesRegisterQuery {
    QString registerName; // AllRegistersText() ("Wszystkie") or empty: every register
    QDate first;
    QDate last; // the whole last day counts
};

// "Zestawienie sprzedaży " + register + " ddMMyyyy - ddMMyyyy".
QString SalesRegisterExportName(const SalesRegisterQuery& query);
// Every document issued in the period (of the register, when one is chosen) ordered by
// issue date, register, year and number, and their total: the sum of the values of the
// rows read. Throws DbError.
PrintData BuildSalesRegisterData(Database& db, const SalesRegisterQuery& query,
                                 const CompanySettings& company);
// The same without the rows and the total, which SalesRegisterRows reads.
PrintData SalesRegisterHead(const SalesRegisterQuery& query, const CompanySettings& company);

// The sales register's rows read a part at a time: the documents' ids in print order
// at once, their rows by ids as they are asked for, so that no query stays open while
// the preview shows the first pages. A document deleted meanwhile is left out; the
// total ("suma") sums the rows read. One call reads at most a hundred rows.
// Throws DbError.
class SalesRegisterRows : public PrintRowSource {
public:
    // Numbers stored without a template take the company's current one.
    SalesRegisterRows(Database& db, const SalesRegisterQuery& query,
                      const CompanySettings& company);
    int rowCount() const override { return static_cast<int>(ids_.size()); }
    bool readMore(report::RowRecords& rows, int count) override;
    QMap<QString, QString> finalVariables() const override;

private:
    Database& db_;
    const CompanySettings company_;
    QVector<qint64> ids_;
    int next_ = 0;
    double total_ = 0;
};

// ---- goods sales report ----
struct GoodsSalesQuery {
    // The client whose documents count; nothing: every client. A client not yet saved
    // (id below 0) has no documents and gives an empty report.
    std::optional<qint64> clientId;
    QString clientName;
    QDate first;
    QDate last; // the whole last day counts
};

inline constexpr char kGoodsSalesExportName[] = "zestawienie_sprzedazy";
// Quantity and value sold per goods item (id and name) in the period, pro-forma bills,
// corrections and documents issued for a receipt left out, in Polish name order.
// Throws DbError.
PrintData BuildGoodsSalesData(Database& db, const GoodsSalesQuery& query,
                              const CompanySettings& company);

// ---- client's bills ----
inline constexpr char kClientBillsExportName[] = "Zestawienie rachunków dla klienta";
// The documents of the client editor's list; rows without a number are no documents
// and neither print nor count.
PrintData BuildClientBillsData(const QVector<ClientDocumentRow>& rows, const QString& clientName);

// ---- built-in layouts ----
report::ReportTemplate BuiltInSalesRegisterTemplate();
report::ReportTemplate BuiltInGoodsSalesTemplate();
report::ReportTemplate BuiltInClientBillsTemplate();

} // namespace kw
