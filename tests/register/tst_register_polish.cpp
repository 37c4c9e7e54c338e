/*
 * Runs each test twice, once on a SQLite database file and once on the PostgreSQL test server,
 * chosen by the global "server" column. Each test calls open() first, which makes a fresh
 * temporary directory and database, and cleanup() releases them again. Documents are added through
 * insertDocument and read back with DocumentRegister::load over a query spanning all of 2024.
 * clientsOf reduces the loaded rows to their client names, so one comparison checks both which
 * rows came back and their order.
 */
#include "db/polish_collation.h"
#include "register/document_register.h"
#include "register_fixture.h"
#include "support/test_env.h"

#include <QTest>
#include <memory>
#include <optional>

using namespace kw;
using namespace kw::test;

namespace {
// Keeps the rows' order, so a QCOMPARE against an expected list checks the sort as well as the set
// of rows.
QStringList clientsOf(const std::vector<RegisterRow>& rows) {
    QStringList names;
    for (const RegisterRow& row : rows)
        names << row.clientName;
    return names;
}
} // namespace

// Names and register codes compare and sort in Polish order without regard to letter case
// on both back-ends, and a period takes in its whole last day.
class TstRegisterPolish : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataDir> dir_;
    // Filled by emplace only on the postgres data row, so the SQLite row never touches the server.
    std::optional<PgTestDatabase> pg_;
    std::unique_ptr<Database> db_;

    // Opens the back-end of the current data row; false when it is not available here.
    bool open() {
        // QFETCH_GLOBAL reads the column from initTestCase_data, which makes every test slot run
        // once per back-end.
        QFETCH_GLOBAL(bool, server);
        dir_ = std::make_unique<TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("polish_test"));
        if (!server) {
            openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
            return true;
        }
        // Returning false here lets the caller report the server as unavailable with
        // KW_PG_UNAVAILABLE.
        if (!testPgServer())
            return false;
        pg_.emplace();
        openPgWithSchema(*db_, *pg_);
        return true;
    }

    RegisterQuery yearQuery(int sortColumn) {
        RegisterQuery query;
        query.firstDay = QDate(2024, 1, 1);
        query.lastDay = QDate(2024, 12, 31);
        query.sortColumn = sortColumn;
        return query;
    }

private Q_SLOTS:
    void initTestCase_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    // The database goes first, so its connection is closed before the server database or the data
    // directory behind it is released.
    void cleanup() {
        db_.reset();
        pg_.reset();
        dir_.reset();
    }

    void clientNamesSortInPolishOrder() {
        if (!open())
            KW_PG_UNAVAILABLE();
        // The expected order puts ć after C, ł after L, and ź before ż, both after z; "łania"
        // before "Łódź" shows that letter case does not decide the order.
        const QStringList names = {"Zenon", "Łódź",   "Lublin", "łania",  "Ala",
                                   "ćma",   "Cezary", "żaba",   "Źrebak", "zebra"};
        for (const QString& name : names)
            insertDocument(*db_, {.client = name});
        QCOMPARE(clientsOf(DocumentRegister::load(*db_, yearQuery(ColClientName))),
                 (QStringList{"Ala", "Cezary", "ćma", "Lublin", "łania", "Łódź", "zebra", "Zenon",
                              "Źrebak", "żaba"}));
        // The same order as the lists kept in memory use.
        QVERIFY(PolishCompare(QStringLiteral("Łódź"), QStringLiteral("Lublin")) > 0);
        // Zero means letters differing only in case compare as equal, not merely as neighbours.
        QCOMPARE(PolishCompare(QStringLiteral("ra"), QStringLiteral("RA")), 0);
    }

    void registerCodesIgnoreLetterCase() {
        if (!open())
            KW_PG_UNAVAILABLE();
        insertDocument(*db_, {.rej = "RA", .nr = 1, .client = "Wielkie"});
        insertDocument(*db_, {.rej = "ra", .nr = 2, .client = "małe"});
        insertDocument(*db_, {.rej = "RĄ", .nr = 3, .client = "inny"});
        // "Ra" matches "RA" and "ra" but not "RĄ", because Ą counts as a letter of its own; the
        // two matches then come in nr order, 1 before 2.
        RegisterQuery query = yearQuery(ColNumber);
        query.registerText = QStringLiteral("Ra");
        QCOMPARE(clientsOf(DocumentRegister::load(*db_, query)), (QStringList{"Wielkie", "małe"}));
    }

    void periodTakesTheWholeLastDay() {
        if (!open())
            KW_PG_UNAVAILABLE();
        // Inserts the document, then overwrites its issue date with a date and time in the
        // dialect's own form, so the stored value carries a time of day.
        const auto issuedAt = [this](const QString& client, const QDateTime& moment) {
            const qint64 id = insertDocument(*db_, {.client = client});
            QVERIFY(
                db_->ExecuteSql(QStringLiteral("UPDATE rachunki SET data_wystawienia=? WHERE ID=?"),
                                {db_->dialect().dateTimeValue(moment), id}));
        };
        // 23:30 on 31 December must still fall inside the period ending that day, while midnight
        // on 1 January 2025 on the next line must fall outside it.
        issuedAt(QStringLiteral("Sylwester wieczorem"),
                 QDateTime(QDate(2024, 12, 31), QTime(23, 30)));
        issuedAt(QStringLiteral("Nowy rok"), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        issuedAt(QStringLiteral("Pierwszy dzień"), QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
        QCOMPARE(clientsOf(DocumentRegister::load(*db_, yearQuery(ColClientName))),
                 (QStringList{"Pierwszy dzień", "Sylwester wieczorem"}));
    }
};

// GUI-less main: these tests only use the database, not widgets.
QTEST_GUILESS_MAIN(TstRegisterPolish)
#include "tst_register_polish.moc"
