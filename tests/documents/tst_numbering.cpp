/*
 * Tests document numbering: how a number is formatted from a template, which template each
 * document kind uses, which number comes next in a register for a year or a month, whether a
 * number already exists in its period, and how DocumentNumberAllocator picks a number and stores
 * it together with the row. init resets the company settings and makes a fresh temporary
 * directory. Each database test opens a new SQLite file there through db() and fills the rachunki
 * table with addDocument. The concurrency tests call allocateConcurrently, where each worker
 * thread opens its own connection to the same database, and the stored numbers are read back
 * through db() once every thread has joined.
 */
#include "company/company_settings.h"
#include "db/database.h"
#include "documents/company_numbering.h"
#include "documents/numbering.h"
#include "support/test_env.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <stdexcept>
#include <thread>

using namespace kw;

namespace {

// Inserts a bare document row. The kind defaults to "RA" apart from the register, so a test can
// store rows whose register and kind differ, as the WSP rows in nextNumber do.
void addDocument(Database& database, const QString& reg, int nr, const QString& year,
                 const QString& month, const QString& kind = QStringLiteral("RA")) {
    database.insert(
        QStringLiteral("INSERT INTO rachunki (Rej, Nr, Rok, mc, TypDok) VALUES (?, ?, ?, ?, ?)"),
        {reg, nr, year, month, kind});
}

// Numbers allocated by `workers` connections at once, each `perWorker` times, in one
// register and year; returns every stored number.
QList<int> allocateConcurrently(const ConnectionSettings& settings, int workers, int perWorker) {
    std::vector<std::thread> threads;
    // Atomic because every worker thread increments the same counter.
    std::atomic<int> failures = 0;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // Each worker opens its own connection under a distinct name built from its index,
            // since a Qt SQL connection is used from the thread that created it and two open
            // connections may not share a name.
            Database database(QStringLiteral("numbering-worker-%1").arg(w));
            if (!database.Connect(settings, false)) {
                qWarning() << "connection failed:" << database.lastError();
                ++failures;
                return;
            }
            DocumentNumberAllocator allocator(database);
            for (int i = 0; i < perWorker; ++i) {
                try {
                    // An empty month leaves the allocation to the year 2024. The callback receives
                    // the chosen number and stores the row with that number on the worker's own
                    // connection.
                    allocator.allocate(
                        QStringLiteral("RA"), QStringLiteral("2024"), QString(), [&](int number) {
                            // Give the other connection every chance to read the same maximum.
                            QThread::yieldCurrentThread();
                            addDocument(database, QStringLiteral("RA"), number,
                                        QStringLiteral("2024"), QStringLiteral("05"));
                        });
                } catch (const DbError& e) {
                    // Errors are caught and counted inside the thread because an exception leaving
                    // a std::thread function ends the program.
                    qWarning() << "allocation failed:" << e.text();
                    ++failures;
                }
            }
            database.Disconnect();
        });
    }
    // All workers must finish before the stored numbers are read.
    for (std::thread& t : threads)
        t.join();
    // A failed connection or allocation makes the helper throw, instead of returning a list that
    // would be short by those rows.
    if (failures > 0)
        throw std::runtime_error("an allocation failed");
    QList<int> numbers;
    // Sorted so the caller can compare with 1..N directly: a number handed out twice shows as a
    // repeated entry and a lost one as a gap.
    QSqlQuery query = db().OpenQuery(QStringLiteral("SELECT Nr FROM rachunki ORDER BY Nr"));
    while (query.next())
        numbers << query.value(0).toInt();
    return numbers;
}

} // namespace

class TstNumbering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts with default company settings and an empty directory, so settings changed
    // by one test do not leak into the next.
    void init() {
        companySettings() = CompanySettings();
        data_ = std::make_unique<test::TempDataDir>();
    }
    void cleanup() {
        // The connection is closed before the directory holding its SQLite file is removed.
        db().Disconnect();
        data_.reset();
        companySettings() = CompanySettings();
    }

    // FormatDocumentNumber gets the register, the number "7", the month, the per-document
    // template, the year "2012" and the company template. The rows show several rules. The
    // per-document template is used when it is not empty, and the company template otherwise.
    // Tokens match in any letter case. An empty month leaves an empty slot, as in "7/RA//2012".
    // Text without tokens comes back unchanged, and two empty templates give an empty string.
    void formatting_data() {
        QTest::addColumn<QString>("companyTemplate");
        QTest::addColumn<QString>("numberTemplate");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default template") << kDefaultNumberTemplate << ""
                                          << "RA"
                                          << ""
                                          << "RA/7/2012";
        QTest::newRow("number first, stored month") << ""
                                                    << "[nr]/[rej]/[mc]/[rok]"
                                                    << "RA"
                                                    << "03"
                                                    << "7/RA/03/2012";
        QTest::newRow("number first, year numbering preview") << "[nr]/[rej]/[mc]/[rok]"
                                                              << ""
                                                              << "RA"
                                                              << ""
                                                              << "7/RA//2012";
        QTest::newRow("capital tokens") << ""
                                        << "[REJ]-[Nr]-[ROK]/[MC]"
                                        << "FV"
                                        << "11"
                                        << "FV-7-2012/11";
        // The register text "X[nr]" comes out as "X7", so the register is put in before the [nr]
        // token is replaced.
        QTest::newRow("register holding a token") << ""
                                                  << "[rej]|[rok]"
                                                  << "X[nr]"
                                                  << ""
                                                  << "X7|2012";
        QTest::newRow("template without tokens") << ""
                                                 << "stały"
                                                 << "RA"
                                                 << "01"
                                                 << "stały";
        QTest::newRow("both templates empty") << ""
                                              << ""
                                              << "RA"
                                              << "01"
                                              << "";
    }
    void formatting() {
        QFETCH(QString, companyTemplate);
        QFETCH(QString, numberTemplate);
        QFETCH(QString, reg);
        QFETCH(QString, month);
        QFETCH(QString, expected);
        QCOMPARE(FormatDocumentNumber(reg, QStringLiteral("7"), month, numberTemplate,
                                      QStringLiteral("2012"), companyTemplate),
                 expected);
    }

    void receiptKeepsItsOwnTemplate() {
        companySettings().numberTemplate = QStringLiteral("[nr]/[rej]/[rok]");
        // The company template is set to number-first, yet the receipt kind "PAR" still gets
        // "PAR/5/2012". So templateForKind gives receipts a template of their own, while "RA"
        // takes the company one.
        const NumberingRules rules = CompanyNumberingRules(companySettings());
        QCOMPARE(FormatDocumentNumber(QStringLiteral("PAR"), QStringLiteral("5"), QString(),
                                      rules.templateForKind(QStringLiteral("PAR")),
                                      QStringLiteral("2012"), rules.numberTemplate),
                 QStringLiteral("PAR/5/2012"));
        QCOMPARE(rules.templateForKind(QStringLiteral("RA")), QStringLiteral("[nr]/[rej]/[rok]"));
    }

    // Expected numbers come from the rows nextNumber stores: RA 9 in 2011/12, RA 2 and 3 in
    // 2012/05, RA 1 in 2012/03, an RA row of 2012 with month "5" and no number, and WSP 1 and 2 in
    // 2012/01. Year numbering gives the maximum plus one within the issue date's year, e.g. 3+1=4
    // for 2012. Month numbering does the same within the month, e.g. 1+1=2 for March. A period
    // without rows starts at 1, and the value "x" counts by year like "R".
    void nextNumber_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QDate>("issued");
        QTest::addColumn<int>("expected");
        QTest::newRow("year: continues the year") << "R"
                                                  << "RA" << QDate(2012, 6, 1) << 4;
        QTest::newRow("year: a new year starts at 1") << "R"
                                                      << "RA" << QDate(2013, 1, 2) << 1;
        QTest::newRow("year: previous year continues its own sequence")
            << "R"
            << "RA" << QDate(2011, 12, 31) << 10;
        // WSP's expected 3 shows that both of its rows count although their kinds are RA and PAR:
        // the register symbol is what is matched.
        QTest::newRow("year: shared by kinds with one symbol") << "R"
                                                               << "WSP" << QDate(2012, 2, 2) << 3;
        QTest::newRow("year: unused register") << "R"
                                               << "NOWY" << QDate(2012, 2, 2) << 1;
        QTest::newRow("month: continues the month") << "M"
                                                    << "RA" << QDate(2012, 5, 20) << 4;
        QTest::newRow("month: next month starts at 1") << "M"
                                                       << "RA" << QDate(2012, 6, 1) << 1;
        // The issue month 3 must be compared as "03" to match the stored March row and give 1+1=2.
        QTest::newRow("month: compared as two digits") << "M"
                                                       << "RA" << QDate(2012, 3, 1) << 2;
        QTest::newRow("other period value means year") << "x"
                                                       << "RA" << QDate(2012, 3, 1) << 4;
    }
    void nextNumber() {
        QFETCH(QString, period);
        QFETCH(QString, reg);
        QFETCH(QDate, issued);
        QFETCH(int, expected);
        test::openSqliteWithSchema(db(), data_->file(QStringLiteral("baza.sqlite")));
        addDocument(db(), QStringLiteral("RA"), 9, QStringLiteral("2011"), QStringLiteral("12"));
        addDocument(db(), QStringLiteral("RA"), 2, QStringLiteral("2012"), QStringLiteral("05"));
        addDocument(db(), QStringLiteral("RA"), 3, QStringLiteral("2012"), QStringLiteral("05"));
        addDocument(db(), QStringLiteral("RA"), 1, QStringLiteral("2012"), QStringLiteral("03"));
        addDocument(db(), QStringLiteral("RA"), 7, QStringLiteral("2012"),
                    QStringLiteral("5")); // not "05"
        // The month-"5" row has its number cleared to NULL. Year numbering for 2012 still gives 4
        // rather than 8, so a row without a number does not raise the maximum.
        db().ExecuteSql(QStringLiteral("UPDATE rachunki SET Nr=NULL WHERE Nr=7"));
        addDocument(db(), QStringLiteral("WSP"), 1, QStringLiteral("2012"), QStringLiteral("01"),
                    QStringLiteral("RA"));
        addDocument(db(), QStringLiteral("WSP"), 2, QStringLiteral("2012"), QStringLiteral("01"),
                    QStringLiteral("PAR"));
        // "R" counts by year and "M" by month in these rows.
        companySettings().numberingPeriod = period;
        QCOMPARE(NextDocumentNumber(db(), reg, issued, CompanyNumberingRules(companySettings())),
                 expected);
    }

    void existingNumberIsFoundInItsOwnPeriodOnly() {
        test::openSqliteWithSchema(db(), data_->file(QStringLiteral("baza.sqlite")));
        // A register with a quote, a percent sign and a non-ASCII letter checks that it reaches
        // the query as a value and is matched whole.
        const QString oddRegister = QStringLiteral("R'%ż");
        addDocument(db(), oddRegister, 5, QStringLiteral("2012"), QStringLiteral("05"));
        // A default-constructed NumberingRules counts by year: number 5 of 2012 is found for an
        // August 2012 date but not for 2013.
        const NumberingRules byYear;
        QVERIFY(DocumentNumberExists(db(), 5, oddRegister, QDate(2012, 8, 1), byYear));
        QVERIFY(!DocumentNumberExists(db(), 5, oddRegister, QDate(2013, 5, 1), byYear));
        // "R'%" is the stored register without its last letter. Not finding it shows that the
        // percent sign is not taken as a wildcard.
        QVERIFY(!DocumentNumberExists(db(), 5, QStringLiteral("R'%"), QDate(2012, 5, 1), byYear));
        NumberingRules byMonth;
        byMonth.byMonth = true;
        // By month, May 31 lies in the stored row's period "05" and August does not. The next
        // number in May is 5+1=6.
        QVERIFY(DocumentNumberExists(db(), 5, oddRegister, QDate(2012, 5, 31), byMonth));
        QVERIFY(!DocumentNumberExists(db(), 5, oddRegister, QDate(2012, 8, 1), byMonth));
        QCOMPARE(NextDocumentNumber(db(), oddRegister, QDate(2012, 5, 1), byMonth), 6);
    }

    // With number 4 stored in January 2024, the first call gives 4+1=5. Asking for 9, which is
    // free, gives 9. Asking for 5, already taken, gives the maximum 9 plus one, which is 10. With
    // month "03" given, only March rows count and there are none, so the result is 1. The callback
    // stores every row under month "02".
    void allocatorStoresTheNumberWithTheRow() {
        test::openSqliteWithSchema(db(), data_->file(QStringLiteral("baza.sqlite")));
        addDocument(db(), QStringLiteral("RA"), 4, QStringLiteral("2024"), QStringLiteral("01"));
        DocumentNumberAllocator allocator(db());
        auto insert = [](int number) {
            addDocument(db(), QStringLiteral("RA"), number, QStringLiteral("2024"),
                        QStringLiteral("02"));
        };
        QCOMPARE(
            allocator.allocate(QStringLiteral("RA"), QStringLiteral("2024"), QString(), insert), 5);
        QCOMPARE(
            allocator.allocate(QStringLiteral("RA"), QStringLiteral("2024"), QString(), insert, 9),
            9);
        QCOMPARE(
            allocator.allocate(QStringLiteral("RA"), QStringLiteral("2024"), QString(), insert, 5),
            10);
        QCOMPARE(allocator.allocate(QStringLiteral("RA"), QStringLiteral("2024"),
                                    QStringLiteral("03"), insert),
                 1);
    }

    // The callback inserts its row and then throws. The DbError reaches the caller and the table
    // is empty afterwards, so the callback's insert is undone together with the allocation.
    void failedInsertStoresNothing() {
        test::openSqliteWithSchema(db(), data_->file(QStringLiteral("baza.sqlite")));
        DocumentNumberAllocator allocator(db());
        QVERIFY_THROWS_EXCEPTION(
            DbError, allocator.allocate(
                         QStringLiteral("RA"), QStringLiteral("2024"), QString(), [](int number) {
                             addDocument(db(), QStringLiteral("RA"), number, QStringLiteral("2024"),
                                         QStringLiteral("01"));
                             throw DbError(QStringLiteral("pozycje"));
                         }));
        // An invalid scalar result is taken here as no row in rachunki.
        QVERIFY(!db().scalar(QStringLiteral("SELECT ID FROM rachunki")).isValid());
    }

    // Two connections to one SQLite file each take 15 numbers. The stored list must be exactly 1
    // to 30, with no repeat and no gap.
    void twoSqliteConnectionsNeverShareANumber() {
        test::openSqliteWithSchema(db(), data_->file(QStringLiteral("baza.sqlite")));
        const QList<int> numbers = allocateConcurrently(db().settings(), 2, 15);
        QList<int> expected;
        for (int n = 1; n <= 30; ++n)
            expected << n;
        QCOMPARE(numbers, expected);
    }

    void twoServerConnectionsNeverShareANumber() {
        if (!test::testPgServer())
            KW_PG_UNAVAILABLE();
        test::PgTestDatabase pg;
        try {
            test::openPgWithSchema(db(), pg);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // Same check against the server with 25 numbers per connection, so the list must be 1 to
        // 50.
        const QList<int> numbers = allocateConcurrently(pg.settings(), 2, 25);
        QList<int> expected;
        for (int n = 1; n <= 50; ++n)
            expected << n;
        QCOMPARE(numbers, expected);
        // The main connection is closed while pg is still in scope.
        db().Disconnect();
    }

private:
    // Owns the temporary directory of the current test; it is reset in cleanup.
    std::unique_ptr<test::TempDataDir> data_;
};

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TstNumbering)
#include "tst_numbering.moc"
