/*
 * Checks the shared program context that app() returns. It covers how the data folder is chosen
 * from an override or the per-user folder, how a server text splits into host and port, what
 * initialisation creates and reads, and how server settings are written. Tests that need a data
 * folder make a test::TempDataDir, after which app().dataDir() is its path; the adoption test sets
 * the environment itself and calls app().initialise. Server settings are changed in memory through
 * app().server() and reach the file only through writeServerSettings.
 */
#include "core/app_context.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;

class TstAppContext : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A non-blank override is used with a slash added, so "/tmp/x" gives "/tmp/x/". An empty or
    // all-blank one falls back to the per-user base plus the program's folder name, which contains
    // blanks, also ending in a slash.
    void dataFolderChoice_data() {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("expected");
        QTest::newRow("override wins") << "/tmp/x"
                                       << "/tmp/x/";
        QTest::newRow("per-user folder") << ""
                                         << "/home/u/.local/share/Kwitolan Biuro Plus/";
        QTest::newRow("blank override ignored") << "  "
                                                << "/home/u/.local/share/Kwitolan Biuro Plus/";
    }
    void dataFolderChoice() {
        QFETCH(QString, env);
        QFETCH(QString, expected);
        // The per-user base is passed in, so the choice is checked without reading the
        // environment.
        QCOMPARE(chooseDataFolder(env, QStringLiteral("/home/u/.local/share")), expected);
    }

    // Without a colon the whole text is the host and the port is 5432. If the part after the colon
    // is not a number, the colon stays in the host and the port stays 5432. Empty text gives
    // localhost.
    void hostAndPort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("plain") << "serwer"
                               << "serwer" << 5432;
        QTest::newRow("with port") << "10.0.0.5:6543"
                                   << "10.0.0.5" << 6543;
        QTest::newRow("bad port kept in host") << "h:abc"
                                               << "h:abc" << 5432;
        QTest::newRow("empty") << ""
                               << "localhost" << 5432;
    }
    void hostAndPort() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        // p starts at 0, so the 5432 in the rows without a valid port can only come from
        // splitHostAndPort.
        QString h;
        int p = 0;
        splitHostAndPort(text, &h, &p);
        QCOMPARE(h, host);
        QCOMPARE(p, port);
    }

    // A fresh data folder is expected to get the templates folder wydruki/rachunki/ and the server
    // defaults: local mode, localhost, login postgres, port 5432, the default database name and
    // company id -1.
    void initialiseCreatesFoldersAndReadsServerDefaults() {
        test::TempDataDir data;
        QCOMPARE(app().dataDir(), data.path());
        QVERIFY(QDir(app().templatesDir()).exists());
        QCOMPARE(app().templatesDir(), data.path() + QStringLiteral("wydruki/rachunki/"));
        const ServerSettings& s = app().server();
        QCOMPARE(s.serverMode, false);
        QCOMPARE(s.host, QStringLiteral("localhost"));
        QCOMPARE(s.login, QStringLiteral("postgres"));
        QCOMPARE(s.port, 5432);
        QCOMPARE(s.database, QStringLiteral("KwitolanBP"));
        QCOMPARE(app().companyId(), -1);
    }

    // Without the override the data goes to the per-user folder, whatever the program's
    // folder: an installed program finds its templates in the shared data folder beside
    // it, and a build's folder hands over the data an older version kept there once.
    void perUserFolderTakesTemplatesAndOlderData() {
        // One temporary root holds everything: home becomes XDG_DATA_HOME, build/src is passed as
        // the program's folder, and a template lies in the shared folder under build/share.
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        const QString build = root.filePath(QStringLiteral("build/src"));
        const QString shared =
            root.filePath(QStringLiteral("build/share/kwitolan/wydruki/rachunki"));
        QVERIFY(QDir().mkpath(build) && QDir().mkpath(shared));
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(build + QStringLiteral("/baza.sqlite"), "old documents");
        write(build + QStringLiteral("/ustawienia.ini"), "[Faktualizuj]\nCBAuto_Aktualizacja=0\n");
        write(shared + QStringLiteral("/wlasny.kwr"), "template");
        // XDG_DATA_HOME is saved so it can be restored at the end, and the data folder override is
        // unset so the running environment cannot choose the folder.
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.toUtf8());
        qunsetenv("KWITOLAN_DATA_DIR");
        app().initialise(build);
        const QString expected = home + QStringLiteral("/Kwitolan Biuro Plus/");
        QCOMPARE(app().dataDir(), expected);
        QVERIFY(QFile::exists(expected + QStringLiteral("wydruki/rachunki/wlasny.kwr")));
        QFile adopted(expected + QStringLiteral("baza.sqlite"));
        QVERIFY(adopted.open(QIODevice::ReadOnly));
        QCOMPARE(adopted.readAll(), QByteArray("old documents"));
        // readBool would return its default true if no settings file had been carried over, so
        // reading false shows the older file's value arrived.
        QVERIFY(!app().settings().readBool(QStringLiteral("Faktualizuj"),
                                           QStringLiteral("CBAuto_Aktualizacja"), true));
        // The older database is copied, not moved: it stays in the program's folder.
        QVERIFY(QFile::exists(build + QStringLiteral("/baza.sqlite")));
        // Data already in the per-user folder is never overwritten.
        write(build + QStringLiteral("/baza.sqlite"), "other documents");
        app().initialise(build);
        // Closing and reopening reads the file from its start as it stands after the second
        // initialise.
        adopted.close();
        QVERIFY(adopted.open(QIODevice::ReadOnly));
        QCOMPARE(adopted.readAll(), QByteArray("old documents"));
        qputenv("XDG_DATA_HOME", savedHome);
    }

    // The password is set only in memory. The written file must hold server mode as 1, host and
    // port joined with a colon, and the database name, but no part of the password.
    void serverSettingsNeverWriteThePassword() {
        test::TempDataDir data;
        app().server().serverMode = true;
        app().server().password = QStringLiteral("tajne-hasło");
        app().server().port = 6000;
        app().writeServerSettings();
        QFile file(data.file(QStringLiteral("ustawienia.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(!text.contains(QStringLiteral("tajne")));
        QVERIFY(text.contains(QStringLiteral("MSSQL=1")));
        QVERIFY(text.contains(QStringLiteral("MSSQL_host=localhost:6000")));
        QVERIFY(text.contains(QStringLiteral("MSSQL_Database=KwitolanBP")));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TstAppContext)
#include "tst_app_context.moc"
