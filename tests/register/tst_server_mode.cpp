/*
 * Qt Test suite for PostgreSQL server mode, run against the test server from the shared test
 * support. It covers the connection wizard creating and opening a database, refused connections
 * that leave the settings file unchanged, password storage only with consent, and TLS settings. It
 * also covers the wizard window, year filtering of the register across time zones, and the
 * register window losing and regaining its server. ServerAdmin works through the server's
 * maintenance database to create roles and block or end sessions. serverFields and filesHolding
 * build wizard input and search the data folder for leaked password text. Database names get a
 * random suffix so runs on the same server do not collide.
 */
#include "core/app_context.h"
#include "db/password_store.h"
#include "db/schema.h"
#include "db/server_tls.h"
#include "register/connection_wizard.h"
#include "register/document_register.h"
#include "register/register_model.h"
#include "register/tfkreatorpolaczenia.h"
#include "register/tfrachunek.h"
#include "register_fixture.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <ctime>

using namespace kw;
using namespace kw::test;

namespace {

// A connection to the test server's maintenance database, for what a test does to
// the server itself (roles, refusing connections).
class ServerAdmin {
public:
    // The UUID suffix gives each instance a connection name distinct from the other Database
    // objects in the tests. It opens the `postgres` maintenance database, and throwing DbError
    // aborts the test when the server cannot be reached.
    ServerAdmin()
        : db_(QStringLiteral("admin_") + QUuid::createUuid().toString(QUuid::Id128)) {
        ConnectionSettings settings = testServerSettings(QStringLiteral("postgres"));
        if (!db_.open(settings))
            throw DbError(db_.lastError());
    }
    // QFAIL records the failure and returns from exec itself, so the calling test goes on to its
    // next statement.
    void exec(const QString& sql) {
        if (!db_.ExecuteSql(sql))
            QFAIL(qPrintable(db_.lastError()));
    }

private:
    Database db_;
};

// Host and port go into one `host:port` field, as the wizard window shows them. The password mixes
// ':', '#' and a non-ASCII letter, and tests search files for its `Sekretne` prefix.
WizardFields serverFields(const QString& database) {
    const PgServer server = *testPgServer();
    WizardFields fields;
    fields.serverMode = true;
    fields.host = server.host + QLatin1Char(':') + QString::number(server.port);
    fields.login = server.user;
    fields.password = QStringLiteral("Sekretne:Hasło#42");
    fields.database = database;
    return fields;
}

// An unreadable or missing file yields an empty array rather than an error, so byte comparisons
// still work.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder` that holds `text`.
QStringList filesHolding(const QString& folder, const QString& text) {
    QStringList found;
    // Hidden files are included so dot files in the data folder are searched too; the text is
    // matched as UTF-8 bytes.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (fileBytes(path).contains(text.toUtf8()))
            found << path;
    }
    return found;
}

void saveShot(QWidget& window, const QString& name) {
    // Screenshots are only taken when KW_SCREENSHOT_DIR is set; otherwise nothing happens.
    const QString folder = qEnvironmentVariable("KW_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name));
}

// Sets the workstation's time zone for this process.
void useTimeZone(const QByteArray& zone) {
    // tzset makes the C library reread TZ, so later local-time conversions in this process use the
    // new zone; the time-zone test checks the offset before relying on it.
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TstServerMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function. PGPASSFILE points libpq at a file in the suite's temporary
    // folder, so the user's own password file is never read.
    void init() {
        KW_REQUIRE_PG();
        qputenv("PGPASSFILE", passDir_.filePath(QStringLiteral("pgpass")).toUtf8());
    }

    void wizardCreatesTheDatabaseAndConnects_data() {
        QTest::addColumn<QString>("name");
        // `%1` is replaced by eight hex digits, for example `kwwiz_1a2b3c4d`. The second row puts
        // quotes, spaces, a semicolon and DROP into the name, and the test expects
        // current_database() to return it unchanged.
        QTest::newRow("plain name") << QStringLiteral("kwwiz_%1");
        QTest::newRow("quotes and spaces") << QStringLiteral("Biuro \"Kwit\" 'x'; DROP %1");
    }
    void wizardCreatesTheDatabaseAndConnects() {
        QFETCH(QString, name);
        name = name.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        TempDataDir dir;
        ScriptedPrompter prompter;
        Database db(QStringLiteral("wizard"));
        int reloads = 0;
        // The callback counts reloads, so the test can check that a first connection reloads once
        // and a repeat does not.
        ConnectionWizard wizard(app(), db, [&] { ++reloads; });
        WizardFields fields = serverFields(name);

        QVERIFY(wizard.connectToServer(fields, false));
        QVERIFY(db.isOpen());
        QVERIFY(db.serverMode());
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_database()")).toString(), name);
        QVERIFY(db.hasTable(QStringLiteral("firmy")));
        // The new database holds three rows in odswiezanie_tabel; the same count after the second
        // connection shows nothing was added.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM odswiezanie_tabel")).toInt(), 3);
        QCOMPARE(prompter.last().text, ConnectionWizard::successMessage());
        QCOMPARE(reloads, 1);
        QCOMPARE(app().companyId(), -1);
        const IniFile ini(app().settings().path());
        QVERIFY(ini.readBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), false));
        QCOMPARE(ini.readString(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_Database")), name);
        QCOMPARE(app().server().password, fields.password);
        // The password stays in memory only: no file under the data folder contains it.
        // rememberPassword was not set, so no password store file may exist.
        QVERIFY(filesHolding(dir.path(), fields.password).isEmpty());
        QVERIFY(!QFile::exists(PasswordStore::path()));

        // Connecting again to the now complete database changes nothing in it.
        QVERIFY(wizard.connectToServer(fields, true));
        QCOMPARE(reloads, 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM odswiezanie_tabel")).toInt(), 3);
        db.Disconnect();
        // PostgreSQL refuses to drop a database that still has sessions, hence the disconnect
        // first.
        dropPgDatabase(name);
    }

    void refusedConnectionLeavesTheSettingsFileAndGoesBackToTheFile_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("wrong host") << QStringLiteral("host");
        QTest::newRow("login refused") << QStringLiteral("login");
        QTest::newRow("no right to create databases") << QStringLiteral("createdb");
    }
    // Each row breaks the connection differently. Port 1 on loopback refuses the TCP connection,
    // an unknown user is refused at login, and a LOGIN NOCREATEDB role logs in but cannot create
    // the missing `kwwiz_brak_` database.
    void refusedConnectionLeavesTheSettingsFileAndGoesBackToTheFile() {
        QFETCH(QString, problem);
        TempDataDir dir;
        ScriptedPrompter prompter;
        ServerAdmin admin;
        const QString role =
            QStringLiteral("kw_bez_prawa_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        Database db(QStringLiteral("wizard"));
        // A reload after a failed connection fails the test.
        ConnectionWizard wizard(app(), db, [] { QFAIL("no reload after a failure"); });
        // Writing a value first gives the settings file content, so the byte snapshot can show
        // that a failed connection rewrote nothing.
        app().settings().writeInteger(QStringLiteral("Frachunek"),
                                      QStringLiteral("VDDataSelect1_index"), 3);
        const QByteArray settingsBefore = fileBytes(app().settings().path());
        WizardFields fields = serverFields(QStringLiteral("kwwiz_brak_") +
                                           QUuid::createUuid().toString(QUuid::Id128).left(8));
        if (problem == QLatin1String("host"))
            fields.host = QStringLiteral("127.0.0.1:1");
        else if (problem == QLatin1String("login"))
            fields.login = QStringLiteral("nie_ma_takiego_uzytkownika");
        else {
            admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB").arg(role));
            fields.login = role;
        }
        // Consent is given so the test shows that even then a failure stores no password.
        fields.rememberPassword = true;

        QVERIFY(!wizard.connectToServer(fields, false));
        QCOMPARE(fileBytes(app().settings().path()), settingsBefore);
        QVERIFY(!QFile::exists(PasswordStore::path()));
        // The Database stays open, but not in server mode, and the application's server settings
        // are not switched to server mode either.
        QVERIFY(db.isOpen());
        QVERIFY(!db.serverMode());
        QVERIFY(!app().server().serverMode);
        QVERIFY(!prompter.shown.isEmpty());
        QCOMPARE(prompter.shown.first().caption, QStringLiteral("UWAGA"));
        // Only the host and login failures are checked for the connection error text; the missing
        // create right is only checked for its caption.
        if (problem != QLatin1String("createdb"))
            QVERIFY(prompter.shown.first().text.startsWith(
                QStringLiteral("Wystąpił błąd z połączeniem do bazy.")));
        db.Disconnect();
        if (problem == QLatin1String("createdb"))
            admin.exec(QStringLiteral("DROP ROLE %1").arg(role));
    }

    void passwordIsRememberedOnlyWithConsent() {
        const QString name =
            QStringLiteral("kwwiz_haslo_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        TempDataDir dir;
        ScriptedPrompter prompter;
        Database db(QStringLiteral("wizard"));
        ConnectionWizard wizard(app(), db, [] {});
        WizardFields fields = serverFields(name);
        fields.rememberPassword = true;
        QVERIFY(wizard.connectToServer(fields, false));
        // The settings derived from the fields are the key PasswordStore looks the password up by.
        const ServerSettings server = ConnectionWizard::serverSettings(fields);
        QVERIFY(PasswordStore::remembers(server));
        QVERIFY(ConnectionWizard::currentFields(app().server()).rememberPassword);
        QVERIFY(filesHolding(dir.path(), QStringLiteral("Sekretne")).isEmpty());

        fields.rememberPassword = false;
        // Saving with consent withdrawn drops the stored password, and still no data file holds
        // its text.
        wizard.save(fields);
        QVERIFY(!PasswordStore::remembers(server));
        QVERIFY(filesHolding(dir.path(), QStringLiteral("Sekretne")).isEmpty());
        db.Disconnect();
        dropPgDatabase(name);
    }

    // The wizard's SSL mode and CA file: checked before connecting, stored in the settings
    // file, used for the connection; a certificate the CA did not sign is refused.
    void encryptionSettingsAreCheckedStoredAndUsed() {
        const QString ca = qEnvironmentVariable("KW_TEST_PG_SSL_CA");
        if (ca.isEmpty()) {
            // On a complete test run, missing certificates are a failure rather than a skip.
            if (completeTestRun())
                QFAIL("the test server was started without its TLS certificates");
            QSKIP("the test server has no TLS certificates");
        }
        const QString name =
            QStringLiteral("kwwiz_tls_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        TempDataDir dir;
        ScriptedPrompter prompter;
        Database db(QStringLiteral("wizard"));
        ConnectionWizard wizard(app(), db, [] {});
        WizardFields fields = serverFields(name);
        fields.sslMode = kSslVerifyFull;

        // verify-full without a CA file: said before anything is tried or stored.
        const QByteArray settingsBefore = fileBytes(app().settings().path());
        // verify-full with no CA file is refused both by connect and by save, with the
        // TlsSettingsProblem text, and the settings file keeps its bytes.
        QVERIFY(!wizard.connectToServer(fields, true));
        QCOMPARE(prompter.last().text,
                 TlsSettingsProblem(ConnectionWizard::serverSettings(fields)));
        QVERIFY(!wizard.save(fields));
        QCOMPARE(fileBytes(app().settings().path()), settingsBefore);

        // A CA that did not sign the server's certificate: refused, back on the file.
        fields.sslRootCert = qEnvironmentVariable("KW_TEST_PG_SSL_WRONG_CA");
        // Clearing lets first() be the message from this attempt alone.
        prompter.clear();
        QVERIFY(!wizard.connectToServer(fields, true));
        QVERIFY(!db.serverMode());
        QVERIFY2(prompter.shown.first().text.contains(
                     QStringLiteral("Połączenie z serwerem PostgreSQL zostało odrzucone: "
                                    "certyfikat serwera nie jest podpisany")),
                 qPrintable(prompter.shown.first().text));

        fields.sslRootCert = ca;
        QVERIFY(wizard.connectToServer(fields, true));
        // pg_stat_ssl for the session's own backend confirms the connection really is encrypted.
        QVERIFY(db.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = "
                                         "pg_backend_pid()"))
                    .toBool());
        const IniFile ini(app().settings().path());
        QCOMPARE(ini.readString(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_sslmode")),
                 kSslVerifyFull);
        QCOMPARE(ini.readString(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_sslrootcert")), ca);
        // Resetting the in-memory settings and reading them back proves the SSL mode and CA path
        // came from the file.
        app().server() = ServerSettings();
        app().readServerSettings();
        QCOMPARE(app().server().sslMode, kSslVerifyFull);
        QCOMPARE(app().server().sslRootCert, ca);

        // The window shows them; the CA file is asked for only while it is needed.
        TFkreatorPolaczenia window(db, [] {});
        window.showFields(ConnectionWizard::currentFields(app().server()));
        QCOMPARE(window.sslModeBox()->currentData().toString(), kSslVerifyFull);
        QCOMPARE(window.caFileEdit()->text(), QDir::toNativeSeparators(ca));
        QVERIFY(window.caFileEdit()->isEnabled());
        // chooseCaFile takes its path from the prompter's queue instead of a file dialog.
        prompter.paths.enqueue(dir.file(QStringLiteral("inny-ca.crt")));
        window.chooseCaFile();
        QCOMPARE(window.fields().sslRootCert, dir.file(QStringLiteral("inny-ca.crt")));
        // Switching to prefer disables both the CA field and its button, and fields() reports the
        // new mode.
        window.sslModeBox()->setCurrentIndex(window.sslModeBox()->findData(kSslPrefer));
        QVERIFY(!window.caFileEdit()->isEnabled());
        QVERIFY(!window.caFileButton()->isEnabled());
        QCOMPARE(window.fields().sslMode, kSslPrefer);
        window.reject();
        db.Disconnect();
        dropPgDatabase(name);
    }

    void wizardWindowShowsTheCurrentSettings() {
        TempDataDir dir;
        ScriptedPrompter prompter;
        Database db(QStringLiteral("wizard"));
        // The settings are set in memory only, without a database name; the window shows
        // `KwitolanBP` for it.
        app().server().serverMode = true;
        app().server().host = QStringLiteral("serwer");
        app().server().port = 5433;
        app().server().password = QStringLiteral("abc");
        TFkreatorPolaczenia window(db, [] {});
        window.showFields(ConnectionWizard::currentFields(app().server()));
        window.show();
        QVERIFY(window.serverModeBox()->isChecked());
        QCOMPARE(window.hostEdit()->text(), QStringLiteral("serwer:5433"));
        QCOMPARE(window.passwordEdit()->text(), QStringLiteral("abc"));
        QCOMPARE(window.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(window.databaseEdit()->text(), QStringLiteral("KwitolanBP"));
        saveShot(window, QStringLiteral("tfkreatorpolaczenia.png"));
        window.reject();
        // Rejecting the window must not write the MSSQL key to the settings file.
        QVERIFY(!IniFile(app().settings().path())
                     .hasKey(QStringLiteral("MSSQL"), QStringLiteral("MSSQL")));
    }

    void yearRegisterKeepsBothEndsInEveryTimeZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("newYearOffset");
        // Offsets are seconds from UTC at local midnight on 2026-01-01. Warsaw is +1 h = 3600, New
        // York −5 h = −18000 and Tokyo +9 h = 32400.
        QTest::newRow("Warsaw") << QByteArray("Europe/Warsaw") << 3600;
        QTest::newRow("New York") << QByteArray("America/New_York") << -18000;
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << 32400;
    }
    void yearRegisterKeepsBothEndsInEveryTimeZone() {
        QFETCH(QByteArray, zone);
        QFETCH(int, newYearOffset);
        const QByteArray savedZone = qgetenv("TZ");
        useTimeZone(zone);
        QCOMPARE(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).offsetFromUtc(), newYearOffset);
        {
            TempDataDir dir;
            PgTestDatabase pg;
            Database db(QStringLiteral("zones"));
            openPgWithSchema(db, pg);
            // The server session is held on UTC, while the process runs in the row's zone.
            QVERIFY(db.ExecuteSql(QStringLiteral("SET TIME ZONE 'UTC'")));
            // Documents stored by a workstation on UTC time (plain dates) and by this one.
            const char* const stored[] = {"2025-12-31", "2026-01-01", "2026-12-31", "2027-01-01"};
            int nr = 0;
            for (const char* day : stored) {
                const QDate date = QDate::fromString(QString::fromLatin1(day), Qt::ISODate);
                insertDocument(db, {.nr = ++nr, .issued = date, .client = "ten"});
                QVERIFY(db.ExecuteSql(
                    QStringLiteral("INSERT INTO rachunki (Rej, Nr, klient_nazwa, "
                                   "data_wystawienia, wartosc) VALUES ('RA', ?, 'inny', ?, 1)"),
                    {++nr, QString::fromLatin1(day)}));
            }
            RegisterQuery query;
            query.firstDay = QDate(2026, 1, 1);
            query.lastDay = QDate(2026, 12, 31);
            query.sortColumn = ColIssueDate;
            QStringList days;
            for (const RegisterRow& row : DocumentRegister::load(db, query))
                days << row.issueDate;
            QCOMPARE(days, (QStringList{"2026-01-01", "2026-01-01", "2026-12-31", "2026-12-31"}));
        }
        // The previous TZ value is put back so later tests run in the zone they started with.
        useTimeZone(savedZone);
    }

    void lostConnectionIsToldOnceAndTheRegisterReloadsWhenTheServerIsBack() {
        TempDataDir dir;
        ScriptedPrompter prompter;
        PgTestDatabase pg;
        openPgWithSchema(db(), pg);
        ServerAdmin admin;
        Database other(QStringLiteral("other_workstation"));
        // A second session stands for another workstation that stores documents while the window
        // is cut off.
        QVERIFY(other.Connect(pg.settings(), false));
        insertDocument(db(), {.issued = QDate::currentDate(), .client = "Pierwszy"});
        auto window = std::make_unique<TFrachunek>();
        window->show();
        window->afterDatabaseOpened();
        QCOMPARE(window->registerModel()->rowCount(), 1);

        // The server goes away: every session is dropped and no new one is let in.
        admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(pg.name()));
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname='%1'")
                       .arg(pg.name()));
        prompter.clear();
        // The first poll after the loss shows one warning. Later polls add none, the refresh timer
        // keeps running and the model keeps its one row.
        window->pollRefreshMark();
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter.last().text, ConnectionWatch::lostMessage());
        window->pollRefreshMark();
        window->pollRefreshMark();
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(window->refreshTimer()->isActive());
        QCOMPARE(window->registerModel()->rowCount(), 1);

        // Back again; meanwhile another workstation stored a document.
        admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(pg.name()));
        QVERIFY(other.reconnect());
        insertDocument(other, {.nr = 2, .issued = QDate::currentDate(), .client = "Drugi"});
        // Once connections are allowed again, a poll reconnects silently and reloads, picking up
        // the other workstation's document.
        window->pollRefreshMark();
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(window->registerModel()->rowCount(), 2);
        QVERIFY(db().ping());
        QVERIFY(window->refreshTimer()->isActive());

        // A restart that is over before the next poll reloads without a message.
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname='%1' AND pid<>pg_backend_pid()")
                       .arg(pg.name()));
        QVERIFY(other.reconnect());
        insertDocument(other, {.nr = 3, .issued = QDate::currentDate(), .client = "Trzeci"});
        window->pollRefreshMark();
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(window->registerModel()->rowCount(), 3);
        // The window is destroyed before its database is disconnected.
        window.reset();
        other.Disconnect();
        db().Disconnect();
    }

private:
    // Lives as long as the test object, so every test function shares the one pgpass location.
    QTemporaryDir passDir_;
};

// Q_OBJECT in this source file needs the moc output included below.
QTEST_MAIN(TstServerMode)
#include "tst_server_mode.moc"
