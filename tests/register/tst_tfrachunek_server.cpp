#include "core/clock.h"
#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "register_fixture.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace kw;
using namespace kw::test;

// The register on a server database shared with another workstation. Kept apart from
// the database-file tests: the program's database context then only ever talks to
// the server in this process.
class TstTFrachunekServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pollReloadsWhenAnotherConnectionTouchesTheMark() {
        KW_REQUIRE_PG();
        // A clock that stands still, so the register's period never moves past the
        // documents' date while the test runs (midnight, New Year).
        FixedClock fixedClock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        setClock(&fixedClock);
        // Undone also when a check fails and the function returns early.
        const auto restoreClock = qScopeGuard([] { setClock(nullptr); });
        const QDate today = fixedClock.today();
        TempDataDir dir;
        ScriptedPrompter prompter;
        PgTestDatabase pg;
        openPgWithSchema(db(), pg);
        Database other(QStringLiteral("other_workstation"));
        QVERIFY(other.Connect(pg.settings(), false));
        insertDocument(db(), {.issued = today, .client = "Pierwszy"});

        auto window = std::make_unique<TFrachunek>();
        window->show();
        window->afterDatabaseOpened();
        auto clients = [&] {
            QStringList names;
            for (const RegisterRow& row : window->registerModel()->rows())
                names << row.clientName;
            return names;
        };
        QVERIFY(window->refreshTimer()->isActive());
        QCOMPARE(window->refreshTimer()->interval(), 6000);
        QVERIFY(!window->archiveButton()->isVisibleTo(window.get()));
        QCOMPARE(clients(), QStringList{"Pierwszy"});

        // A change without a new mark goes unnoticed until the mark moves.
        insertDocument(other, {.nr = 2, .issued = today, .client = "Drugi"});
        window->pollRefreshMark();
        QCOMPARE(clients(), QStringList{"Pierwszy"});

        other.TouchRefreshMark(QStringLiteral("rachunki"));
        window->pollRefreshMark();
        QCOMPARE(clients(), (QStringList{"Pierwszy", "Drugi"}));
        QVERIFY(window->refreshTimer()->isActive());

        window.reset();
        db().Disconnect();
    }
};

QTEST_MAIN(TstTFrachunekServer)
#include "tst_tfrachunek_server.moc"
