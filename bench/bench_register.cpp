// The document register of a generated database (bench_generate), loaded, sorted and
// totalled the way the main window does it, against the sqlite3 command line running
// the same query on the same file. Both sides are warm (the file is read once first);
// each figure is the median of several runs.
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

    compareWithTool("register_load_100k", program, QStringLiteral("sqlite3"), {file},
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
    compareWithTool("register_load_100k_pg", program, QStringLiteral("psql"),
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
