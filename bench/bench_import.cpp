// Imports 100 000 clients from a CSV file (semicolons, quoted fields with Polish letters)
// into a fresh SQLite file: reading the file and the import in one transaction are
// timed apart. Prints the memory the loaded table takes against the file's size.
#include "bench_common.h"
#include "catalogues/import_reader.h"
#include "catalogues/import_records.h"
#include "db/database.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace kw;

namespace {

constexpr int kClients = 100000;

QByteArray clientsCsv() {
    QByteArray csv = "Nazwa;NIP;Adres;Kod;Miasto;Telefon;E-mail;Notatka\r\n";
    for (int i = 0; i < kClients; ++i)
        csv += QStringLiteral("\"Przedsiębiorstwo \"\"Żółw\"\" nr %1; sp. z o.o.\";%2;"
                              "ul. Świętokrzyska %3;%4-%5;Łódź;+48 600 %6;biuro%1@example.pl;"
                              "\"klient od 2020\nstały\"\r\n")
                   .arg(i)
                   .arg(1000000000 + i)
                   .arg(i % 300)
                   .arg(i % 90 + 10)
                   .arg(i % 900 + 100)
                   .arg(i % 1000000, 6, 10, QLatin1Char('0'))
                   .toUtf8();
    return csv;
}

template <typename F> void timed(const char* what, F&& step) {
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    step();
    std::printf("%-45s %6lld ms (processor %lld ms)\n", what,
                static_cast<long long>(timer.elapsed()),
                static_cast<long long>((std::clock() - cpu) * 1000 / CLOCKS_PER_SEC));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    ConnectionSettings settings;
    settings.sqliteFile = dir.filePath(QStringLiteral("baza.sqlite"));
    if (!db().Connect(settings, false))
        return 1;
    CreateLocalSchema(db());
    UpgradeSchema(db(), false);

    const QString path = dir.filePath(QStringLiteral("klienci.csv"));
    const QByteArray csv = clientsCsv();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        return 1;
    file.close();

    ImportTable table;
    ImportOutcome outcome;
    QElapsedTimer total;
    total.start();
    timed("read 100 000 clients from CSV", [&] { table = LoadImportFile(path); });
    timed("import them in one transaction", [&] {
        outcome = RunImport(ImportKind::Clients, table, {0, 1, -1, 2, 3, 4, 5, -1, 6, 7},
                            [](int, int) { return true; });
    });
    std::printf("%-45s %6lld ms (goal: under 3000 ms)\n", "file to database",
                static_cast<long long>(total.elapsed()));
    bench::printFigure("import_100k_clients_csv", double(total.elapsed()), "ms");
    std::printf("file %s MB, imported %d, skipped %d, table %d rows x %d columns\n",
                bench::fixed(csv.size() / 1048576.0).constData(), outcome.imported, outcome.skipped,
                table.rowCount(), table.columnCount());
    db().Disconnect();
    return outcome.imported == kClients ? 0 : 1;
}
