/*
 * Checks bill saving under stress by running separate worker processes. One test kills a worker
 * that is saving bills into an SQLite file at random moments, then reopens the file after each
 * kill to check integrity, whole bills, client links and every bill the worker reported as saved.
 * The other test runs two workers at once against one PostgreSQL database and checks that no
 * number in the RA register is used twice. Worker wraps a QProcess, and the worker reports its
 * progress as lines on standard output.
 */
#include "db/database.h"
#include "support/test_env.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace kw;

namespace {
constexpr int kKillRounds = 6;
constexpr int kBillsPerProcess = 200;
// Timeout in milliseconds for each wait on a worker (240000 ms is four minutes).
constexpr int kWorkerMs = 240000;

// A worker process saving bills; see bill_save_worker.cpp.
class Worker {
public:
    Worker(const QStringList& connection, int count) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(KW_BILL_SAVE_WORKER),
                       connection + QStringList{QStringLiteral("--count"), QString::number(count)});
    }
    // Blocks until a whole line is available and expects the first line to be "ready". Returns
    // false on timeout or if the first line is anything else.
    bool waitReady() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(kWorkerMs))
                return false;
        return process_.readLine().trimmed() == "ready";
    }
    void kill() {
        process_.kill();
        process_.waitForFinished(kWorkerMs);
    }
    bool finishedWell() {
        return process_.waitForFinished(kWorkerMs) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
    // Every bill the worker reported as committed: id -> its number of lines.
    QMap<qint64, int> saved() {
        QMap<qint64, int> bills;
        for (const QByteArray& line : process_.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == "saved")
                bills.insert(parts[1].toLongLong(), parts[2].toInt());
        }
        return bills;
    }

private:
    QProcess process_;
};

qint64 count(Database& database, const QString& sql) {
    return database.scalar(sql).toLongLong();
}
} // namespace

class TstBillSaveReliability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bills saved by a process killed at random moments: every stored bill has all its
    // lines and its client, and every bill reported as saved is there.
    void killedSaveLeavesWholeDocuments() {
        test::TempDataDir data;
        const QString file = data.file(QStringLiteral("baza.sqlite"));
        {
            Database setup(QStringLiteral("setup"));
            test::openSqliteWithSchema(setup, file);
        }
        // The seed is printed so that a failing run's kill moments can be replayed with the same
        // seed.
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments from seed %u", seed);
        QRandomGenerator random(seed);
        QMap<qint64, int> reported;
        for (int round = 0; round < kKillRounds; ++round) {
            // Each round starts a fresh worker on the same file. The count of 1000000 keeps the
            // worker saving until it is killed.
            Worker worker({QStringLiteral("--sqlite"), file}, 1000000);
            QVERIFY2(worker.waitReady(), qPrintable(worker.errors()));
            // bounded excludes its upper limit, so the kill comes 30 to 399 ms after the worker
            // reported ready.
            QTest::qWait(random.bounded(30, 400));
            worker.kill();
            // Reports from all rounds accumulate, so a bill saved in an early round must still be
            // present after every later kill.
            reported.insert(worker.saved());

            Database check(QStringLiteral("check"));
            ConnectionSettings settings;
            settings.sqliteFile = file;
            QVERIFY(check.open(settings));
            QCOMPARE(check.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            QSqlQuery bills = check.OpenQuery(QStringLiteral(
                "SELECT r.ID, r.nr_zamowienia, COUNT(p.ID) FROM rachunki r LEFT JOIN "
                "rachunki_pozycje p ON p.ID_rachunki=r.ID GROUP BY r.ID, r.nr_zamowienia"));
            QSet<qint64> stored;
            while (bills.next()) {
                const qint64 id = bills.value(0).toLongLong();
                const int lines = bills.value(2).toInt();
                // A bill stored without some of its lines would show fewer lines than its
                // nr_zamowienia records.
                QVERIFY2(lines > 0 && lines == bills.value(1).toInt(),
                         qPrintable(QStringLiteral("bill %1 has %2 lines").arg(id).arg(lines)));
                stored.insert(id);
            }
            for (auto it = reported.cbegin(); it != reported.cend(); ++it)
                QVERIFY2(stored.contains(it.key()),
                         qPrintable(QStringLiteral("saved bill %1 was lost").arg(it.key())));
            // No bill may point to a missing client.
            QCOMPARE(
                count(check, QStringLiteral("SELECT COUNT(*) FROM rachunki r LEFT JOIN klienci "
                                            "k ON k.ID=r.ID_klienta WHERE k.ID IS NULL")),
                0);
            // No client may be left without a bill, for example one stored by a save that was cut
            // off.
            QCOMPARE(count(check, QStringLiteral("SELECT COUNT(*) FROM klienci k LEFT JOIN "
                                                 "rachunki r ON r.ID_klienta=k.ID WHERE r.ID IS "
                                                 "NULL")),
                     0);
        }
        // Fails if no save was reported in any round, which would leave the lost-bill check with
        // nothing to verify.
        QVERIFY(!reported.isEmpty());
    }

    void twoProcessesNeverShareANumber_data() {
        QTest::addColumn<QString>("serverIsolation");
        // An empty value leaves the server's isolation level untouched. The second row makes
        // repeatable read the database default.
        QTest::newRow("server default") << QString();
        QTest::newRow("server default repeatable read") << QStringLiteral("repeatable read");
    }
    void twoProcessesNeverShareANumber() {
        QFETCH(QString, serverIsolation);
        KW_REQUIRE_PG();
        test::TempDataDir data;
        test::PgTestDatabase pg(QStringLiteral("kwsave"));
        Database setup(QStringLiteral("setup"));
        test::openPgWithSchema(setup, pg);
        // Without the unique index the numbering alone has to keep the numbers apart.
        QVERIFY(setup.ExecuteSql(QStringLiteral("DROP INDEX IF EXISTS ux_rachunki_numer")));
        // The changed default applies only to sessions opened afterwards, so both workers pick it
        // up.
        if (!serverIsolation.isEmpty())
            QVERIFY(setup.ExecuteSql(QStringLiteral("ALTER DATABASE %1 SET "
                                                    "default_transaction_isolation TO '%2'")
                                         .arg(pg.name(), serverIsolation)));
        const QStringList connection{QStringLiteral("--pg-database"), pg.name()};
        // Both workers start here and run concurrently. Each is then awaited in turn.
        Worker first(connection, kBillsPerProcess);
        Worker second(connection, kBillsPerProcess);
        QVERIFY2(first.finishedWell(), qPrintable(first.errors()));
        QVERIFY2(second.finishedWell(), qPrintable(second.errors()));
        QCOMPARE(count(setup, QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE Rej='RA'")),
                 2 * kBillsPerProcess);
        // With the unique index dropped, a distinct count equal to the total shows that no two
        // bills got the same number.
        QCOMPARE(count(setup, QStringLiteral("SELECT COUNT(DISTINCT Nr) FROM rachunki WHERE "
                                             "Rej='RA'")),
                 2 * kBillsPerProcess);
        setup.Disconnect();
    }
};

QTEST_GUILESS_MAIN(TstBillSaveReliability)
#include "tst_bill_save_reliability.moc"
