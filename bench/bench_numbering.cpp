// The next document number of a register numbered by year, on two generated databases
// of different sizes (bench_generate): with an index that serves the query the time
// stays the same as the register grows. Prints the query plan the database chose.
// Usage: bench_numbering LARGE_FILE SMALL_FILE
#include "bench_common.h"
#include "db/database.h"
#include "documents/numbering.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

using namespace kw;

namespace {

// Microseconds per call: the median of several batches of calls.
double nextNumberUs(const QString& file, const char* name) {
    Database db(QString::fromLatin1(name));
    ConnectionSettings settings;
    settings.sqliteFile = file;
    if (!db.Connect(settings, false))
        return -1;
    constexpr int kCalls = 200;
    int number = 0;
    const double ms = bench::medianMs(9, [&] {
        for (int i = 0; i < kCalls; ++i)
            number = NextDocumentNumber(db, QStringLiteral("RA"), QStringLiteral("2024"), {});
    });
    QSqlQuery plan = db.OpenQuery(QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(Nr) FROM rachunki "
                                                 "WHERE Rej=? AND Rok=?"),
                                  {QStringLiteral("RA"), QStringLiteral("2024")});
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString() + QLatin1Char(' ');
    const long long documents =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki")).toLongLong();
    std::printf("next number: %lld documents, next RA/2024 number %d, %s us a call (%s)\n",
                documents, number, bench::fixed(ms * 1000 / kCalls).constData(),
                qPrintable(detail.trimmed()));
    return ms * 1000 / kCalls;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_numbering LARGE_FILE SMALL_FILE\n");
        return 2;
    }
    const double large = nextNumberUs(QString::fromLocal8Bit(argv[1]), "large");
    const double small = nextNumberUs(QString::fromLocal8Bit(argv[2]), "small");
    if (large < 0 || small < 0)
        return 1;
    bench::printFigure("next_number_100k", large, "us", small);
    return 0;
}
