// Writes the generated database the benchmarks share (bench_data.h) into a new file.
// Usage: bench_generate FILE N. Prints the id of the 100-line bill.
#include "bench_data.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <cstdio>

using namespace kw;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_generate FILE N\n");
        return 2;
    }
    const int n = std::max(1, atoi(argv[2]));
    Database db(QStringLiteral("generate"));
    ConnectionSettings settings;
    settings.sqliteFile = QString::fromLocal8Bit(argv[1]);
    if (!db.Connect(settings, false))
        return 1;
    CreateLocalSchema(db);
    UpgradeSchema(db, false);
    const qint64 longBill = bench::fillBenchDatabase(db, n);
    db.Disconnect();
    std::printf("%lld\n", static_cast<long long>(longBill));
    return 0;
}
