// The refresh-mark polling shared by the lists: one statement prepared once per
// connection, a reload asked for only when another workstation moved the mark, and
// no polling of the single-workstation file.
#include "db/connection_watch.h"
#include "db/database.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace kw;
using namespace kw::test;

namespace {

// The statements the connection holds prepared on the server.
QStringList preparedStatements(Database& db) {
    QSqlQuery query =
        db.OpenQuery(QStringLiteral("SELECT statement FROM pg_prepared_statements ORDER BY name"));
    QStringList statements;
    while (query.next())
        statements << query.value(0).toString();
    return statements;
}

} // namespace

class TstRefreshPoller : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverPollIsOnePreparedStatement() {
        KW_REQUIRE_PG();
        PgTestDatabase pg;
        Database db(QStringLiteral("poller_test"));
        openPgWithSchema(db, pg);
        Database other(QStringLiteral("poller_other"));
        QVERIFY(other.Connect(pg.settings(), false));
        const QString table = QStringLiteral("klienci");

        RefreshPoller poller(db, table, 60000);
        QSignalSpy reloads(&poller, &RefreshPoller::reloadNeeded);
        QSignalSpy losses(&poller, &RefreshPoller::connectionLost);
        poller.loaded();
        QVERIFY(poller.timer()->isActive());
        for (int i = 0; i < 3; ++i)
            poller.poll();
        QCOMPARE(reloads.size(), 0);
        // One statement stays prepared, however many polls ran: each poll only runs it.
        const QStringList prepared = preparedStatements(db);
        QCOMPARE(prepared.size(), 1);
        QVERIFY2(prepared.first().contains(QStringLiteral("odswiezanie_tabel")),
                 qPrintable(prepared.first()));

        other.TouchRefreshMark(table);
        poller.poll();
        QCOMPARE(reloads.size(), 1);
        poller.loaded();
        poller.poll();
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(preparedStatements(db), prepared);
        QCOMPARE(losses.size(), 0);
        QVERIFY(poller.timer()->isActive());

        // A connection opened again meanwhile gets the statement prepared anew.
        QVERIFY(db.reconnect());
        poller.poll();
        QCOMPARE(losses.size(), 0);
        QCOMPARE(preparedStatements(db).size(), 1);
        other.Disconnect();
    }

    void fileIsNeverPolled() {
        TempDataDir dir;
        Database db(QStringLiteral("poller_file"));
        openSqliteWithSchema(db, dir.file(QStringLiteral("baza.sqlite")));
        RefreshPoller poller(db, QStringLiteral("klienci"), 60000);
        poller.loaded();
        QVERIFY(!poller.timer()->isActive());
    }
};

QTEST_GUILESS_MAIN(TstRefreshPoller)
#include "tst_refresh_poller.moc"
