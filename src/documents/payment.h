#pragma once

#include <QString>
#include <optional>

// Money received for a document: the amount paid recorded on a stored document, and the
// change given back for the cash handed over at the till.
namespace kw {

class Database;
struct CompanySettings;

// What the payment window shows of a stored document.
struct PaymentDocument {
    QString numberText; // the document's number as printed
    double value = 0;   // `wartosc`, rounded to 0.01
};

// The document `documentId`, or nothing when it no longer exists. Throws DbError.
std::optional<PaymentDocument>
LoadPaymentDocument(Database& database, const CompanySettings& company, qint64 documentId);

// What is left to pay of `value` after `paid`, each rounded to 0.01; negative when more
// was paid than the document is worth.
double RemainingToPay(double value, double paid);

// Records `paid` (rounded to 0.01) as the document's amount paid, replacing what was
// recorded before. False when the document no longer exists. Throws DbError.
bool SavePayment(Database& database, qint64 documentId, double paid);

// The change for `cash` handed over against `total`, each rounded to 0.01; 0 when the
// cash does not cover the total.
double CashChange(double total, double cash);

} // namespace kw
