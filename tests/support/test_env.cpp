/*
 * Fixtures shared by the tests: a throw-away data folder wired into the process through
 * KWITOLAN_DATA_DIR, the PostgreSQL test server read from the KW_TEST_PG_* variables, and per-test
 * server databases that are created and dropped through short-lived admin connections to the
 * postgres maintenance database. Helpers open a Database on SQLite or PostgreSQL and lay down the
 * schema; a failed step throws std::runtime_error, so the test stops with the driver's message.
 */
#include "support/test_env.h"

#include "core/app_context.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <stdexcept>

namespace kw::test {
namespace {
QString tempRoot() {
    const QString root = qEnvironmentVariable("KW_TEST_TMP", QDir::tempPath());
    QDir().mkpath(root);
    return root;
}

// Runs one statement on the server's maintenance database.
void adminExec(const PgServer& server, const QString& sql) {
    // A fresh UUID-based connection name keeps each call apart in Qt's process-wide connection
    // registry. The inner scope destroys the query and the handle before removeDatabase, which
    // expects no copy of the connection to be left in use.
    const QString name = QStringLiteral("kw_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setUserName(server.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open())
            throw std::runtime_error(admin.lastError().text().toStdString());
        QSqlQuery query(admin);
        if (!query.exec(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

TempDataDir::TempDataDir()
    : dir_(tempRoot() + QStringLiteral("/kwdata-XXXXXX")) {
    // The variable is set first, so it is already in place when app().initialise sets up the
    // process-wide values. QTemporaryDir fills in the XXXXXX and removes the folder when it is
    // destroyed.
    qputenv("KWITOLAN_DATA_DIR", dir_.path().toUtf8());
    app().initialise(QCoreApplication::applicationDirPath());
}

TempDataDir::~TempDataDir() {
    qunsetenv("KWITOLAN_DATA_DIR");
}

QString TempDataDir::path() const {
    return dir_.path() + QLatin1Char('/');
}

bool completeTestRun() {
    return qEnvironmentVariable("KW_TEST_COMPLETE") == QLatin1String("1");
}

QString toolPath(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

std::optional<PgServer> testPgServer() {
    const QString port = qEnvironmentVariable("KW_TEST_PG_PORT");
    // Without KW_TEST_PG_PORT there is no server; a port that is not a number becomes 0 through
    // toInt.
    if (port.isEmpty())
        return std::nullopt;
    return PgServer{qEnvironmentVariable("KW_TEST_PG_HOST", QStringLiteral("127.0.0.1")),
                    port.toInt(),
                    qEnvironmentVariable("KW_TEST_PG_USER", QStringLiteral("postgres"))};
}

PgTestDatabase::PgTestDatabase(const QString& prefix) {
    const auto server = testPgServer();
    if (!server)
        throw std::runtime_error("no PostgreSQL test server");
    server_ = *server;
    // Lowercased because PostgreSQL folds the unquoted name in CREATE DATABASE to lower case,
    // while dropPgDatabase quotes it. The 12 hex digits, e.g. "kwtest_3f9a0c21b7d4", keep the
    // tests' databases apart.
    name_ =
        prefix.toLower() + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    adminExec(server_, QStringLiteral("CREATE DATABASE ") + name_);
}

PgTestDatabase::~PgTestDatabase() {
    dropPgDatabase(name_);
}

void dropPgDatabase(const QString& name) {
    const auto server = testPgServer();
    if (!server)
        return;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // Quoting doubles any '"'. WITH (FORCE) ends other sessions still on the database. Errors are
    // swallowed because this is also called from ~PgTestDatabase.
    try {
        adminExec(*server,
                  QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(quoted));
    } catch (const std::exception&) {
        // Left for the cluster's removal at the end of the run.
    }
}

ConnectionSettings testServerSettings(const QString& database) {
    // Without a test server, the settings carry an empty host and port 0.
    const PgServer server = testPgServer().value_or(PgServer{});
    ConnectionSettings settings;
    settings.server.serverMode = true;
    settings.server.host = server.host;
    settings.server.port = server.port;
    settings.server.login = server.user;
    settings.server.database = database;
    return settings;
}

ConnectionSettings PgTestDatabase::settings() const {
    return testServerSettings(name_);
}

void openSqliteWithSchema(Database& db, const QString& file) {
    ConnectionSettings s;
    s.sqliteFile = file;
    if (!db.Connect(s, true))
        throw std::runtime_error(db.lastError().toStdString());
    CreateLocalSchema(db);
}

int FreeDocumentNumber(Database& db, const QVariant& rej, const QVariant& year,
                       const QVariant& month, int wanted) {
    const QVariantList period{rej, year, month};
    // Example: wanted is 1, and numbers 1, 2 and 5 are stored for the register, year and month. 1
    // is taken, so MAX gives 5 and the result is 6; gaps are not reused.
    const bool taken =
        db.scalar(QStringLiteral("SELECT ID FROM rachunki WHERE Rej=? AND Rok=? AND mc=? AND "
                                 "Nr=? LIMIT 1"),
                  period + QVariantList{wanted})
            .isValid();
    if (!taken)
        return wanted;
    return db.scalar(QStringLiteral("SELECT MAX(Nr) FROM rachunki WHERE Rej=? AND Rok=? AND "
                                    "mc=?"),
                     period)
               .toInt() +
           1;
}

void ensurePostgres(Database& db) {
    const QString version = db.scalar(QStringLiteral("SELECT version()")).toString();
    // All three must hold: the backend flag, the Qt driver name and the server's own version
    // string. A test that is not really on PostgreSQL throws with the version text before any
    // schema is made.
    if (db.backend() != Backend::Postgres ||
        db.connection().driverName() != QLatin1String("QPSQL") ||
        !version.startsWith(QLatin1String("PostgreSQL")))
        throw std::runtime_error("a server test is not connected to PostgreSQL: " +
                                 version.toStdString());
}

void openPgWithSchema(Database& db, const PgTestDatabase& pg) {
    if (!db.Connect(pg.settings(), true))
        throw std::runtime_error(db.lastError().toStdString());
    ensurePostgres(db);
    CreateServerSchema(db);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too; qFatal ends the whole test program.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace kw::test
