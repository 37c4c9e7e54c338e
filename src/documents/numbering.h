#pragma once

#include <QDate>
#include <QString>
#include <functional>

// Document numbers: a register symbol, a sequence number within the register and the
// issue year (and month, when the company numbers by month), shown through a template
// with the tokens [rej], [nr], [rok] and [mc].
namespace kw {

class Database;

// How the seller numbers documents: the number template, the receipts' own template
// and whether numbers run within a month instead of a year.
struct NumberingRules {
    QString numberTemplate;
    QString receiptTemplate;
    bool byMonth = false;

    // The template a new document of `documentKind` is stored with: receipts ("PAR")
    // have their own, every other kind takes the number template.
    QString templateForKind(const QString& documentKind) const;
    // The numbering month of an issue date: "mm" under month numbering, else empty.
    QString month(const QDate& issueDate) const;
};

// The template filled with the pieces; tokens match in any letter case and are
// replaced in the order [rej], [nr], [mc], [rok]. An empty template (a document stored
// without one) takes `fallbackTemplate`, the seller's current number template; when that
// is empty too, the result is empty.
QString FormatDocumentNumber(const QString& registerSymbol, const QString& number,
                             const QString& month, const QString& numberTemplate,
                             const QString& year, const QString& fallbackTemplate);

// The issue date's year ("yyyy").
QString NumberingYear(const QDate& issueDate);

// The highest number of the register in that year (and month, when `month` is not
// empty) plus one; 1 for a period without documents. Every document whose register
// symbol matches counts, whatever its kind.
int NextDocumentNumber(Database& database, const QString& registerSymbol, const QString& year,
                       const QString& month);
int NextDocumentNumber(Database& database, const QString& registerSymbol, const QDate& issueDate,
                       const NumberingRules& rules);

bool DocumentNumberExists(Database& database, int number, const QString& registerSymbol,
                          const QString& year, const QString& month);
bool DocumentNumberExists(Database& database, int number, const QString& registerSymbol,
                          const QDate& issueDate, const NumberingRules& rules);

// Gives a new document its number and stores it in one write transaction, so two
// workstations never store the same number: SQLite takes the write lock at once,
// PostgreSQL a transaction-scoped lock for the register and year.
class DocumentNumberAllocator {
public:
    // Inserts the document (and whatever belongs with it) numbered `number`, inside
    // the allocator's transaction. Throws DbError to undo everything.
    using InsertFn = std::function<void(int number)>;

    explicit DocumentNumberAllocator(Database& database);

    // Computes the next number of the register and period, hands it to `insert` and
    // commits. With `requested` above 0 that number is kept when it is still free.
    // Returns the number stored. Throws DbError when anything fails; then nothing is
    // stored.
    int allocate(const QString& registerSymbol, const QString& year, const QString& month,
                 const InsertFn& insert, int requested = 0);

private:
    void lockRegister(const QString& registerSymbol, const QString& year);

    Database& database_;
};

} // namespace kw
