// Saves a bill of 500 lines through the editor's save (one transaction) and writes the
// same rows statement by statement in autocommit, on SQLite and, when KW_TEST_PG_PORT
// names a server, on PostgreSQL; prints the times, how many times faster the save is and
// whether that meets the goal (10 times). The server's figure counts only with fsync on
// (every commit waits for the disk, as on a real server): bench/run.sh starts one so.
#include "bench_common.h"
#include "company/company_settings.h"
#include "db/database.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "fiscal/fiscal_settings.h"
#include "support/document_settings.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace kw;

namespace {
// Lines in the generated bill; both ways of writing store this many line rows.
constexpr int kLines = 500;
constexpr int kRuns = 5;
// The ratio autocommit/transaction that must be reached for the result to print "met".
constexpr double kGoalTimesFaster = 10;

// The bill is built once; only the writing is timed.
const BillDraft& bigBill() {
    // The static draft is built on the first call only, and a non-empty line list marks it as
    // built. That first call happens during the SQLite comparison, so the PostgreSQL run reuses
    // the draft opened against SQLite.
    static BillDraft draft;
    if (!draft.lines.isEmpty())
        return draft;
    draft.open(db(), -1, doc::kBill, QString(), QDate(2024, 5, 20),
               CompanyNumberingRules(CompanySettings()));
    draft.buyer = {QStringLiteral("Hurtownia Łódź"),
                   QString(),
                   QString(),
                   QString(),
                   QStringLiteral("ul. Długa 1"),
                   QStringLiteral("90-001"),
                   QStringLiteral("Łódź")};
    // Quantities cycle 1 to 7, base prices 3.5 to 13.5 and the screw size M3 to M14. For example,
    // i = 13 gives quantity 7, base price 5.5 and M4.
    for (int i = 0; i < kLines; ++i) {
        BillLine line;
        line.name = QStringLiteral("Pozycja numer %1 — śruba M%2").arg(i + 1).arg(i % 12 + 3);
        line.quantity = 1 + i % 7;
        line.basePrice = 3.5 + i % 11;
        line.unitName = QStringLiteral("szt");
        draft.addLine(line);
    }
    return draft;
}

void saveInOneTransaction() {
    // A copy keeps the shared draft unchanged between runs; documentId is set to -1 on the copy
    // before every save.
    BillDraft draft = bigBill();
    draft.documentId = -1;
    SaveBill(test::DocumentSettings().on(db()), draft, BillSaveTarget::Document);
}

// Turns a failed statement into a DbError carrying the connection's last error, which main
// reports.
void check(bool ok) {
    if (!ok)
        throw DbError(db().lastError());
}

void writeInAutocommit() {
    // The counter persists across calls and across both backends, so each inserted header gets a
    // new Nr.
    static int number = 0;
    const BillDraft& draft = bigBill();
    const qint64 id = db().insert(
        QStringLiteral("INSERT INTO rachunki (Rej, Nr, Rok, mc, TypDok, klient_nazwa, wartosc) "
                       "VALUES ('AUTO', ?, '2024', '05', 'RA', ?, ?)"),
        {++number, draft.buyer.name, draft.total});
    // One header plus 500 line statements, each sent on its own with no transaction around it, so
    // in autocommit every statement commits separately.
    for (const BillLine& line : draft.lines)
        check(db().ExecuteSql(
            QStringLiteral("INSERT INTO rachunki_pozycje (ID_rachunki, nazwa, ilosc, cena, "
                           "cena_przedrabatem, rabat, JedMia_nazwa, data_add, data_edit) "
                           "VALUES (?,?,?,?,?,?,?,?,?)"),
            {id, line.name, line.quantity, line.price, line.basePrice, line.discount, line.unitName,
             QDateTime::currentDateTime(), QDateTime::currentDateTime()}));
}

void compare(const char* backend, const char* figure) {
    // medianMs makes one warm-up call first, so each backend writes six bills each way.
    const double transaction = bench::medianMs(kRuns, saveInOneTransaction);
    const double autocommit = bench::medianMs(kRuns, writeInAutocommit);
    // The 0.01 ms floor prevents division by zero when the transaction time rounds to nothing.
    const double faster = autocommit / std::max(transaction, 0.01);
    std::printf("%-10s bill of %d lines: one transaction %s ms, autocommit %s ms, %sx faster "
                "(goal %sx: %s)\n",
                backend, kLines, bench::fixed(transaction).constData(),
                bench::fixed(autocommit).constData(), bench::fixed(faster).constData(),
                bench::fixed(kGoalTimesFaster, 0).constData(),
                faster >= kGoalTimesFaster ? "met" : "MISSED");
    // With autocommit as the baseline, the ratio in the BENCH line is transaction/autocommit: the
    // inverse of the "faster" figure, so lower is better there.
    bench::printFigure(figure, transaction, "ms", autocommit);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    test::TempDataDir data;
    try {
        test::openSqliteWithSchema(db(), data.file(QStringLiteral("baza.sqlite")));
        compare("SQLite", "bill_save_500_lines_sqlite");
        // Disconnecting first lets the same db() connection be reopened on PostgreSQL.
        db().Disconnect();
        if (test::testPgServer()) {
            test::PgTestDatabase pg(QStringLiteral("kwbench"));
            test::openPgWithSchema(db(), pg);
            // fsync is only reported; the comparison runs whatever its setting.
            const QString fsync = db().scalar(QStringLiteral("SHOW fsync")).toString();
            std::printf("PostgreSQL server with fsync %s%s\n", qPrintable(fsync),
                        fsync == QLatin1String("on") ? ""
                                                     : " (the figure does not count: the "
                                                       "goal is for a server with fsync on)");
            compare("PostgreSQL", "bill_save_500_lines_postgresql");
            db().Disconnect();
        } else {
            std::printf("PostgreSQL skipped: set KW_TEST_PG_PORT to a test server\n");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
