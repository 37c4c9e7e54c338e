#pragma once

#include "db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace kw::test {

// A private data folder for one test: KWITOLAN_DATA_DIR points at it and the
// process-wide values are initialised there. Removed at the end.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    QString path() const; // ends with "/"
    QString file(const QString& name) const { return path() + name; }

private:
    QTemporaryDir dir_;
};

// The private PostgreSQL server that test.sh starts, when there is one.
struct PgServer {
    QString host;
    int port = 0;
    QString user;
};
std::optional<PgServer> testPgServer();
// Settings that reach `database` on the test server (server mode on).
ConnectionSettings testServerSettings(const QString& database);

// A fresh, empty database on the test server with a unique name; dropped at the end.
// Use QSKIP when testPgServer() is empty.
class PgTestDatabase {
public:
    explicit PgTestDatabase(const QString& prefix = QStringLiteral("kwtest"));
    ~PgTestDatabase();
    const QString& name() const { return name_; }
    // Settings that reach this database (server mode on).
    ConnectionSettings settings() const;

private:
    PgServer server_;
    QString name_;
};

// Drops a database of the test server when it exists (for databases a test created).
void dropPgDatabase(const QString& name);

// Opens `db` on a new SQLite file in `dir` with the full current schema.
void openSqliteWithSchema(Database& db, const QString& file);
// Opens `db` on the given server database with the full current schema.
void openPgWithSchema(Database& db, const PgTestDatabase& pg);

} // namespace kw::test
