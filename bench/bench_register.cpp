// The document register of a generated database (bench_generate), loaded, sorted and
// totalled the way the main window does it, against the sqlite3 command line running
// the same query on the same file. Both sides are warm (the file is read once first);
// each figure is the median of several runs.
// Usage: bench_register FILE (the register of the three generated years, every document)
#include "bench_common.h"
#include "db/database.h"
#include "register/document_register.h"
#include "register/register_model.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

using namespace kw;

namespace {

// The query with its values written in, for the command line (trusted benchmark values).
QString literalSql(const Database& db, const RegisterQuery& query) {
    QVariantList params;
    QString sql = DocumentRegister::selectSql(db, query, &params);
    for (const QVariant& value : params) {
        const int at = sql.indexOf(QLatin1Char('?'));
        sql.replace(at, 1, QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    }
    return sql;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_register FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    Database db(QStringLiteral("bench"));
    ConnectionSettings settings;
    settings.sqliteFile = file;
    if (!db.Connect(settings, false))
        return 1;

    RegisterQuery query;
    query.firstDay = QDate(2022, 1, 1);
    query.lastDay = QDate(2024, 12, 31);
    size_t rowCount = 0;
    const double program = bench::medianMs(5, [&] {
        std::vector<RegisterRow> rows = DocumentRegister::load(db, query);
        DocumentRegister::totals(rows);
        rowCount = rows.size();
    });
    std::printf("register: %zu documents loaded, sorted and totalled: %.1f ms\n", rowCount,
                program);

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::printf("sqlite3 : not installed, no baseline\n");
        bench::printFigure("register_load_100k", program, "ms");
        return 0;
    }
    const QString sql = literalSql(db, query);
    const double baseline = bench::medianMs(5, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(sqlite3, {file, sql});
        process.waitForFinished(-1);
    });
    std::printf("sqlite3 : the same query, whole command: %.1f ms\n", baseline);
    bench::printFigure("register_load_100k", program, "ms", baseline);
    return 0;
}
