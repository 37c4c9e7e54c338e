/*
 * Sets up one collation named kPolishCollation per connection and records on the connection's
 * driver whether that worked. The SQL helpers read that flag to write either a COLLATE clause or a
 * LOWER() comparison. SQLite gets a C callback that compares through the shared Polish collator.
 * Any other driver is asked to create an ICU collation, which is then looked up in pg_collation.
 */
#include "db/polish_collation.h"

#include "db/database.h"

#include <QCollator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace kw {
namespace {

// Kept on the connection's driver: whether the collation can be named in SQL.
constexpr char kAvailableProperty[] = "kwPolishCollation";

} // namespace

QCollator MakePolishCollator() {
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as characters, so "a10" sorts before "a9".
    collator.setNumericMode(false);
    return collator;
}

const QCollator& PolishCollator() {
    static const QCollator collator = MakePolishCollator();
    return collator;
}

namespace {

int compareUtf16(void* /*context*/, int lengthA, const void* a, int lengthB, const void* b) {
    // SQLite passes byte lengths, so the count of UTF-16 code units is half. fromRawData wraps
    // SQLite's buffer without copying it, and the wrap is valid only for this call.
    const QString textA = QString::fromRawData(static_cast<const QChar*>(a), lengthA / 2);
    const QString textB = QString::fromRawData(static_cast<const QChar*>(b), lengthB / 2);
    return PolishCompare(textA, textB);
}

bool installOnSqlite(QSqlDatabase& connection) {
    sqlite3* sqlite = SqliteHandle(connection);
    return sqlite && sqlite3_create_collation_v2(sqlite, kPolishCollation, SQLITE_UTF16_ALIGNED,
                                                 nullptr, compareUtf16, nullptr) == SQLITE_OK;
}

bool installOnPostgres(QSqlDatabase& connection) {
    // Secondary strength: letters and their accents count, letter case does not; a
    // non-deterministic collation makes "=" follow the same rule.
    QSqlQuery query(connection);
    // The result is ignored because the lookup below decides: a collation created earlier still
    // counts when this statement fails.
    query.exec(QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, "
                              "locale = 'pl-u-ks-level2', deterministic = false)")
                   .arg(QLatin1String(kPolishCollation)));
    return query.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname='%1'")
                          .arg(QLatin1String(kPolishCollation))) &&
           query.next();
}

bool available(const Database& db) {
    const QSqlDatabase connection = db.connection();
    return connection.isValid() && connection.driver() &&
           connection.driver()->property(kAvailableProperty).toBool();
}

QString collated(const QString& expression) {
    return expression + QStringLiteral(" COLLATE ") + QLatin1String(kPolishCollation);
}

} // namespace

void InstallPolishCollation(QSqlDatabase& connection) {
    if (!connection.isOpen() || !connection.driver())
        return;
    const bool sqlite = connection.driverName() == QLatin1String("QSQLITE");
    const bool installed = sqlite ? installOnSqlite(connection) : installOnPostgres(connection);
    // The flag is written as false too, so the helpers fall back whenever installation failed.
    connection.driver()->setProperty(kAvailableProperty, installed);
}

QString PolishOrder(const Database& db, const QString& expression) {
    // For "nazwa" this gives "nazwa COLLATE kw_polish" or "LOWER(nazwa)".
    return available(db) ? collated(expression) : QStringLiteral("LOWER(%1)").arg(expression);
}

QString PolishEquals(const Database& db, const QString& expression) {
    return available(db) ? collated(expression) + QStringLiteral("=?")
                         : QStringLiteral("LOWER(%1)=LOWER(?)").arg(expression);
}

int PolishCompare(const QString& a, const QString& b) {
    return PolishCollator().compare(a, b);
}

} // namespace kw
