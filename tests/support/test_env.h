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

// Whether the run promises every tool and server the tests use (test.sh sets
// KW_TEST_COMPLETE=1 after installing and starting them). Then a missing one fails the
// test instead of skipping it.
bool completeTestRun();

// The path of a command-line tool, empty when it is not installed.
QString toolPath(const QString& name);

// In a test function: skips when `tool` is not installed, or fails when the run promises
// every tool.
#define KW_REQUIRE_TOOL(tool)                                                                      \
    do {                                                                                           \
        if (::kw::test::toolPath(QStringLiteral(tool)).isEmpty()) {                                \
            if (::kw::test::completeTestRun())                                                     \
                QFAIL(tool " is not installed, but the test run requires it");                     \
            QSKIP(tool " is not installed");                                                       \
        }                                                                                          \
    } while (false)

// In a test function, where the PostgreSQL test server cannot be had: skips, or fails
// when the run promises the server.
#define KW_PG_UNAVAILABLE()                                                                        \
    do {                                                                                           \
        if (::kw::test::completeTestRun())                                                         \
            QFAIL("the PostgreSQL test server cannot be reached, but the test run requires it");   \
        QSKIP("no PostgreSQL test server");                                                        \
    } while (false)

// In a test function: skips (or fails, see above) when no PostgreSQL test server is set.
#define KW_REQUIRE_PG()                                                                            \
    do {                                                                                           \
        if (!::kw::test::testPgServer())                                                           \
            KW_PG_UNAVAILABLE();                                                                   \
    } while (false)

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
// Use KW_REQUIRE_PG() first.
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

// Writes `bytes` to `path`, replacing the file; a file that cannot be written ends the
// test program, since no test can go on without its fixture.
void writeFile(const QString& path, const QByteArray& bytes);

// Opens `db` on a new SQLite file in `dir` with the full current schema.
void openSqliteWithSchema(Database& db, const QString& file);
// `wanted` when no stored document of the register and period holds it, otherwise the
// next number after the highest one stored: fixtures that store several documents with
// one default number keep to the unique document number.
int FreeDocumentNumber(Database& db, const QVariant& rej, const QVariant& year,
                       const QVariant& month, int wanted);

// Throws unless `db` really talks to a PostgreSQL server.
void ensurePostgres(Database& db);
// Opens `db` on the given server database with the full current schema.
void openPgWithSchema(Database& db, const PgTestDatabase& pg);

} // namespace kw::test
