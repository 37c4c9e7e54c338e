// The document register of a generated database (bench_generate), loaded, sorted and
// totalled the way the main window does it, against a plain fetch of the same query in
// this process by the database's own C library (every value of every row read as text),
// and against the sqlite3 command line running the same query on the same file. Both
// sides are warm (the file is read once first); each figure is the median of several
// runs.
// Usage: bench_register FILE (the register of the three generated years, every document),
// or bench_register --pg N: N generated documents on the PostgreSQL test server
// (KW_TEST_PG_*), loaded by the program against psql running the same query.
#include "bench_common.h"
#include "bench_data.h"
#include "db/database.h"
#include "db/polish_collation.h"
#include "register/document_register.h"
#include "register/register_model.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace kw;

namespace {

// The query with its values written in, for the command line (trusted benchmark values).
// The sqlite3 command line does not know the program's Polish collation (it would stop at
// once with an error): it sorts those terms with its built-in NOCASE collation instead.
// On the server the collation lives in the database, so psql runs the very same query.
QString literalSql(const Database& db, const RegisterQuery& query) {
    QVariantList params;
    QString sql = DocumentRegister::selectSql(db, query, &params);
    for (const QVariant& value : params) {
        const int at = sql.indexOf(QLatin1Char('?'));
        sql.replace(at, 1, QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    }
    if (db.serverMode())
        return sql;
    return sql.replace(QStringLiteral("COLLATE ") + QLatin1String(kPolishCollation),
                       QStringLiteral("COLLATE NOCASE"));
}

// The median time of the command-line tool running `arguments`; -1 when it failed.
double commandMs(const QString& program, const QStringList& arguments) {
    bool failed = false;
    const double ms = bench::medianMs(5, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        process.waitForFinished(-1);
        failed = failed || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
    });
    return failed ? -1 : ms;
}

// The query fetched by the sqlite3 C library in this process, every value read as
// text; -1 when it failed.
double plainSqliteMs(const QString& file, const QString& sql) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(handle);
        return -1;
    }
    bool failed = false;
    const QByteArray text = sql.toUtf8();
    const double ms = bench::medianMs(5, [&] {
        sqlite3_stmt* statement = nullptr;
        failed = failed ||
                 sqlite3_prepare_v2(handle, text.constData(), -1, &statement, nullptr) != SQLITE_OK;
        const int columns = sqlite3_column_count(statement);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                bytes += size_t(sqlite3_column_bytes(statement, c)) +
                         (sqlite3_column_text(statement, c) ? 1 : 0);
        sqlite3_finalize(statement);
        failed = failed || bytes == 0;
    });
    sqlite3_close(handle);
    return failed ? -1 : ms;
}

// The same through libpq on the server, every value read as text; -1 when it failed.
double plainLibpqMs(const test::PgServer& server, const QString& database, const QString& sql) {
    const QByteArray conninfo = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                    .arg(server.host)
                                    .arg(server.port)
                                    .arg(server.user, database)
                                    .toUtf8();
    PGconn* connection = PQconnectdb(conninfo.constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        PQfinish(connection);
        return -1;
    }
    bool failed = false;
    const QByteArray text = sql.toUtf8();
    const double ms = bench::medianMs(5, [&] {
        PGresult* result = PQexec(connection, text.constData());
        failed = failed || PQresultStatus(result) != PGRES_TUPLES_OK;
        size_t bytes = 0;
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                bytes += size_t(PQgetlength(result, r, c)) + (PQgetvalue(result, r, c) ? 1 : 0);
        PQclear(result);
        failed = failed || bytes == 0;
    });
    PQfinish(connection);
    return failed ? -1 : ms;
}

// The program's load against the plain fetch in this process.
void compareWithPlainFetch(const char* figure, double program, const char* library, double plain) {
    if (plain < 0) {
        std::printf("%s: the plain fetch failed, no baseline\n", library);
        bench::printFigure(figure, program, "ms");
        return;
    }
    std::printf("%s in this process, the same query, every value read: %s ms\n", library,
                bench::fixed(plain).constData());
    bench::printFigure(figure, program, "ms", plain);
}

RegisterQuery everyDocument() {
    RegisterQuery query;
    query.firstDay = QDate(2022, 1, 1);
    query.lastDay = QDate(2024, 12, 31);
    return query;
}

// The register loaded, sorted and totalled as the main window does it (median ms).
double programMs(Database& db, const RegisterQuery& query) {
    size_t rowCount = 0;
    const double ms = bench::medianMs(5, [&] {
        RegisterTotals totals;
        std::vector<RegisterRow> rows = DocumentRegister::load(db, query, &totals);
        rowCount = rows.size();
    });
    std::printf("register: %zu documents loaded, sorted and totalled: %s ms\n", rowCount,
                bench::fixed(ms).constData());
    return ms;
}

// The register's query run by the tool (sqlite3 or psql) whose arguments end in the SQL.
void compareWithTool(const char* figure, double program, const QString& tool, QStringList arguments,
                     const QString& sql) {
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        std::printf("%s: not installed, no baseline\n", qPrintable(tool));
        bench::printFigure(figure, program, "ms");
        return;
    }
    arguments << sql;
    const double baseline = commandMs(path, arguments);
    if (baseline < 0) {
        std::printf("%s failed on: %s\n", qPrintable(tool), qPrintable(sql));
        bench::printFigure(figure, program, "ms");
        return;
    }
    std::printf("%s: the same query, whole command: %s ms\n", qPrintable(tool),
                bench::fixed(baseline).constData());
    bench::printFigure(figure, program, "ms", baseline);
}

int onFile(const QString& file) {
    Database db(QStringLiteral("bench"));
    ConnectionSettings settings;
    settings.sqliteFile = file;
    if (!db.Connect(settings, false))
        return 1;
    const RegisterQuery query = everyDocument();
    const double program = programMs(db, query);

    compareWithPlainFetch("register_load_100k", program, "sqlite3 C library",
                          plainSqliteMs(file, literalSql(db, query)));
    compareWithTool("register_load_100k_cli", program, QStringLiteral("sqlite3"), {file},
                    literalSql(db, query));
    return 0;
}

// A database of `count` documents on the PostgreSQL test server (dropped at the end).
int onServer(int count) {
    if (!test::testPgServer()) {
        std::printf("register on PostgreSQL skipped: set KW_TEST_PG_PORT to a test server\n");
        return 0;
    }
    test::PgTestDatabase pg(QStringLiteral("kwbench"));
    Database db(QStringLiteral("bench_pg"));
    test::openPgWithSchema(db, pg);
    bench::fillBenchDatabase(db, count, true);
    db.ExecuteSql(QStringLiteral("ANALYZE rachunki"));
    const RegisterQuery query = everyDocument();
    const double program = programMs(db, query);
    const test::PgServer server = *test::testPgServer();
    compareWithPlainFetch("register_load_100k_pg", program, "libpq",
                          plainLibpqMs(server, pg.name(), literalSql(db, query)));
    compareWithTool("register_load_100k_pg_cli", program, QStringLiteral("psql"),
                    {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                     QStringLiteral("-t"), QStringLiteral("-h"), server.host, QStringLiteral("-p"),
                     QString::number(server.port), QStringLiteral("-U"), server.user,
                     QStringLiteral("-d"), pg.name(), QStringLiteral("-o"),
                     QStringLiteral("/dev/null"), QStringLiteral("-c")},
                    literalSql(db, query));
    db.Disconnect();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--pg") == 0)
        return onServer(std::max(1, atoi(argv[2])));
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_register FILE | bench_register --pg N\n");
        return 2;
    }
    return onFile(QString::fromLocal8Bit(argv[1]));
}
