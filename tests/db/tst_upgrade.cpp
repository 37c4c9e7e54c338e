/*
 * Tests UpgradeSchema, which lifts a database built with an older table layout to
 * kCurrentSchemaVersion, on SQLite and PostgreSQL. buildOldDatabase creates every schema table as
 * it stood at a given layout, a company row in firmy holding the stored version, and the document
 * registers in slowniki that the steps up to that layout made. Each test then plants data,
 * upgrades, and checks columns, moved or filled values and the recorded version. The same
 * executable also serves as a workstation: when KW_UPGRADE_DATABASE names a database, main runs
 * upgradeAsWorkstation instead of the tests, which lets the concurrency test start two copies of
 * itself.
 */
#include "core/app_context.h"
#include "db/open_database.h"
#include "db/schema.h"
#include "db_fixture.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace kw;
using namespace kw::test;

namespace {

using Row = QList<QPair<QString, QVariant>>;

// Turns a failed statement into a test failure quoting the driver's error and the SQL. QFAIL
// returns only from this helper, so the calling test goes on after it.
void exec(Database& db, const QString& sql, const QVariantList& params = {}) {
    if (!db.ExecuteSql(sql, params))
        QFAIL(qPrintable(db.lastError() + QStringLiteral(" in ") + sql));
}

// Builds a parameterised INSERT from name/value pairs. Each column name is quoted through the
// current dialect, and the values are bound to the ? marks in the same order.
void insertRow(Database& db, const QString& table, const Row& row) {
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto& [name, value] : row) {
        names << db.dialect().quoteName(name);
        marks << QStringLiteral("?");
        values << value;
    }
    exec(db,
         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
}

// The tables as an older program version left them, each with only the columns it had
// at `layout`, and a company row that says `storedVersion`.
void buildOldDatabase(Database& db, int layout, int storedVersion) {
    // Passing the layout to CreateTableSql gives each table only the columns it had at that step.
    for (const QString& table : SchemaTableNames())
        exec(db, CreateTableSql(db.dialect(), table, layout));
    insertRow(db, QStringLiteral("firmy"),
              {{QStringLiteral("nazwa"), QStringLiteral("Firma")},
               {QStringLiteral("wer_mdb"), storedVersion}});
    // The registers the steps up to `layout` have added.
    const struct {
        const char* nazwa;
        const char* typDok;
        int step;
    } registers[] = {{"RA", "RA", 0},
                     {"RK", "KOR", 10},
                     {"PRO", "RAPRO", 11},
                     {"DS", "DS", 13},
                     {"PAR", "PAR", 15}};
    for (const auto& entry : registers) {
        if (entry.step > layout)
            continue;
        Row row{{QStringLiteral("typ"), QStringLiteral("RejDok")},
                {QStringLiteral("nazwa"), QString::fromLatin1(entry.nazwa)}};
        // Below layout 10 the register rows carry no TypDok, leaving it to the upgrade; the main
        // test later expects TypDok "RA" on the RA register.
        if (layout >= 10)
            row << qMakePair(QStringLiteral("TypDok"), QVariant(QString::fromLatin1(entry.typDok)));
        insertRow(db, QStringLiteral("slowniki"), row);
    }
}

// A null value typed as double, used where a data row needs NULL in a numeric column.
QVariant nullValue() {
    return QVariant(QMetaType(QMetaType::Double));
}

// Lower-casing and sorting make two column lists equal regardless of the case each back-end
// reports and of column order.
QStringList lowerColumns(Database& db, const QString& table) {
    QStringList names = db.columns(table);
    for (QString& name : names)
        name = name.toLower();
    names.sort();
    return names;
}

QVariant valueOf(Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params);
}

int registerCount(Database& db, const QString& nazwa) {
    return valueOf(db,
                   QStringLiteral("SELECT count(*) FROM slowniki WHERE typ='RejDok' AND nazwa=?"),
                   {nazwa})
        .toInt();
}

// Adds one data row per back-end, tagged "sqlite …" or "postgres …", whose first column is the
// Backend value as an int. fill appends the remaining columns in the order the _data function
// declared them.
void addRowsForBothBackends(const QString& name, const std::function<void(QTestData&)>& fill) {
    for (const auto& [tag, backend] : {qMakePair(QStringLiteral("sqlite"), Backend::Sqlite),
                                       qMakePair(QStringLiteral("postgres"), Backend::Postgres)}) {
        QTestData& row = QTest::newRow(qPrintable(tag + QLatin1Char(' ') + name));
        row << int(backend);
        fill(row);
    }
}

} // namespace

class TstUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldDatabaseReachesTheCurrentLayout_data() {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("version");
        // Each version is used both as the layout and as the stored version, so the upgrade starts
        // right after that step.
        for (int version : {0, 11, 19})
            addRowsForBothBackends(QStringLiteral("version %1").arg(version),
                                   [version](QTestData& row) { row << version; });
    }
    void oldDatabaseReachesTheCurrentLayout() {
        QFETCH(int, version);
        EmptyDatabase old;
        EmptyDatabase fresh;
        if (!old.open(currentBackend()) || !fresh.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = old.db();
        buildOldDatabase(db, version, version);
        // The bank name and number are padded with blanks. Versions below 3 move them into
        // slowniki; the others must leave them untouched, blanks included.
        exec(db, QStringLiteral("UPDATE firmy SET KonBan_nazwa=' Bank ', KonBan_nr=' 12 3456 '"));
        Row bill{{QStringLiteral("Rej"), QStringLiteral("RA")},
                 {QStringLiteral("dni"), 14},
                 {QStringLiteral("wartosc"), 100.0}};
        // TypDok is set only on layouts that have the column (10 and up), and likewise
        // cena_przedrabatem from 12.
        if (version >= 10)
            bill << qMakePair(QStringLiteral("TypDok"), QVariant(QStringLiteral("RA")));
        insertRow(db, QStringLiteral("rachunki"), bill);
        Row item{{QStringLiteral("ID_rachunki"), 1},
                 {QStringLiteral("nazwa"), QStringLiteral("Usługa")},
                 {QStringLiteral("cena"), 10.0}};
        if (version >= 12)
            item << qMakePair(QStringLiteral("cena_przedrabatem"), QVariant(12.0));
        insertRow(db, QStringLiteral("rachunki_pozycje"), item);

        UpgradeSchema(db, false);

        QCOMPARE(StoredSchemaVersion(db), kCurrentSchemaVersion);
        // The fresh database gets the current schema directly, and the upgraded one must end with
        // the same columns in every table.
        if (fresh.db().serverMode())
            CreateServerSchema(fresh.db());
        else
            CreateLocalSchema(fresh.db());
        for (const QString& table : SchemaTableNames())
            QCOMPARE(lowerColumns(db, table), lowerColumns(fresh.db(), table));
        for (const char* name : {"RA", "RK", "PRO", "DS", "PAR"})
            QCOMPARE(registerCount(db, QString::fromLatin1(name)), 1);
        QCOMPARE(
            valueOf(db, QStringLiteral("SELECT TypDok FROM slowniki WHERE nazwa='RA'")).toString(),
            QStringLiteral("RA"));
        QCOMPARE(valueOf(db, QStringLiteral("SELECT TypDok FROM rachunki")).toString(),
                 QStringLiteral("RA"));
        // The upgrade must leave the existing bill with Paragon_IDRachunku set to -1.
        QCOMPARE(valueOf(db, QStringLiteral("SELECT Paragon_IDRachunku FROM rachunki")).toInt(),
                 -1);

        // Among versions 0, 11 and 19, only 0 is below 3, so only that row sees the bank moved.
        const bool bankMoved = version < 3;
        QCOMPARE(
            valueOf(db, QStringLiteral("SELECT count(*) FROM slowniki WHERE typ='KonBan'")).toInt(),
            bankMoved ? 1 : 0);
        QCOMPARE(valueOf(db, QStringLiteral("SELECT KonBan_nr FROM firmy")).toString(),
                 bankMoved ? QString() : QStringLiteral(" 12 3456 "));
        // Step 4 fills the amount paid only where it ran; a newer database keeps its NULL.
        const QVariant paid = valueOf(db, QStringLiteral("SELECT wplacono FROM rachunki"));
        // Only version 0 here runs step 4. With dni 14 it writes a non-NULL amount, while 11 and
        // 19 already had the column and keep the NULL the bill was inserted with.
        QCOMPARE(paid.isNull(), version >= 4);
        // Versions 12 and up keep the 12.0 that was given; for 0 and 11 the value is copied from
        // cena, 10.0.
        QCOMPARE(valueOf(db, QStringLiteral("SELECT cena_przedrabatem FROM rachunki_pozycje"))
                     .toDouble(),
                 version >= 12 ? 12.0 : 10.0);

        // Long names fit once the name columns are memos.
        QVERIFY(db.ExecuteSql(QStringLiteral("INSERT INTO towary (nazwa) VALUES (?)"),
                              {QString(1000, QLatin1Char('n'))}));
        QVERIFY(db.ExecuteSql(QStringLiteral("INSERT INTO rachunki_tmp (uwagi) VALUES (?)"),
                              {QString(1000, QLatin1Char('u'))}));

        // A second run changes nothing.
        const QList<QVariantList> dictionary =
            rowsOf(db, QStringLiteral("SELECT * FROM slowniki ORDER BY ID"));
        const QList<QVariantList> bills =
            rowsOf(db, QStringLiteral("SELECT * FROM rachunki ORDER BY ID"));
        UpgradeSchema(db, false);
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT * FROM slowniki ORDER BY ID")), dictionary);
        QCOMPARE(rowsOf(db, QStringLiteral("SELECT * FROM rachunki ORDER BY ID")), bills);

        // Forced, every step runs again, yet the registers stay single.
        UpgradeSchema(db, true);
        for (const char* name : {"RA", "RK", "PRO", "DS", "PAR"})
            QCOMPARE(registerCount(db, QString::fromLatin1(name)), 1);
        QCOMPARE(StoredSchemaVersion(db), kCurrentSchemaVersion);
    }

    void versionIsRecordedOnlyWithACompanyRow_data() { addBackendRows(); }
    // With firmy empty there is nowhere to record the version. The columns are still added
    // (kolor), StoredSchemaVersion stays 0, and a second run, which again starts from 0, must not
    // add a second PAR register.
    void versionIsRecordedOnlyWithACompanyRow() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        buildOldDatabase(db, 0, 0);
        exec(db, QStringLiteral("DELETE FROM firmy"));
        UpgradeSchema(db, false);
        QCOMPARE(StoredSchemaVersion(db), 0);
        QVERIFY(db.hasColumn(QStringLiteral("rachunki"), QStringLiteral("kolor")));
        UpgradeSchema(db, false);
        QCOMPARE(registerCount(db, QStringLiteral("PAR")), 1);

        // Once a company row exists, the next run records the current version.
        insertRow(db, QStringLiteral("firmy"),
                  {{QStringLiteral("nazwa"), QStringLiteral("Firma")}});
        UpgradeSchema(db, false);
        QCOMPARE(StoredSchemaVersion(db), kCurrentSchemaVersion);
    }

    void bankAccountMovesToTheDictionary_data() {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("entryExists");
        QTest::addColumn<bool>("moved");
        auto add = [](const char* name, const QString& number, bool entryExists, bool moved) {
            addRowsForBothBackends(QString::fromLatin1(name),
                                   [=](QTestData& row) { row << number << entryExists << moved; });
        };
        // The move needs six characters after trimming: "  123456  " moves, while "12345" stays
        // even when padded to eleven characters with blanks. An existing KonBan entry blocks the
        // move whatever the number.
        add("six characters after trimming", QStringLiteral("  123456  "), false, true);
        add("five characters", QStringLiteral("12345"), false, false);
        add("five characters among blanks", QStringLiteral("   12345   "), false, false);
        add("an account entry exists", QStringLiteral("11 2222 3333"), true, false);
    }
    void bankAccountMovesToTheDictionary() {
        QFETCH(QString, number);
        QFETCH(bool, entryExists);
        QFETCH(bool, moved);
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        // Layout 3 with stored version 2 leaves step 3, the bank move, pending.
        buildOldDatabase(db, 3, 2);
        exec(db, QStringLiteral("UPDATE firmy SET KonBan_nazwa=?, KonBan_nr=?"),
             {QStringLiteral(" PKO BP "), number});
        if (entryExists)
            insertRow(db, QStringLiteral("slowniki"),
                      {{QStringLiteral("typ"), QStringLiteral("KonBan")},
                       {QStringLiteral("nazwa"), QStringLiteral("Inny")},
                       {QStringLiteral("nrkonta"), QStringLiteral("99 8888")}});

        UpgradeSchema(db, false);

        const QList<QVariantList> accounts = rowsOf(
            db, QStringLiteral("SELECT nazwa,nrkonta,domyslny FROM slowniki WHERE typ='KonBan'"));
        const QList<QVariantList> company =
            rowsOf(db, QStringLiteral("SELECT KonBan_nazwa,KonBan_nr FROM firmy"));
        // A moved account has both its name and number trimmed and domyslny set to -1, and both
        // company fields are emptied. Otherwise firmy keeps both values exactly as written.
        if (moved) {
            QCOMPARE(accounts.size(), 1);
            QCOMPARE(accounts[0][0].toString(), QStringLiteral("PKO BP"));
            QCOMPARE(accounts[0][1].toString(), number.trimmed());
            QCOMPARE(accounts[0][2].toInt(), -1);
            QCOMPARE(company[0][0].toString(), QString());
            QCOMPARE(company[0][1].toString(), QString());
        } else {
            QCOMPARE(accounts.size(), entryExists ? 1 : 0);
            QCOMPARE(company[0][0].toString(), QStringLiteral(" PKO BP "));
            QCOMPARE(company[0][1].toString(), number);
        }
    }

    void amountPaidIsFilledOnce_data() {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QVariant>("dni");
        QTest::addColumn<QVariant>("paid");
        QTest::addColumn<double>("expected");
        auto add = [](const char* name, const QVariant& dni, const QVariant& paid,
                      double expected) {
            addRowsForBothBackends(QString::fromLatin1(name),
                                   [=](QTestData& row) { row << dni << paid << expected; });
        };
        // A NULL int, for a bill with no payment days recorded.
        const QVariant noDays(QMetaType(QMetaType::Int));
        // The rows expect step 4 to fill a NULL amount with 0 when dni is 14, and with the whole
        // 123.45 when dni is 0 or NULL. An amount already there, even 0, is kept.
        add("payment term: unpaid", 14, nullValue(), 0.0);
        add("payable at once: paid", 0, nullValue(), 123.45);
        add("no days: paid", noDays, nullValue(), 123.45);
        add("amount kept", 14, 30.0, 30.0);
        add("zero kept", 0, 0.0, 0.0);
    }
    void amountPaidIsFilledOnce() {
        QFETCH(QVariant, dni);
        QFETCH(QVariant, paid);
        QFETCH(double, expected);
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        // At layout 4 the wplacono column already exists, while stored version 3 leaves step 4 to
        // run over the planted row.
        buildOldDatabase(db, 4, 3);
        insertRow(db, QStringLiteral("rachunki"),
                  {{QStringLiteral("dni"), dni},
                   {QStringLiteral("wartosc"), 123.45},
                   {QStringLiteral("wplacono"), paid}});
        UpgradeSchema(db, false);
        QCOMPARE(valueOf(db, QStringLiteral("SELECT wplacono FROM rachunki")).toDouble(), expected);
    }

    void priceBeforeDiscountIsFilled_data() {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("expected");
        auto add = [](const char* name, const QVariant& before, double discount, double expected) {
            addRowsForBothBackends(QString::fromLatin1(name),
                                   [=](QTestData& row) { row << before << discount << expected; });
        };
        // cena_przedrabatem is expected to become cena (10.0) when it is NULL, zero, negative or
        // as small as 0.004. A positive price of a cent or more is kept, whatever the discount.
        add("missing", nullValue(), 0, 10.0);
        add("zero with a discount", 0.0, 15, 10.0);
        add("rounds to zero", 0.004, 0, 10.0);
        add("negative", -3.0, 0, 10.0);
        add("a price kept", 12.5, 20, 12.5);
        add("a cent kept", 0.01, 0, 0.01);
    }
    void priceBeforeDiscountIsFilled() {
        QFETCH(QVariant, before);
        QFETCH(double, discount);
        QFETCH(double, expected);
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        // Layout 12 with stored version 11 leaves step 12 pending, with the column already present
        // in both tables.
        buildOldDatabase(db, 12, 11);
        for (const QString& table :
             {QStringLiteral("rachunki_pozycje"), QStringLiteral("rachunki_pozycje_tmp")})
            insertRow(db, table,
                      {{QStringLiteral("cena"), 10.0},
                       {QStringLiteral("rabat"), discount},
                       {QStringLiteral("cena_przedrabatem"), before}});
        UpgradeSchema(db, false);
        QCOMPARE(valueOf(db, QStringLiteral("SELECT cena_przedrabatem FROM rachunki_pozycje"))
                     .toDouble(),
                 expected);
        // The preview twin is not touched.
        QCOMPARE(valueOf(db, QStringLiteral("SELECT cena_przedrabatem FROM rachunki_pozycje_tmp"))
                     .isNull(),
                 before.isNull());
    }

    void failingStepLeavesNothingBehind_data() { addBackendRows(); }
    void failingStepLeavesNothingBehind() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        buildOldDatabase(db, 3, 3);
        insertRow(db, QStringLiteral("rachunki"), {{QStringLiteral("wartosc"), 5.0}});
        // Step 4 adds its column and then fails on its data move.
        if (db.serverMode()) {
            // PostgreSQL needs a trigger function that raises the error, while SQLite raises it
            // inline with RAISE(ABORT). Either way, every UPDATE of rachunki fails.
            exec(db, QStringLiteral("CREATE FUNCTION kw_refuse() RETURNS trigger AS $$ BEGIN "
                                    "RAISE EXCEPTION 'odmowa'; END $$ LANGUAGE plpgsql"));
            exec(db, QStringLiteral("CREATE TRIGGER kw_refuse BEFORE UPDATE ON rachunki FOR EACH "
                                    "ROW EXECUTE FUNCTION kw_refuse()"));
        } else {
            exec(db, QStringLiteral("CREATE TRIGGER kw_refuse BEFORE UPDATE ON rachunki BEGIN "
                                    "SELECT RAISE(ABORT, 'odmowa'); END"));
        }
        // After the throw, the column the step added is gone from both rachunki and rachunki_tmp
        // and the version is still 3, so the whole step is undone.
        QVERIFY_THROWS_EXCEPTION(DbError, UpgradeSchema(db, false));
        QVERIFY(!db.hasColumn(QStringLiteral("rachunki"), QStringLiteral("wplacono")));
        QVERIFY(!db.hasColumn(QStringLiteral("rachunki_tmp"), QStringLiteral("wplacono")));
        QCOMPARE(StoredSchemaVersion(db), 3);
        // The connection is usable after the rollback.
        QCOMPARE(valueOf(db, QStringLiteral("SELECT wartosc FROM rachunki")).toDouble(), 5.0);
    }

    void twoProcessesUpgradingAtOnceRunEachStepOnce_data() {
        QTest::addColumn<bool>("companyRow");
        QTest::newRow("version recorded") << true;
        QTest::newRow("no company row") << false;
    }
    // PostgreSQL only, since the two processes must share one database. Each workstation is this
    // executable restarted with KW_UPGRADE_DATABASE set, which sends main to upgradeAsWorkstation.
    void twoProcessesUpgradingAtOnceRunEachStepOnce() {
        QFETCH(bool, companyRow);
        EmptyDatabase empty;
        if (!empty.open(Backend::Postgres))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        buildOldDatabase(db, 10, 10);
        if (!companyRow)
            exec(db, QStringLiteral("DELETE FROM firmy"));

        // Two workstations start the program at the same moment.
        QList<QProcess*> workstations;
        for (int i = 0; i < 2; ++i) {
            auto* process = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KW_UPGRADE_DATABASE"), empty.pg()->name());
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            workstations << process;
        }
        // Both processes start before either is waited on, so their upgrades overlap. Exit code 0
        // means no DbError escaped in either.
        for (QProcess* process : workstations)
            process->start(QCoreApplication::applicationFilePath(), {});
        for (QProcess* process : workstations) {
            // Each process gets up to 120 seconds to finish.
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->exitCode(), 0);
        }
        for (const char* name : {"RA", "RK", "PRO", "DS", "PAR"})
            QCOMPARE(registerCount(db, QString::fromLatin1(name)), 1);
        // Without a company row the version stays 0, yet the registers above are still single and
        // the kolor column exists.
        QCOMPARE(StoredSchemaVersion(db), companyRow ? kCurrentSchemaVersion : 0);
        QVERIFY(db.hasColumn(QStringLiteral("rachunki"), QStringLiteral("kolor")));
        qDeleteAll(workstations);
    }

    // A database whose stored version is five above the current one must open with exactly one
    // "UWAGA" warning naming that version, and the stored version must be left as found.
    void databaseOfANewerVersionIsLeftAloneWithAWarning() {
        TempDataDir dir;
        ScriptedPrompter prompter;
        Database db(QStringLiteral("newer"));
        openSqliteWithSchema(db, app().databaseFile());
        insertRow(db, QStringLiteral("firmy"),
                  {{QStringLiteral("nazwa"), QStringLiteral("Firma")},
                   {QStringLiteral("wer_mdb"), kCurrentSchemaVersion + 5}});
        db.Disconnect();

        QVERIFY(OpenProgramDatabase(db, {app().databaseFile(), app().server()}));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter.last().text, NewerDatabaseWarning(kCurrentSchemaVersion + 5));
        QVERIFY(prompter.last().text.contains(QString::number(kCurrentSchemaVersion + 5)));
        QCOMPARE(StoredSchemaVersion(db), kCurrentSchemaVersion + 5);
    }
};

// A workstation of the concurrent upgrade test: opens the named server database and
// upgrades it, as the program does at start.
int upgradeAsWorkstation(const QString& database) {
    // Each way a workstation stops has its own exit code: 2 without a test server, 3 when the
    // database does not open, and 4 when the upgrade throws, with its text sent to the warning
    // log.
    if (!testPgServer())
        return 2;
    Database db(QStringLiteral("workstation"));
    if (!db.open(testServerSettings(database)))
        return 3;
    try {
        UpgradeSchema(db, false);
    } catch (const DbError& error) {
        qWarning("%s", qPrintable(error.text()));
        return 4;
    }
    return 0;
}

// Written by hand instead of QTEST_GUILESS_MAIN so the binary can also act as a workstation. When
// KW_UPGRADE_DATABASE is empty, the tests run as usual.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString database = qEnvironmentVariable("KW_UPGRADE_DATABASE");
    if (!database.isEmpty())
        return upgradeAsWorkstation(database);
    TstUpgrade test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_upgrade.moc"
