/*
 * Numbers documents per register and period in the rachunki table, and formats the number for
 * display. The lookups share one WHERE clause built by periodClause: register and year always, and
 * the month only when it is not empty. DocumentNumberAllocator ties a lookup to the insert inside
 * one transaction. On PostgreSQL it takes a lock per register and year. It then keeps a requested
 * number that is still free, or else takes the highest plus one, runs the caller's insert and
 * commits. Another writer taking the same lock therefore cannot get between the check and the
 * insert.
 */
#include "documents/numbering.h"

#include "db/database.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace kw {
namespace {

// The WHERE clause shared by the number queries, with its parameters.
QString periodClause(const QString& registerSymbol, const QString& year, const QString& month,
                     QVariantList& params) {
    // The parameters are appended, not replaced: DocumentNumberExists puts the number first, so
    // the placeholders line up as Nr, Rej, Rok, mc.
    params << registerSymbol << year;
    QString clause = QStringLiteral("Rej=? AND Rok=?");
    if (!month.isEmpty()) {
        clause += QStringLiteral(" AND mc=?");
        params << month;
    }
    return clause;
}

// Advisory lock keys: one class for document numbers, one key per register and year.
// Both come from a stable hash so every workstation computes the same keys.
constexpr qint32 kNumberingLockClass = 0x4b574e52; // "KWNR"

// The separator keeps two different register and year pairs from joining into the same text. The
// key is the first four bytes of the MD5 digest read as a big-endian integer, so it does not
// depend on the machine's byte order. The month does not enter the key, so under month numbering
// one lock covers the whole year.
qint32 registerLockKey(const QString& registerSymbol, const QString& year) {
    const QByteArray digest = QCryptographicHash::hash(
        (registerSymbol + QLatin1Char('\x1f') + year).toUtf8(), QCryptographicHash::Md5);
    return qFromBigEndian<qint32>(digest.constData());
}

} // namespace

QString FormatDocumentNumber(const QString& registerSymbol, const QString& number,
                             const QString& month, const QString& numberTemplate,
                             const QString& year, const QString& fallbackTemplate) {
    // For example, template "[rej]-[nr]-[mc]" with register "R", number "7" and an empty month
    // gives "R-7-". An empty month leaves the separator in place.
    QString result = numberTemplate.isEmpty() ? fallbackTemplate : numberTemplate;
    result.replace(QStringLiteral("[rej]"), registerSymbol, Qt::CaseInsensitive);
    result.replace(QStringLiteral("[nr]"), number, Qt::CaseInsensitive);
    result.replace(QStringLiteral("[mc]"), month, Qt::CaseInsensitive);
    result.replace(QStringLiteral("[rok]"), year, Qt::CaseInsensitive);
    return result;
}

QString NumberingYear(const QDate& issueDate) {
    return issueDate.toString(QStringLiteral("yyyy"));
}

QString NumberingRules::month(const QDate& issueDate) const {
    // The empty month makes periodClause leave out the mc condition, so numbers run over the whole
    // year.
    return byMonth ? issueDate.toString(QStringLiteral("MM")) : QString();
}

QString NumberingRules::templateForKind(const QString& documentKind) const {
    return documentKind == QStringLiteral("PAR") ? receiptTemplate : numberTemplate;
}

int NextDocumentNumber(Database& database, const QString& registerSymbol, const QString& year,
                       const QString& month) {
    QVariantList params;
    const QString where = periodClause(registerSymbol, year, month, params);
    // MAX ignores rows without a number on both back-ends.
    const QVariant highest =
        database.scalar(QStringLiteral("SELECT MAX(Nr) FROM rachunki WHERE ") + where, params);
    // NULL means the period has no numbered row, so numbering starts at 1. A highest number of 41
    // gives 42.
    return highest.isNull() ? 1 : highest.toInt() + 1;
}

int NextDocumentNumber(Database& database, const QString& registerSymbol, const QDate& issueDate,
                       const NumberingRules& rules) {
    return NextDocumentNumber(database, registerSymbol, NumberingYear(issueDate),
                              rules.month(issueDate));
}

bool DocumentNumberExists(Database& database, int number, const QString& registerSymbol,
                          const QString& year, const QString& month) {
    QVariantList params{number};
    const QString where = periodClause(registerSymbol, year, month, params);
    // Any row with that number in the period makes the number taken, whatever its kind. LIMIT 1
    // stops at the first match.
    const QString sql = QStringLiteral("SELECT ID FROM rachunki WHERE Nr=? AND ") + where +
                        QStringLiteral(" LIMIT 1");
    return database.scalar(sql, params).isValid();
}

bool DocumentNumberExists(Database& database, int number, const QString& registerSymbol,
                          const QDate& issueDate, const NumberingRules& rules) {
    return DocumentNumberExists(database, number, registerSymbol, NumberingYear(issueDate),
                                rules.month(issueDate));
}

DocumentNumberAllocator::DocumentNumberAllocator(Database& database)
    : database_(database) {}

void DocumentNumberAllocator::lockRegister(const QString& registerSymbol, const QString& year) {
    // The PostgreSQL lock belongs to the transaction, so it is released at commit or rollback
    // without any unlock call.
    if (database_.backend() != Backend::Postgres)
        return; // BEGIN IMMEDIATE already holds the file's write lock
    database_.execute(QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"),
                      {kNumberingLockClass, registerLockKey(registerSymbol, year)});
}

int DocumentNumberAllocator::allocate(const QString& registerSymbol, const QString& year,
                                      const QString& month, const InsertFn& insert, int requested) {
    Database::Transaction transaction(database_);
    // The lock comes before the existence check and the MAX query. A second allocator for the same
    // register and year waits here until the first commits, and then sees its row.
    lockRegister(registerSymbol, year);
    const bool keepRequested =
        requested > 0 && !DocumentNumberExists(database_, requested, registerSymbol, year, month);
    const int number =
        keepRequested ? requested : NextDocumentNumber(database_, registerSymbol, year, month);
    // If insert throws, commit is skipped and, as allocate declares, nothing is stored.
    insert(number);
    transaction.commit();
    return number;
}

} // namespace kw
