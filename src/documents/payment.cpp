/*
 * Reads and writes the payment side of a rachunki row, and does the till arithmetic. Every amount
 * is rounded to two decimals both before and after subtraction, so differences carry no
 * floating-point noise below the cent.
 */
#include "documents/payment.h"

#include "core/values.h"
#include "db/database.h"
#include "db/table_write.h"
#include "documents/company_numbering.h"

#include <QSqlQuery>

namespace kw {

std::optional<PaymentDocument>
LoadPaymentDocument(Database& database, const CompanySettings& company, qint64 documentId) {
    QSqlQuery row = database.OpenQuery(
        QStringLiteral("SELECT Rej, Nr, mc, Rej_uklad, Rok, wartosc FROM rachunki WHERE ID=?"),
        {documentId});
    if (!row.next())
        return std::nullopt;
    PaymentDocument document;
    document.numberText = FormatStoredDocumentNumber(
        company, ValueToText(row.value(0)), ValueToText(row.value(1)), ValueToText(row.value(2)),
        ValueToText(row.value(3)), ValueToText(row.value(4)));
    document.value = ParseMoney(row.value(5));
    return document;
}

double RemainingToPay(double value, double paid) {
    // A tiny negative difference rounds to -0.0; adding 0.0 turns it into plain zero.
    return RoundToStep(2, RoundToStep(2, value) - RoundToStep(2, paid)) + 0.0;
}

bool SavePayment(Database& database, qint64 documentId, double paid) {
    // The existence check lets the function report a deleted document with false instead of
    // updating no row.
    if (!database.scalar(QStringLiteral("SELECT ID FROM rachunki WHERE ID=?"), {documentId})
             .isValid())
        return false;
    UpdateRow(database, QStringLiteral("rachunki"), documentId,
              {{QStringLiteral("wplacono"), RoundToStep(2, paid)}});
    database.TouchRefreshMark(QStringLiteral("rachunki"));
    return true;
}

double CashChange(double total, double cash) {
    // For example, total 12.34 with cash 20 gives 7.66, while cash 10 gives -2.34, which becomes
    // 0.
    const double change = RoundToStep(2, RoundToStep(2, cash) - RoundToStep(2, total));
    return change < 0 ? 0 : change;
}

} // namespace kw
