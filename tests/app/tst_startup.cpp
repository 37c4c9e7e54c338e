/*
 * Qt Test cases that drive the program's startup and its main window's help commands against a
 * throwaway data folder. Each case creates a test::TempDataDir and builds a Startup from the
 * executable's folder. Cases that look at messages also create a test::ScriptedPrompter, which
 * records every shown message in its shown list. Cases that call run() on a new database add a
 * test::FirstStartAnswerer as well. Settings and the database are reached through the shared app()
 * and db() accessors, so a case that opens the database closes the window and database before it
 * ends.
 */
#include "app/about.h"
#include "app/startup.h"
#include "core/app_context.h"
#include "core/ini_file.h"
#include "core/version.h"
#include "db/database.h"
#include "register/tfrachunek.h"
#include "support/first_start_answerer.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "ui/help_viewer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace kw;

class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Starting on an empty data folder must create baza.sqlite there, record that path in the
    // database settings, build a schema that has rachunki.kolor, and show no message at all.
    void startCreatesTheDatabaseAndShowsTheTitle() {
        test::TempDataDir data;
        // The update check at start goes to a server that is not there: it stays silent.
        app().settings().writeString(QStringLiteral("Faktualizuj"), QStringLiteral("Serwer"),
                                     QStringLiteral("http://127.0.0.1:9"));
        Startup startup(QCoreApplication::applicationDirPath());
        test::ScriptedPrompter prompter;
        test::FirstStartAnswerer firstStart; // the new database has no company yet
        startup.run();

        // QTRY_VERIFY processes events and retries until the database is open or the timeout
        // passes, so the check still holds if opening completes after run() returns.
        QTRY_VERIFY(db().isOpen());
        QCOMPARE(startup.mainWindow().windowTitle(),
                 QStringLiteral("Kwitolan v.") + ProgramVersionText());
        QVERIFY(QFile::exists(data.file(QStringLiteral("baza.sqlite"))));
        QCOMPARE(db().settings().sqliteFile, data.file(QStringLiteral("baza.sqlite")));
        QVERIFY(db().hasColumn(QStringLiteral("rachunki"), QStringLiteral("kolor")));
        QVERIFY(prompter.shown.isEmpty());

        // Closing the window and the database keeps the next case, which runs in the same process,
        // from starting with this case's database still open.
        startup.mainWindow().close();
        db().close();
    }

    // A grid layout file beyond the size limit is named at start and left as it is, also
    // when the main window closes and would store its column widths.
    void oversizedSettingsFileIsNamedAndLeftAlone() {
        test::TempDataDir data;
        app().settings().writeString(QStringLiteral("Faktualizuj"), QStringLiteral("Serwer"),
                                     QStringLiteral("http://127.0.0.1:9"));
        const QString grid = data.file(QStringLiteral("ustawienia_grid.ini"));
        QByteArray text("[grid_rachunek]\n");
        // The `<=` test keeps appending until the text is strictly larger than the limit. For
        // example, with a 20-byte limit and the 16-byte header, one line is added, giving 24
        // bytes.
        while (text.size() <= IniFile::kMaxFileSize)
            text += "Col1=80\n";
        {
            QFile file(grid);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        Startup startup(QCoreApplication::applicationDirPath());
        test::ScriptedPrompter prompter;
        test::FirstStartAnswerer firstStart;
        startup.run();
        // The size warning must be the first recorded message, with caption UWAGA and the exact
        // text from IniFile::sizeProblem for this path.
        QVERIFY(!prompter.shown.isEmpty());
        QCOMPARE(prompter.shown.first().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter.shown.first().text, IniFile::sizeProblem(grid));
        QTRY_VERIFY(db().isOpen());
        startup.mainWindow().close();
        db().close();
        // The file is read only after the window has closed, the point where column widths would
        // be written back. Byte-for-byte equality shows it was never rewritten.
        QFile file(grid);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == text);
    }

    // "O programie" names the program, its version, licence and data folder.
    void aboutBoxShowsVersionLicenceAndDataFolder() {
        test::TempDataDir data;
        Startup startup(QCoreApplication::applicationDirPath());
        test::ScriptedPrompter prompter;
        // The main window exists as soon as Startup is built, so the about command is triggered
        // without calling run().
        runCommand(startup.mainWindow().commands().about);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("O programie"));
        const QString text = prompter.last().text;
        QVERIFY(text.contains(QStringLiteral("Kwitolan")));
        QVERIFY(text.contains(ProgramVersionText()));
        QVERIFY(text.contains(QStringLiteral("Licencja: GNU General Public License w wersji 3 lub "
                                             "dowolnej późniejszej (GPL-3.0-or-later)")));
        // The data folder is expected in native separators, as a user of that platform would type
        // it.
        QVERIFY(text.contains(QDir::toNativeSeparators(data.path())));
    }

    // "Pomoc" / "Podręcznik użytkownika" opens the guide over the main window at its
    // section.
    void userGuideOpensAtTheMainWindowsSection() {
        test::TempDataDir data;
        // Pointing the guide folder at the HTML built with the tests lets the viewer load real
        // pages.
        qputenv("KWITOLAN_GUIDE_DIR", KW_GUIDE_HTML_DIR);
        Startup startup(QCoreApplication::applicationDirPath());
        QAction* entry = nullptr;
        for (QAction* heading : startup.mainWindow().menuBar()->actions()) {
            // The '&' mnemonic marker is stripped before comparing. If the Pomoc menu is empty,
            // value(0) gives null and the QVERIFY below fails.
            if (heading->menu() && heading->text().remove(QLatin1Char('&')) == "Pomoc")
                entry = heading->menu()->actions().value(0);
        }
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("&Podręcznik użytkownika"));
        entry->trigger();
        auto* viewer = startup.mainWindow().findChild<HelpViewer*>();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        // The URL fragment names the anchor of the main window's section in the guide.
        QCOMPARE(viewer->browser()->source().fragment(), QStringLiteral("okno-glowne"));
        viewer->close();
    }

    // The maker's page is a setting with a default; only web addresses are opened.
    void makerWebPageIsASetting_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opened");
        // An empty stored value means no setting is written, so the built-in default must come
        // back.
        QTest::newRow("default") << QString() << "https://kwitolan.pl/";
        QTest::newRow("own page") << "https://example.com/kwitolan"
                                  << "https://example.com/kwitolan";
        QTest::newRow("without scheme") << "www.example.com"
                                        << "http://www.example.com";
        // A non-web scheme is not opened; the default page is used instead.
        QTest::newRow("local file refused") << "file:///etc/passwd"
                                            << "https://kwitolan.pl/";
    }
    void makerWebPageIsASetting() {
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        test::TempDataDir data;
        if (!stored.isEmpty())
            app().settings().writeString(QStringLiteral("Pomoc"),
                                         QStringLiteral("StronaProducenta"), stored);
        QCOMPARE(MakerWebPage().toString(), opened);
    }

    // Qt's own dialogs and buttons speak Polish once the translations are loaded.
    void qtTextsArePolish() {
        // When Qt's Polish catalogue is missing, a complete test run fails, while other runs skip
        // the case.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_pl.qm"))) {
            if (test::completeTestRun())
                QFAIL("Qt's Polish translations are not installed (scripts/install-deps.sh)");
            QSKIP("Qt's Polish translations are not installed");
        }
        // Loading the translations must report success before any Qt widget text is checked.
        QVERIFY(InstallQtTranslations(*QCoreApplication::instance()));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open |
                                 QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Anuluj"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Zachowaj"));
        QCOMPARE(buttons.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Otwórz"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test case. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
