#include "app/startup.h"
#include "core/app_context.h"
#include "core/version.h"
#include "db/database.h"
#include "register/tfrachunek.h"
#include "support/first_start_answerer.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace kw;

class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startCreatesTheDatabaseAndShowsTheTitle() {
        test::TempDataDir data;
        Startup startup(QCoreApplication::applicationDirPath());
        test::ScriptedPrompter prompter;
        test::FirstStartAnswerer firstStart; // the new database has no company yet
        startup.run();

        QTRY_VERIFY(db().isOpen());
        QCOMPARE(startup.mainWindow().windowTitle(),
                 QStringLiteral("Kwitolan v.") + ProgramVersionText());
        QVERIFY(QFile::exists(data.file(QStringLiteral("baza.sqlite"))));
        QCOMPARE(db().settings().sqliteFile, data.file(QStringLiteral("baza.sqlite")));
        QVERIFY(db().hasColumn(QStringLiteral("rachunki"), QStringLiteral("kolor")));
        QVERIFY(prompter.shown.isEmpty());

        startup.mainWindow().close();
        db().close();
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
