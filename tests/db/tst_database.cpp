/*
 * Tests opening the program database: a missing SQLite file is created, and bad files and failed
 * upgrades are reported without changes. It also covers unreachable servers, the
 * missing-server-database handler, database-name quoting, refresh marks, transactions and SQLSTATE
 * codes. Failure paths are checked through a ScriptedPrompter. verifyConnectionMessage expects
 * exactly one "UWAGA" message that begins with the connection-error text and has more after it.
 * Server tests end early through testPgServer when no PostgreSQL test server is reachable.
 */
#include "core/clock.h"
#include "db/open_database.h"
#include "db/schema.h"
#include "db_fixture.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <unistd.h>

using namespace kw;
using namespace kw::test;

namespace {
const QString kConnectionMessage = QStringLiteral("Wystąpił błąd z połączeniem do bazy.\n\n");

QString uniqueName(const QString& prefix) {
    // Appends 12 characters of a UUID, so each call gives a distinct connection or database name.
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // A folder or an unopenable path yields an empty array, so the before/after comparison still
    // works in those cases.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void verifyConnectionMessage(const ScriptedPrompter& prompter) {
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
    QVERIFY2(prompter.last().text.startsWith(kConnectionMessage), qPrintable(prompter.last().text));
    QVERIFY(prompter.last().text.size() > kConnectionMessage.size());
}

} // namespace

// While it lives, a process running as root acts with the rights of the user "nobody"
// (the effective user id only, so it can go back), so file permissions apply to it.
class UnprivilegedScope {
public:
    // Rights are dropped only when wanted and the effective user is root. dropped_ becomes true
    // only if seteuid succeeded, so the destructor restores nothing otherwise.
    explicit UnprivilegedScope(bool wanted) {
        constexpr uid_t kNobody = 65534;
        if (wanted && geteuid() == 0)
            dropped_ = seteuid(kNobody) == 0;
    }
    ~UnprivilegedScope() {
        // If regaining root fails, qFatal stops the process rather than letting later tests run
        // with reduced rights.
        if (dropped_ && seteuid(0) != 0)
            qFatal("could not regain the superuser's rights");
    }
    // Copying is deleted so only one object can restore the user id.
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    bool dropped_ = false;
};

class TstDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileIsCreatedAtTheCurrentVersion() {
        TempDataDir data;
        ScriptedPrompter prompter;
        Database db(uniqueName(QStringLiteral("kw")));
        // The path and server settings come from app(). hasColumn on "kolor" shows the schema was
        // created at the latest version, and an empty prompter shows no message was needed.
        QVERIFY(OpenProgramDatabase(db, {app().databaseFile(), app().server()}));
        QVERIFY(QFile::exists(data.file(QStringLiteral("baza.sqlite"))));
        QVERIFY(db.hasColumn(QStringLiteral("rachunki"), QStringLiteral("kolor")));
        QVERIFY(prompter.shown.isEmpty());
    }

    void badFileIsReportedAndKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("locked by another program") << "locked";
    }
    void badFileIsReportedAndKept() {
        QFETCH(QString, kind);
        TempDataDir data;
        const QString path = data.file(QStringLiteral("baza.sqlite"));
        std::unique_ptr<Database> holder;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("locked")) {
            // A second connection holds an exclusive transaction with a pending write, so the file
            // stays locked while the program tries to open it.
            holder = std::make_unique<Database>(uniqueName(QStringLiteral("holder")));
            openSqliteWithSchema(*holder, path);
            QVERIFY(holder->ExecuteSql(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(holder->ExecuteSql(QStringLiteral("INSERT INTO towary (nazwa) VALUES ('x')")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 100 copies of a plain text line, so the file exists but is not a database.
            file.write(QByteArray("To nie jest baza danych, tylko zwykły tekst.\n").repeated(100));
            file.close();
            if (kind == QLatin1String("unreadable")) {
                // The file is left with owner write only, so no user may read it.
                QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
                // The folder may be passed through by the unprivileged user below.
                QVERIFY(QFile::setPermissions(data.path(),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeOther));
            }
        }
        // Snapshot used to show the failed open left the file's bytes untouched.
        const QByteArray before = contentsOf(path);

        ScriptedPrompter prompter;
        Database db(uniqueName(QStringLiteral("kw")));
        {
            // The superuser reads every file: the unreadable case opens as nobody.
            const UnprivilegedScope unprivileged(kind == QLatin1String("unreadable"));
            // The scope ends before the checks below, so they run with the original rights.
            QVERIFY(!OpenProgramDatabase(db, {app().databaseFile(), app().server()}));
        }
        QVERIFY(!db.isOpen());
        verifyConnectionMessage(prompter);
        QCOMPARE(contentsOf(path), before);
        if (holder)
            QVERIFY(holder->ExecuteSql(QStringLiteral("ROLLBACK")));
        // Restores owner read and write for every kind after the checks.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void failedUpgradeIsReportedAndClosesTheConnection() {
        TempDataDir data;
        {
            // Builds a version-3 schema and marks firmy with version 3. The trigger aborts any
            // UPDATE on rachunki with "odmowa", so an upgrade that updates the stored row fails.
            // The block closes `old` before the program opens the file.
            Database old(uniqueName(QStringLiteral("old")));
            ConnectionSettings settings;
            settings.sqliteFile = app().databaseFile();
            QVERIFY(old.open(settings));
            for (const QString& table : SchemaTableNames())
                QVERIFY(old.ExecuteSql(CreateTableSql(old.dialect(), table, 3)));
            QVERIFY(old.ExecuteSql(QStringLiteral("INSERT INTO firmy (wer_mdb) VALUES (3)")));
            QVERIFY(old.ExecuteSql(QStringLiteral("INSERT INTO rachunki (wartosc) VALUES (1)")));
            QVERIFY(old.ExecuteSql(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE UPDATE ON rachunki BEGIN SELECT RAISE(ABORT, "
                "'odmowa'); END")));
        }
        ScriptedPrompter prompter;
        Database db(uniqueName(QStringLiteral("kw")));
        QVERIFY(!OpenProgramDatabase(db, {app().databaseFile(), app().server()}));
        verifyConnectionMessage(prompter);
        // The server's or driver's refusal text must reach the message details.
        QVERIFY(prompter.last().details.contains(QStringLiteral("odmowa")));
    }

    void unreachableServerIsReported_data() {
        QTest::addColumn<bool>("wrongLogin");
        QTest::newRow("server down") << false;
        QTest::newRow("login refused") << true;
    }
    void unreachableServerIsReported() {
        QFETCH(bool, wrongLogin);
        if (!testPgServer())
            KW_PG_UNAVAILABLE();
        PgTestDatabase pg;
        ConnectionSettings settings = pg.settings();
        // A wrong login or an unused port must both be reported as connection errors, not treated
        // as a missing database.
        if (wrongLogin) {
            settings.server.login = QStringLiteral("nikt_taki");
        } else {
            // A port nobody listens on.
            settings.server.port = 1;
        }
        ScriptedPrompter prompter;
        bool wizardShown = false;
        Database db(uniqueName(QStringLiteral("kw")));
        // The handler must stay unused, since neither failure means the database is missing.
        db.setMissingDatabaseHandler([&] { wizardShown = true; });
        QVERIFY(!db.Connect(settings, true));
        QVERIFY(!db.isOpen());
        QVERIFY(!wizardShown);
        verifyConnectionMessage(prompter);
        // After a failed Connect, ExecuteSql returns false and OpenQuery throws.
        QVERIFY(!db.ExecuteSql(QStringLiteral("SELECT 1")));
        QVERIFY_THROWS_EXCEPTION(DbError, db.OpenQuery(QStringLiteral("SELECT 1")));
    }

    void missingServerDatabaseOpensTheWizardWhichCreatesIt() {
        if (!testPgServer())
            KW_PG_UNAVAILABLE();
        // Upper case and a hyphen: the name must reach the server exactly as written.
        const QString name = uniqueName(QStringLiteral("Kw-Nowa_"));
        const ConnectionSettings settings = testServerSettings(name);
        ScriptedPrompter prompter;
        Database db(uniqueName(QStringLiteral("kw")));
        // Connect calls this handler when the named database is missing. Here it first checks that
        // a plain open still fails, then runs CreateServerSchema so the database exists.
        db.setMissingDatabaseHandler([&] {
            QVERIFY(!db.open(settings));
            CreateServerSchema(db);
        });
        const bool connected = db.Connect(settings, true);
        // Set up right after Connect, so the database is closed and dropped even when a later
        // check fails.
        const auto dropLater = qScopeGuard([&] {
            db.close();
            dropPgDatabase(name);
        });
        QVERIFY(connected);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QVERIFY2(prompter.last().text.startsWith(QStringLiteral("Nie odnaleziono bazy: ") + name +
                                                 QStringLiteral("\nNależy poprawnie skonfigurować "
                                                                "połączenie.\n\n")),
                 qPrintable(prompter.last().text));
        QVERIFY(db.hasTable(QStringLiteral("rachunki_pozycje_tmp")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_database()")).toString(), name);
        // The created schema holds three refresh-mark rows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM odswiezanie_tabel")).toInt(), 3);
    }

    void serverDatabaseWithCompanyTableIsLeftAlone() {
        if (!testPgServer())
            KW_PG_UNAVAILABLE();
        PgTestDatabase pg;
        Database db(uniqueName(QStringLiteral("kw")));
        QVERIFY(db.open(pg.settings()));
        // A firmy table created at version 0 marks the database as existing. CreateServerSchema
        // then adds neither slowniki nor the ustawienia_print column.
        QVERIFY(db.ExecuteSql(CreateTableSql(db.dialect(), QStringLiteral("firmy"), 0)));
        CreateServerSchema(db);
        QVERIFY(!db.hasTable(QStringLiteral("slowniki")));
        QVERIFY(!db.hasColumn(QStringLiteral("firmy"), QStringLiteral("ustawienia_print")));
    }

    void databaseNamesAreQuoted_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        // The name is wrapped in double quotes with inner quotes doubled. Example: `x"; DROP…`
        // becomes `"x""; DROP…"`, one identifier. An empty expected value marks a name that must
        // throw: empty, blank, containing a line break, or 64 characters long.
        QTest::newRow("plain") << "KwitolanBP"
                               << "\"KwitolanBP\"";
        QTest::newRow("statement inside") << "x\"; DROP DATABASE postgres; --"
                                          << "\"x\"\"; DROP DATABASE postgres; --\"";
        QTest::newRow("Polish letters") << "Bąkowski"
                                        << "\"Bąkowski\"";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("line break") << "a\nb"
                                    << "";
        QTest::newRow("too long") << QString(64, QLatin1Char('a')) << "";
    }
    void databaseNamesAreQuoted() {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        if (quoted.isEmpty())
            QVERIFY_THROWS_EXCEPTION(DbError, QuotedDatabaseName(name));
        else
            QCOMPARE(QuotedDatabaseName(name), quoted);
    }

    void refreshMarks_data() { addBackendRows(); }
    void refreshMarks() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);
        const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
        FixedClock fixed(now);
        setClock(&fixed);
        // The guard clears the global clock even when a check fails, since `fixed` dies at the end
        // of the slot.
        const auto restoreClock = qScopeGuard([] { setClock(nullptr); });

        const QDateTime long_ago(QDate(2001, 2, 3), QTime(4, 5, 6));
        db.ExecuteSql(QStringLiteral("UPDATE odswiezanie_tabel SET data=?"),
                      {db.dialect().dateTimeValue(long_ago)});
        // Every mark is first set to long_ago, so only the touched table can differ afterwards.
        db.TouchRefreshMark(QStringLiteral("towary"));
        if (db.serverMode()) {
            QCOMPARE(db.ReadRefreshMark(QStringLiteral("klienci")), long_ago);
            QVERIFY(db.ReadRefreshMark(QStringLiteral("towary")) > long_ago);
            // On a server the touched mark is newer than long_ago but differs from the fixed
            // program clock, while the untouched klienci keeps long_ago.
            QVERIFY(db.ReadRefreshMark(QStringLiteral("towary")) != now);
        } else {
            // One workstation: nothing is stored and every reading is "now".
            QVERIFY(db.OpenQuery(QStringLiteral("SELECT ID FROM odswiezanie_tabel")).next() ==
                    false);
            QCOMPARE(db.ReadRefreshMark(QStringLiteral("towary")), now);
        }
        // An unknown table reads as the clock's now in both modes.
        QCOMPARE(db.ReadRefreshMark(QStringLiteral("nieznana")), now);
    }

    void transactionIsAllOrNothing_data() { addBackendRows(); }
    void transactionIsAllOrNothing() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);
        {
            // Destroyed without commit, so "A" is rolled back.
            Database::Transaction transaction(db);
            db.insert(QStringLiteral("INSERT INTO klienci (nazwa) VALUES (?)"),
                      {QStringLiteral("A")});
        }
        {
            Database::Transaction transaction(db);
            const qint64 first = db.insert(QStringLiteral("INSERT INTO klienci (nazwa) VALUES (?)"),
                                           {QStringLiteral("B")});
            const qint64 second = db.insert(
                QStringLiteral("INSERT INTO klienci (nazwa) VALUES (?)"), {QStringLiteral("C")});
            // Inserted ids increase within one transaction; after commit only "B" and "C" remain.
            QVERIFY(second > first);
            transaction.commit();
        }
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT nazwa FROM klienci ORDER BY ID")),
                 (QList<QVariantList>{{QStringLiteral("B")}, {QStringLiteral("C")}}));
    }

    // An inner transaction would let its commit write half of the outer one (PostgreSQL
    // only warns about a second BEGIN): it is refused and the outer write stays whole.
    void nestedTransactionIsRefused_data() { addBackendRows(); }
    void nestedTransactionIsRefused() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);
        const QString insert = QStringLiteral("INSERT INTO klienci (nazwa) VALUES (?)");
        {
            Database::Transaction outer(db);
            db.insert(insert, {QStringLiteral("A")});
            // The inner transaction throws DbError. The outer one never commits, so both "A" and
            // "B" are rolled back.
            QVERIFY_THROWS_EXCEPTION(DbError, Database::Transaction inner(db));
            db.insert(insert, {QStringLiteral("B")});
        }
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT nazwa FROM klienci")), QList<QVariantList>{});
        {
            // A new transaction afterwards works and commits, so the refused inner one left no
            // state behind.
            Database::Transaction next(db);
            db.insert(insert, {QStringLiteral("C")});
            next.commit();
        }
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT nazwa FROM klienci")),
                 (QList<QVariantList>{{QStringLiteral("C")}}));
    }

    // The server's SQLSTATE reaches the error, so a save can tell a transaction the server
    // gave up for a concurrent one (and run it again) from any other failure.
    void serverErrorCodeReachesTheError_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("concurrency");
        QTest::newRow("serialization failure") << QStringLiteral("40001") << true;
        QTest::newRow("deadlock") << QStringLiteral("40P01") << true;
        QTest::newRow("unique violation") << QStringLiteral("23505") << false;
    }
    void serverErrorCodeReachesTheError() {
        KW_REQUIRE_PG();
        QFETCH(QString, state);
        QFETCH(bool, concurrency);
        EmptyDatabase empty;
        if (!empty.open(Backend::Postgres))
            KW_PG_UNAVAILABLE();
        try {
            // The DO block raises an error with the row's SQLSTATE. QFAIL is reached only if
            // nothing throws.
            empty.db().OpenQuery(
                QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'x' USING ERRCODE = '%1'; END $$")
                    .arg(state));
            QFAIL("the statement raised no error");
        } catch (const DbError& error) {
            QCOMPARE(error.code(), state);
            // Only 40001 and 40P01 count as concurrency failures; 23505 does not.
            QCOMPARE(error.isConcurrencyFailure(), concurrency);
        }
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
