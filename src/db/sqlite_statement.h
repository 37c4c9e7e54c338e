#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace kw {

class DbError;

// A statement prepared once on a SQLite connection and run many times with other values,
// straight through the SQLite library: Qt's driver formats a name for every positional
// value it binds, most of the cost of writing many rows. Runs inside whatever
// transaction the connection has open.
class SqliteStatement {
public:
    // Prepares `sql` on the connection. Throws DbError.
    SqliteStatement(sqlite3* connection, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values in order as Qt's SQLite driver binds them (a null text, date or
    // an invalid value as NULL, whole numbers and booleans as integers, texts as
    // texts, any other value as its text) and runs the statement to its end. Throws
    // DbError, the statement ready to run again.
    void run(const QVariantList& values);

private:
    DbError lastError() const;

    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace kw
