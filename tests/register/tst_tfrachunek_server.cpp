#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "register_fixture.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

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
        if (!testPgServer())
            QSKIP("no PostgreSQL test server");
        TempDataDir dir;
        ScriptedPrompter prompter;
        PgTestDatabase pg;
        openPgWithSchema(db(), pg);
        Database other(QStringLiteral("other_workstation"));
        QVERIFY(other.Connect(pg.settings(), false));
        insertDocument(db(), {.issued = QDate::currentDate(), .client = "Pierwszy"});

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
        insertDocument(other, {.nr = 2, .issued = QDate::currentDate(), .client = "Drugi"});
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
