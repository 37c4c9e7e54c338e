// Imports 100 000 clients into a fresh SQLite file, from a CSV file (semicolons, quoted
// fields with Polish letters and line breaks) and from an .xlsx workbook of the same
// clients (written by the program's own grid export): reading the file and the import
// in one transaction, timed apart and together. The CSV figure's baseline is the sqlite3
// command line importing the same file into a table of its own and copying it into the
// clients table with INSERT … SELECT, on a fresh file of the same schema.
#include "bench_common.h"
#include "catalogues/export_xlsx.h"
#include "catalogues/import_reader.h"
#include "catalogues/import_records.h"
#include "db/database.h"
#include "db/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace kw;

namespace {

constexpr int kClients = 100000;
const QStringList kHeaders = {QStringLiteral("Nazwa"),  QStringLiteral("NIP"),
                              QStringLiteral("Adres"),  QStringLiteral("Kod"),
                              QStringLiteral("Miasto"), QStringLiteral("Telefon"),
                              QStringLiteral("E-mail"), QStringLiteral("Notatka")};
// Where each client field is taken from (the file's columns above; -1: none).
const QVector<int> kMapping = {0, 1, -1, 2, 3, 4, 5, -1, 6, 7};

QVector<QStringList> clientRecords() {
    QVector<QStringList> records;
    records.reserve(kClients);
    for (int i = 0; i < kClients; ++i)
        records.append(
            {QStringLiteral("Przedsiębiorstwo \"Żółw\" nr %1; sp. z o.o.").arg(i),
             QString::number(1000000000 + i), QStringLiteral("ul. Świętokrzyska %1").arg(i % 300),
             QStringLiteral("%1-%2").arg(i % 90 + 10).arg(i % 900 + 100), QStringLiteral("Łódź"),
             QStringLiteral("+48 600 %1").arg(i % 1000000, 6, 10, QLatin1Char('0')),
             QStringLiteral("biuro%1@example.pl").arg(i), QStringLiteral("klient od 2020\nstały")});
    return records;
}

QByteArray csvField(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text.toUtf8();
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    for (const QString& field : fields)
        line += (line.isEmpty() ? QByteArray() : QByteArray(";")) + csvField(field);
    return line + "\r\n";
}

bool writeCsv(const QString& path, const QVector<QStringList>& records) {
    QByteArray csv = csvLine(kHeaders);
    for (const QStringList& record : records)
        csv += csvLine(record);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size();
}

bool writeXlsx(const QString& path, const QVector<QStringList>& records) {
    GridExport grid;
    for (const QString& header : kHeaders)
        grid.columns.append({header});
    for (const QStringList& record : records) {
        QVector<QVariant> row;
        for (const QString& field : record)
            row.append(field);
        grid.rows.append(row);
    }
    return ExportGridToXlsx(grid, path).isEmpty();
}

// A fresh database file of the current schema.
bool createDatabase(const QString& path) {
    Database base(QStringLiteral("bench_schema"));
    ConnectionSettings settings;
    settings.sqliteFile = path;
    if (!base.Connect(settings, false))
        return false;
    CreateLocalSchema(base);
    UpgradeSchema(base, false);
    base.Disconnect();
    return true;
}

template <typename F> double timed(const char* what, F&& step) {
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    step();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%-50s %7s ms (processor %lld ms)\n", what, bench::fixed(ms).constData(),
                static_cast<long long>((std::clock() - cpu) * 1000 / CLOCKS_PER_SEC));
    return ms;
}

// The file read and imported into a fresh copy of the empty database; -1 on a failure.
double importFile(const char* kind, const QString& file, const QString& emptyDatabase,
                  const QString& database) {
    QFile::remove(database);
    if (!QFile::copy(emptyDatabase, database))
        return -1;
    ConnectionSettings settings;
    settings.sqliteFile = database;
    if (!db().Connect(settings, false))
        return -1;
    ImportTable table;
    ImportOutcome outcome;
    const double reading =
        timed(qPrintable(QStringLiteral("read 100 000 clients from %1").arg(kind)),
              [&] { table = LoadImportFile(file); });
    const double writing = timed("import them in one transaction", [&] {
        outcome =
            RunImport(db(), ImportKind::Clients, table, kMapping, [](int, int) { return true; });
    });
    db().Disconnect();
    std::printf("file to database: %s ms, imported %d, skipped %d\n",
                bench::fixed(reading + writing).constData(), outcome.imported, outcome.skipped);
    return outcome.imported == kClients ? reading + writing : -1;
}

// The sqlite3 command line: the file imported into a table of its own, then copied
// into the clients table; the median of three runs on fresh copies; -1 when missing.
double sqliteCommandLine(const QString& csv, const QString& emptyDatabase,
                         const QString& database) {
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty())
        return -1;
    const QByteArray script =
        ".mode csv\n.separator ;\n.import '" + csv.toUtf8() +
        "' plik\nINSERT INTO klienci (nazwa, nip, adres, kod, miasto, nrtel, mail, notatka) "
        "SELECT \"Nazwa\", \"NIP\", \"Adres\", \"Kod\", \"Miasto\", \"Telefon\", \"E-mail\", "
        "\"Notatka\" FROM plik;\nSELECT COUNT(*) FROM klienci;\n";
    bool failed = false;
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        QFile::remove(database);
        QFile::copy(emptyDatabase, database);
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(sqlite, {QStringLiteral("-bail"), database});
        process.write(script);
        process.closeWriteChannel();
        process.waitForFinished(-1);
        times.push_back(timer.nsecsElapsed() / 1e6);
        failed = failed || process.exitCode() != 0 ||
                 process.readAllStandardOutput().trimmed() != QByteArray::number(kClients);
    }
    std::sort(times.begin(), times.end());
    return failed ? -1 : times[1];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QString emptyDatabase = dir.filePath(QStringLiteral("pusta.sqlite"));
    const QString database = dir.filePath(QStringLiteral("baza.sqlite"));
    const QString csv = dir.filePath(QStringLiteral("klienci.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("klienci.xlsx"));
    const QVector<QStringList> records = clientRecords();
    if (!createDatabase(emptyDatabase) || !writeCsv(csv, records) || !writeXlsx(xlsx, records)) {
        std::fprintf(stderr, "bench_import: the files could not be prepared\n");
        return 1;
    }
    std::printf("files: CSV %s MB, XLSX %s MB\n",
                bench::fixed(QFileInfo(csv).size() / 1048576.0).constData(),
                bench::fixed(QFileInfo(xlsx).size() / 1048576.0).constData());

    const double fromCsv = importFile("CSV", csv, emptyDatabase, database);
    const double baseline = sqliteCommandLine(csv, emptyDatabase, database);
    if (baseline > 0)
        std::printf("sqlite3: .import of the same file and INSERT … SELECT: %s ms\n",
                    bench::fixed(baseline).constData());
    const double fromXlsx = importFile("XLSX", xlsx, emptyDatabase, database);
    if (fromCsv < 0 || fromXlsx < 0)
        return 1;
    bench::printFigure("import_csv_100k", fromCsv, "ms",
                       baseline > 0 ? std::optional<double>(baseline) : std::nullopt);
    bench::printFigure("import_xlsx_100k", fromXlsx, "ms");
    return 0;
}
