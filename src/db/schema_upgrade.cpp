#include "core/values.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/schema_tables.h"

#include <QSqlQuery>

namespace kw {
namespace {

// Adds the columns that step `step` brings and gives the changed columns their new
// type. Columns already there are left alone, so a step can run again.
void changeColumns(Database& db, int step) {
    const SqlDialect& dialect = db.dialect();
    for (const schema::Table& table : schema::tables()) {
        if (!db.hasTable(table.name))
            continue;
        for (const schema::Column& column : table.columns) {
            const QString name = QString::fromLatin1(column.name);
            if (column.addedIn == step && !db.hasColumn(table.name, name))
                db.execute(QStringLiteral("ALTER TABLE %1 ADD %2")
                               .arg(table.name, schema::columnDefinition(dialect, column, step)));
            if (column.typeChangedIn == step) {
                const QString alter = dialect.alterColumnType(
                    table.name, name, schema::typeText(dialect, column.type));
                if (!alter.isEmpty())
                    db.execute(alter);
            }
        }
    }
}

// A document register of kind `typDok`, added when no such entry exists.
void ensureRegister(Database& db, const QString& nazwa, const QString& typDok) {
    if (db.OpenQuery(QStringLiteral("SELECT ID FROM slowniki WHERE typ='RejDok' AND nazwa=? AND "
                                    "TypDok=? LIMIT 1"),
                     {nazwa, typDok})
            .next())
        return;
    db.execute(QStringLiteral("INSERT INTO slowniki (typ,TypDok,nazwa,blokada,domyslny) "
                              "VALUES ('RejDok',?,?,-1,-1)"),
               {typDok, nazwa});
}

// The company's bank account moves from the company row to the dictionaries, once:
// nothing happens when a bank account entry exists or the number is too short to be one.
void moveBankAccount(Database& db) {
    if (db.OpenQuery(QStringLiteral("SELECT ID FROM slowniki WHERE typ='KonBan' LIMIT 1")).next())
        return;
    QSqlQuery company = db.OpenQuery(QStringLiteral("SELECT * FROM firmy ORDER BY ID LIMIT 1"));
    if (!company.next())
        return;
    const QVariant id = company.value(QStringLiteral("ID"));
    const QString number = company.value(QStringLiteral("KonBan_nr")).toString().trimmed();
    const QString bank = company.value(QStringLiteral("KonBan_nazwa")).toString().trimmed();
    company = QSqlQuery();
    if (number.size() <= 5)
        return;
    db.execute(QStringLiteral(
                   "INSERT INTO slowniki (typ,nazwa,nrkonta,domyslny) VALUES ('KonBan',?,?,-1)"),
               {bank, number});
    db.execute(QStringLiteral("UPDATE firmy SET KonBan_nazwa='', KonBan_nr='' WHERE ID=?"), {id});
}

// Documents without an amount paid: those with a payment term count as unpaid, those
// payable at once as paid in full.
void fillAmountPaid(Database& db) {
    db.execute(QStringLiteral("UPDATE rachunki SET wplacono=CASE WHEN COALESCE(dni,0)<>0 THEN 0 "
                              "ELSE COALESCE(wartosc,0) END WHERE wplacono IS NULL"));
}

void markDocumentKinds(Database& db) {
    db.execute(QStringLiteral("UPDATE rachunki SET TypDok='RA' WHERE TypDok='' OR TypDok IS NULL"));
    db.execute(QStringLiteral("UPDATE slowniki SET TypDok='RA' WHERE typ='RejDok' AND "
                              "(TypDok='' OR TypDok IS NULL)"));
    ensureRegister(db, QStringLiteral("RK"), QStringLiteral("KOR"));
}

// Items without a price before discount take their price: a price that rounds to no
// more than 0.00 counts as missing.
void fillPriceBeforeDiscount(Database& db) {
    db.execute(QStringLiteral("UPDATE rachunki_pozycje SET cena_przedrabatem=cena "
                              "WHERE cena_przedrabatem IS NULL OR cena_przedrabatem<0.005"));
}

void addIndexes(Database& db) {
    const char* const indexes[][2] = {
        {"ix_rachunki_data_wystawienia", "rachunki (data_wystawienia)"},
        {"ix_rachunki_numer", "rachunki (Rej, Rok, mc, Nr)"},
        {"ix_rachunki_korekta", "rachunki (korekta_IDRachunku)"},
        {"ix_rachunki_pozycje_rachunek", "rachunki_pozycje (ID_rachunki)"},
        {"ix_klienci_nazwa", "klienci (nazwa)"},
        {"ix_towary_nazwa", "towary (nazwa)"},
        {"ix_slowniki_typ", "slowniki (typ)"},
    };
    for (const auto& [name, target] : indexes)
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                       .arg(QLatin1String(name), QLatin1String(target)));
}

// The last guard against two documents of a register and period with the same number:
// a unique index. A database that already holds such documents keeps working without it.
void addDocumentNumberIndex(Database& db) {
    const bool duplicates =
        db.OpenQuery(QStringLiteral("SELECT Rej FROM rachunki WHERE Nr IS NOT NULL "
                                    "GROUP BY Rej, Rok, mc, Nr HAVING COUNT(*) > 1 LIMIT 1"))
            .next();
    if (!duplicates)
        db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_rachunki_numer "
                                  "ON rachunki (Rej, Rok, mc, Nr)"));
}

// The next number of a register numbered by year reads the highest number of the
// register and year: this index hands it over without reading the year's documents
// (the month sits between year and number in the other indexes). Registers numbered
// by month use ux_rachunki_numer.
void addNextNumberIndex(Database& db) {
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_rachunki_rok_nr ON rachunki (Rej, Rok, Nr)"));
}

// Each stored document carries the key of the save that stored it, so a save whose
// answer was lost is looked up instead of stored twice: the key is unique (older rows
// have none, and NULLs never collide).
void addSaveKeyIndex(Database& db) {
    db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_rachunki_klucz_zapisu "
                              "ON rachunki (klucz_zapisu)"));
}

// The record of e-mail sendings: a new table with an index by document.
void addSendLog(Database& db) {
    if (!db.hasTable(QStringLiteral("wysylki_email")))
        db.execute(CreateTableSql(db.dialect(), QStringLiteral("wysylki_email"), 25));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_wysylki_email_rachunek "
                              "ON wysylki_email (ID_rachunki)"));
}

struct Step {
    int number;
    void (*data)(Database&);
};

constexpr Step kSteps[] = {
    {2, nullptr},
    {3, moveBankAccount},
    {4, fillAmountPaid},
    {6, nullptr},
    {10, markDocumentKinds},
    {11, [](Database& db) { ensureRegister(db, QStringLiteral("PRO"), QStringLiteral("RAPRO")); }},
    {12, fillPriceBeforeDiscount},
    {13, [](Database& db) { ensureRegister(db, QStringLiteral("DS"), QStringLiteral("DS")); }},
    {14, nullptr},
    {15, [](Database& db) { ensureRegister(db, QStringLiteral("PAR"), QStringLiteral("PAR")); }},
    {16, nullptr},
    {17, nullptr},
    {18,
     [](Database& db) {
         db.execute(QStringLiteral(
             "UPDATE rachunki SET Paragon_IDRachunku=-1 WHERE Paragon_IDRachunku IS NULL"));
     }},
    {19, nullptr},
    {20, nullptr},
    {21, addIndexes},
    {22, addDocumentNumberIndex},
    {23, addNextNumberIndex},
    {24, addSaveKeyIndex},
    {25, addSendLog},
};
static_assert(std::size(kSteps) > 0 &&
              kSteps[std::size(kSteps) - 1].number == kCurrentSchemaVersion);

bool companyRowExists(Database& db) {
    return db.OpenQuery(QStringLiteral("SELECT ID FROM firmy LIMIT 1")).next();
}

void runStep(Database& db, const Step& step, bool recordVersion, bool skipWhenRecorded) {
    Database::Transaction transaction(db);
    // Another workstation may have run the step since the version was read.
    if (skipWhenRecorded && recordVersion && StoredSchemaVersion(db) >= step.number)
        return;
    changeColumns(db, step.number);
    if (step.data)
        step.data(db);
    if (recordVersion)
        db.execute(QStringLiteral("UPDATE firmy SET wer_mdb=?"), {step.number});
    transaction.commit();
}

} // namespace

bool IsNewerThanProgram(int storedVersion) {
    return storedVersion > kCurrentSchemaVersion;
}

QString NewerDatabaseWarning(int storedVersion) {
    return QStringLiteral("Baza danych pochodzi z nowszej wersji programu (wersja bazy: %1, "
                          "ta wersja programu zna wersję %2).\n"
                          "Zaktualizuj program na tym stanowisku; do tego czasu niektóre dane "
                          "mogą być pokazywane lub zapisywane niepoprawnie.")
        .arg(storedVersion)
        .arg(kCurrentSchemaVersion);
}

int StoredSchemaVersion(Database& db) {
    QSqlQuery company = db.OpenQuery(QStringLiteral("SELECT * FROM firmy ORDER BY ID LIMIT 1"));
    if (!company.next())
        return 0;
    return int(ValueToInteger(company.value(QStringLiteral("wer_mdb"))));
}

SchemaChangeLock::SchemaChangeLock(Database& db)
    : db_(db) {
    if (db_.backend() != Backend::Postgres)
        return;
    // A session lock: the steps commit one by one while it is held.
    db_.execute(QStringLiteral("SELECT pg_advisory_lock(?)"), {kSchemaChangeLockKey});
    locked_ = true;
}

SchemaChangeLock::~SchemaChangeLock() {
    if (locked_)
        db_.ExecuteSql(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kSchemaChangeLockKey});
}

void UpgradeSchema(Database& db, bool forceAllSteps) {
    if (!db.isOpen())
        return;
    // Two workstations starting at once: the second waits here and then reads the
    // version the first one left.
    SchemaChangeLock lock(db);
    const int stored = forceAllSteps ? 0 : StoredSchemaVersion(db);
    const bool recordVersion = companyRowExists(db);
    for (const Step& step : kSteps)
        if (step.number > stored)
            runStep(db, step, recordVersion, !forceAllSteps);
}

} // namespace kw
