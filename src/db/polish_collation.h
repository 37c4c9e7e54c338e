#pragma once

#include <QString>

class QCollator;
class QSqlDatabase;

namespace kw {

class Database;

// Names and register codes compare and sort in Polish alphabetical order without regard
// to letter case on both back-ends ("ra" equals "RA", "Łódź" sorts after "Lublin"):
// SQLite gets a collation registered on its connection, PostgreSQL an ICU collation
// created in the database. A server without ICU (or without the right to create one)
// falls back to comparing the lower-case texts.

// The collation's name in SQL.
inline constexpr char kPolishCollation[] = "kw_polish";

// Makes the collation available on a freshly opened connection. Never fails the
// connection: without it the helpers below use the fallback.
void InstallPolishCollation(QSqlDatabase& connection);

// `expression` as it is sorted: for ORDER BY.
QString PolishOrder(const Database& db, const QString& expression);
// A condition that `expression` equals the next bound value in Polish comparison.
QString PolishEquals(const Database& db, const QString& expression);

// The comparison the SQLite collation makes, for texts held in memory (<0, 0, >0).
int PolishCompare(const QString& a, const QString& b);
// The collator behind it, for lists sorted in memory (sort keys, std::sort).
const QCollator& PolishCollator();
// A collator of the same rules of its own, for a worker thread: one collator is never
// used by two threads at once.
QCollator MakePolishCollator();

} // namespace kw
