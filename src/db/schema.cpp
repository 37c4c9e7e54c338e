/*
 * Describes every table of the program as arrays of Column entries and turns them into CREATE
 * TABLE text for a given dialect and schema version. Each column carries the version step it
 * arrived in and, where its type changed, the earlier type and the step of that change.
 * CreateTableSql can therefore build a table as it stood at any step. The tables list is built
 * once and shared. CreateLocalSchema and CreateServerSchema create the missing tables and starting
 * rows in one transaction, then call UpgradeSchema.
 */
#include "db/schema.h"

#include "db/database.h"
#include "db/schema_tables.h"

#include <QUuid>
#include <algorithm>
#include <vector>

namespace kw {
namespace schema {
namespace {

// Entries are name, type, then optionally the step the column was added in, an earlier type and
// the step its type changed. A type starting with "@memo", "@date" or "@boolean" is a marker that
// typeText replaces with the dialect's own type.
const Column kFirmy[] = {
    {"nazwa", "VARCHAR(255)"},        {"nip-prefix", "VARCHAR(3)"},
    {"nip", "VARCHAR(15)"},           {"regon", "VARCHAR(15)"},
    {"adres", "VARCHAR(255)"},        {"kod", "VARCHAR(6)"},
    {"miasto", "VARCHAR(150)"},       {"miejsceWystawienia", "VARCHAR(150)"},
    {"nrtel", "VARCHAR(20)"},         {"nrfax", "VARCHAR(20)"},
    {"mail", "VARCHAR(100)"},         {"www", "VARCHAR(100)"},
    {"KonBan_nazwa", "VARCHAR(100)"}, {"KonBan_nr", "VARCHAR(100)"},
    {"Def_UkladMcRok", "VARCHAR(1)"}, {"Def_UkladRej", "VARCHAR(100)"},
    {"wer_mdb", "integer"},           {"ustawienia_print", "@memo", 2},
};

// A table built for step 18 has no imie_nazwisko, and one built for step 13 lacks notatka as well.
const Column kKlienci[] = {
    {"nazwa", "VARCHAR(255)"},
    {"nip-prefix", "VARCHAR(3)"},
    {"nip", "VARCHAR(15)"},
    {"regon", "VARCHAR(15)"},
    {"adres", "VARCHAR(255)"},
    {"kod", "VARCHAR(6)"},
    {"miasto", "VARCHAR(150)"},
    {"nrtel", "VARCHAR(20)"},
    {"nrfax", "VARCHAR(20)"},
    {"mail", "VARCHAR(100)"},
    {"platnosc_ID", "integer"},
    {"platnosc_dni", "integer"},
    {"notakta", "VARCHAR(255)"},
    {"notatka", "@memo", 14},
    {"imie_nazwisko", "VARCHAR(255)", 19},
};

// nazwa is VARCHAR(255) before step 16 and the memo type from then on.
const Column kTowary[] = {
    {"ID_JedMia", "integer"},  {"data_add", "@date"},
    {"data_edit", "@date"},    {"nazwa", "@memo", 0, "VARCHAR(255)", 16},
    {"nrKat", "VARCHAR(100)"}, {"PKWiU", "VARCHAR(20)"},
    {"cena", "float"},         {"opis", "VARCHAR(255)"},
};

const Column kSlowniki[] = {
    {"typ", "VARCHAR(20)"},
    {"nazwa", "VARCHAR(255)"},
    {"dni", "integer DEFAULT 0"},
    {"blokada", "@boolean NOT NULL DEFAULT -1"},
    {"domyslny", "@boolean NOT NULL DEFAULT -1"},
    {"nrkonta", "VARCHAR(100) NULL", 3},
    {"TypDok", "VARCHAR(10)", 10},
};

const Column kRachunki[] = {
    {"ID_klienta", "integer"},
    {"data_add", "@date"},
    {"data_edit", "@date"},
    {"Rej_uklad_numeracji", "VARCHAR(1)"},
    {"Rej_uklad", "VARCHAR(100)"},
    {"Rej", "VARCHAR(10)"},
    {"Nr", "integer"},
    {"Rok", "VARCHAR(4)"},
    {"mc", "VARCHAR(2)"},
    {"firma_nazwa", "VARCHAR(255)"},
    {"firma_nip-prefix", "VARCHAR(3)"},
    {"firma_nip", "VARCHAR(15)"},
    {"firma_regon", "VARCHAR(10)"},
    {"firma_adres", "VARCHAR(255)"},
    {"firma_kod", "VARCHAR(6)"},
    {"firma_miasto", "VARCHAR(100)"},
    {"firma_miejsceWystawienia", "VARCHAR(100)"},
    {"klient_nazwa", "VARCHAR(255)"},
    {"klient_nip-prefix", "VARCHAR(3)"},
    {"klient_nip", "VARCHAR(15)"},
    {"klient_regon", "VARCHAR(10)"},
    {"klient_adres", "VARCHAR(255)"},
    {"klient_kod", "VARCHAR(6)"},
    {"klient_miasto", "VARCHAR(100)"},
    {"data_wystawienia", "@date"},
    {"data_sprzedazy", "@date"},
    {"data_platnosci", "@date"},
    {"ID_SpoPla", "integer"},
    {"SpoPla_nazwa", "VARCHAR(100)"},
    {"dni", "integer"},
    {"wartosc", "float"},
    {"wplacono", "float", 4},
    {"uwagi", "@memo"},
    {"konBan_nazwa", "VARCHAR(100)"},
    {"konBan_nr", "VARCHAR(100)"},
    {"notatka", "@memo", 6},
    {"nr_zamowienia", "VARCHAR(255)", 6},
    {"TypDok", "VARCHAR(10)", 10},
    {"klient_mail", "VARCHAR(250)", 10},
    {"korekta_IDRachunku", "integer", 10},
    {"korekta_przyczyna", "@memo", 10},
    {"korekta_DoRaNr", "VARCHAR(100)", 10},
    {"korekta_Razdnia", "@date", 10},
    {"ProForma_IDRachunku", "integer DEFAULT -1", 11},
    {"ProForma_DoRaNr", "VARCHAR(100)", 11},
    {"Paragon_DoRaNr", "VARCHAR(100)", 17},
    {"Paragon_IDRachunku", "integer DEFAULT -1", 17},
    {"kolor", "integer", 20},
    // The save key of the draft the document was stored from (empty for older rows).
    {"klucz_zapisu", "VARCHAR(40)", 24},
};

const Column kRachunkiPozycje[] = {
    {"ID_rachunki", "integer"},
    {"id_towaru", "integer"},
    {"data_add", "@date"},
    {"data_edit", "@date"},
    {"nazwa", "@memo", 0, "VARCHAR(255)", 16},
    {"ilosc", "float"},
    {"cena", "float"},
    {"PKWiU", "VARCHAR(20)"},
    {"nrKat", "VARCHAR(100)"},
    {"ID_JedMia", "integer"},
    {"JedMia_nazwa", "VARCHAR(10)"},
    {"Korekta_nazwa", "@memo", 10},
    {"Korekta_pkwiu", "VARCHAR(20)", 10},
    {"Korekta_ilosc", "float", 10},
    {"Korekta_cena", "float", 10},
    {"rabat", "float DEFAULT 0", 12},
    {"cena_przedrabatem", "float DEFAULT 0", 12},
};

const Column kOdswiezanieTabel[] = {
    {"tabela", "VARCHAR(100)"},
    {"data", "@date"},
};

// Every e-mail sending of a document (db/send_log.h); the whole table came with step 25.
const Column kWysylkiEmail[] = {
    {"ID_rachunki", "integer", 25},
    {"adresy", "VARCHAR(1000)", 25},
    {"data", "VARCHAR(19)", 25}, // "yyyy-MM-dd HH:mm:ss", local time
    {"wyslano", "@boolean NOT NULL DEFAULT 0", 25},
    {"wynik", "VARCHAR(255)", 25},
};

// Copies a fixed array into a vector; N is deduced from the array, so adding an entry needs no
// count changed.
template <std::size_t N> std::vector<Column> columnsOf(const Column (&columns)[N]) {
    return std::vector<Column>(columns, columns + N);
}

// The preview twin of `rachunki`: its remarks start as a short text and it has no
// colour mark.
std::vector<Column> rachunkiTmpColumns() {
    std::vector<Column> columns;
    // Taken by value, so the changes below alter only the copy used for rachunki_tmp.
    for (Column column : kRachunki) {
        if (QLatin1String(column.name) == QLatin1String("kolor"))
            continue;
        if (QLatin1String(column.name) == QLatin1String("uwagi")) {
            // At a version before 6 the preview table's uwagi is VARCHAR(255); from 6 on it gets
            // the memo type like rachunki.
            column.earlierType = "VARCHAR(255)";
            column.typeChangedIn = 6;
        }
        columns.push_back(column);
    }
    return columns;
}

std::vector<Table> buildTables() {
    // rachunki_pozycje_tmp gets exactly the columns of rachunki_pozycje.
    return {
        {QStringLiteral("firmy"), columnsOf(kFirmy)},
        {QStringLiteral("klienci"), columnsOf(kKlienci)},
        {QStringLiteral("towary"), columnsOf(kTowary)},
        {QStringLiteral("slowniki"), columnsOf(kSlowniki)},
        {QStringLiteral("rachunki"), columnsOf(kRachunki)},
        {QStringLiteral("rachunki_tmp"), rachunkiTmpColumns()},
        {QStringLiteral("rachunki_pozycje"), columnsOf(kRachunkiPozycje)},
        {QStringLiteral("rachunki_pozycje_tmp"), columnsOf(kRachunkiPozycje)},
        {QStringLiteral("odswiezanie_tabel"), columnsOf(kOdswiezanieTabel)},
        {QStringLiteral("wysylki_email"), columnsOf(kWysylkiEmail)},
    };
}

// One slowniki row; all five values are bound as they stand.
struct DefaultEntry {
    const char* typ;
    const char* nazwa;
    int dni;
    int blokada;
    int domyslny;
};

// The dictionary rows a new database starts with; the upgrade adds the other registers.
const DefaultEntry kDefaultDictionary[] = {
    {"RejDok", "RA", 0, -1, -1},
    {"JedMia", "szt", 0, -1, -1},
    {"JedMia", "usł.", 0, 0, 0},
    {"JedMia", "kg", 0, 0, 0},
    {"JedMia", "m2", 0, 0, 0},
    {"SpoPla", "gotówka", 0, -1, -1},
    {"SpoPla", "przelew", 0, -1, 0},
    {"SpoPla", "przelew 7 dni", 7, -1, 0},
    {"SpoPla", "przelew 14 dni", 14, -1, 0},
};

// The tables that each get one row in odswiezanie_tabel on a server database.
const char* const kSharedTables[] = {"rachunki", "towary", "klienci"};

bool createMissingTables(Database& db) {
    bool created = false;
    for (const Table& table : tables()) {
        if (db.hasTable(table.name))
            continue;
        // Created at kCurrentSchemaVersion, so a new table has every column at once; tables that
        // already exist are not touched here.
        db.execute(CreateTableSql(db.dialect(), table.name, kCurrentSchemaVersion));
        created = true;
    }
    return created;
}

void insertDefaultDictionary(Database& db) {
    // Any existing row, default or not, skips the whole set, so a second call inserts no
    // duplicates.
    if (db.OpenQuery(QStringLiteral("SELECT ID FROM slowniki LIMIT 1")).next())
        return;
    for (const DefaultEntry& entry : kDefaultDictionary)
        db.execute(QStringLiteral(
                       "INSERT INTO slowniki (typ,nazwa,dni,blokada,domyslny) VALUES (?,?,?,?,?)"),
                   {QString::fromUtf8(entry.typ), QString::fromUtf8(entry.nazwa), entry.dni,
                    entry.blokada, entry.domyslny});
}

void insertRefreshMarks(Database& db) {
    for (const char* table : kSharedTables) {
        const QString name = QString::fromLatin1(table);
        if (db.OpenQuery(QStringLiteral("SELECT ID FROM odswiezanie_tabel WHERE tabela=?"), {name})
                .next())
            continue;
        // The time expression goes into the SQL text as the dialect writes it; only the table name
        // is bound.
        db.execute(QStringLiteral("INSERT INTO odswiezanie_tabel (data,tabela) VALUES (%1,?)")
                       .arg(db.dialect().currentTimeExpr()),
                   {name});
    }
}

// Creates what is missing of a new database in one transaction.
void createTablesAndDefaults(Database& db, bool withRefreshMarks) {
    // If any step throws, commit() is never reached, so nothing of the new schema is committed.
    Database::Transaction transaction(db);
    createMissingTables(db);
    insertDefaultDictionary(db);
    if (withRefreshMarks)
        insertRefreshMarks(db);
    transaction.commit();
}

// Creates the server database through the server's maintenance database.
void createServerDatabase(const ConnectionSettings& settings) {
    // CREATE DATABASE takes no bound value, so the name goes in quoted by QuotedDatabaseName. That
    // call also refuses a bad name before any connection is made.
    const QString statement =
        QStringLiteral("CREATE DATABASE ") + QuotedDatabaseName(settings.server.database);
    ConnectionSettings maintenance = settings;
    maintenance.server.database = QStringLiteral("postgres");
    // A fresh UUID gives the admin connection a name no other connection uses.
    Database admin(QStringLiteral("kw_create_") + QUuid::createUuid().toString(QUuid::Id128));
    if (!admin.open(maintenance))
        throw admin.lastFailure();
    admin.execute(statement);
}

} // namespace

const std::vector<Table>& tables() {
    // Built on first use and kept for the program's lifetime; findTable hands out pointers into
    // it.
    static const std::vector<Table> all = buildTables();
    return all;
}

const Table* findTable(const QString& name) {
    // Matches ignoring case, so "KLIENCI" finds klienci; an unknown name gives nullptr.
    for (const Table& table : tables())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

int textWidth(const QString& tableName, const QString& columnName) {
    const Table* table = findTable(tableName);
    if (!table)
        return 0;
    for (const Column& column : table->columns) {
        if (QString::fromLatin1(column.name).compare(columnName, Qt::CaseInsensitive) != 0)
            continue;
        // "VARCHAR(n)", possibly followed by a constraint such as " NULL".
        const QString type = QString::fromLatin1(column.type);
        static const QLatin1String prefix("VARCHAR(");
        const qsizetype close = type.indexOf(QLatin1Char(')'));
        if (!type.startsWith(prefix, Qt::CaseInsensitive) || close < 0)
            return 0;
        // For "VARCHAR(6)" close is 9, so mid(8, 1) gives 6, and "VARCHAR(100) NULL" gives 100. A
        // column of another type, or an unknown column or table, gives 0.
        return type.mid(prefix.size(), close - prefix.size()).toInt();
    }
    return 0;
}

int inputWidth(const QString& tableName, const QString& columnName) {
    // Where a row's texts go when a document is saved: the document's columns of the same
    // name after this prefix.
    static const std::pair<QLatin1String, QLatin1String> copies[] = {
        {QLatin1String("firmy"), QLatin1String("firma_")},
        {QLatin1String("klienci"), QLatin1String("klient_")},
    };
    int width = textWidth(tableName, columnName);
    // The narrower width wins: klienci.regon is 15 but rachunki.klient_regon is 10, so 10.
    // klienci.nrtel has no copy on the document and stays 20.
    for (const auto& [source, prefix] : copies) {
        if (tableName.compare(source, Qt::CaseInsensitive) != 0)
            continue;
        const int copied = textWidth(QStringLiteral("rachunki"), prefix + columnName);
        if (copied > 0)
            width = width > 0 ? std::min(width, copied) : copied;
    }
    return width;
}

QString typeText(const SqlDialect& dialect, const char* type) {
    const QString text = QString::fromLatin1(type);
    const std::pair<QLatin1String, QString> names[] = {
        {QLatin1String("@memo"), dialect.memoType()},
        {QLatin1String("@date"), dialect.dateType()},
        {QLatin1String("@boolean"), dialect.booleanType()},
    };
    // Only a leading marker is replaced and the rest is kept: "@boolean NOT NULL DEFAULT -1"
    // becomes the dialect's boolean type followed by " NOT NULL DEFAULT -1".
    for (const auto& [marker, name] : names)
        if (text.startsWith(marker))
            return name + text.mid(marker.size());
    return text;
}

QString columnDefinition(const SqlDialect& dialect, const Column& column, int version) {
    // The earlier type applies only when the type changed after `version` and an earlier type is
    // set; towary.nazwa at version 15 is therefore VARCHAR(255).
    const bool earlier = column.typeChangedIn > version && column.earlierType;
    return dialect.quoteName(QString::fromLatin1(column.name)) + QLatin1Char(' ') +
           typeText(dialect, earlier ? column.earlierType : column.type);
}

} // namespace schema

QStringList SchemaTableNames() {
    QStringList names;
    // Names come in the order buildTables lists them.
    for (const schema::Table& table : schema::tables())
        names << table.name;
    return names;
}

QString CreateTableSql(const SqlDialect& dialect, const QString& table, int version) {
    const schema::Table* definition = schema::findTable(table);
    if (!definition)
        throw DbError(QStringLiteral("Nieznana tabela: %1").arg(table));
    // The dialect's identity column comes first, then each column added at or before `version`.
    // Version 10, for example, gives rachunki its TypDok and korekta columns but not kolor.
    QStringList parts{dialect.identityColumn()};
    for (const schema::Column& column : definition->columns)
        if (column.addedIn <= version)
            parts << schema::columnDefinition(dialect, column, version);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(definition->name, parts.join(QLatin1Char(',')));
}

QString QuotedDatabaseName(const QString& name) {
    // The server keeps at most 63 bytes of a name; control characters have no place in one.
    const bool control = std::any_of(name.begin(), name.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // Refused: blank names, names over 63 UTF-8 bytes (32 times "ł" is already 64 bytes) and names
    // with any control character.
    if (name.trimmed().isEmpty() || name.toUtf8().size() > 63 || control)
        throw DbError::refusal(QStringLiteral("Nieprawidłowa nazwa bazy danych: \"%1\"").arg(name));
    QString inner = name;
    // Double quotes are doubled, so a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void CreateLocalSchema(Database& db) {
    // No refresh marks for the local file, unlike the server.
    schema::createTablesAndDefaults(db, false);
    UpgradeSchema(db, false);
}

void CreateServerSchema(Database& db) {
    bool isNew = false;
    if (!db.isOpen()) {
        const ConnectionSettings settings = db.settings();
        // Any failed open is taken as a missing database. It is then created through the
        // maintenance database and opened again, and a second failure throws.
        if (!db.open(settings)) {
            schema::createServerDatabase(settings);
            isNew = true;
            if (!db.open(settings))
                throw db.lastFailure();
        }
    }
    // An existing server database that already has firmy is left untouched; a database created
    // just now always gets the tables.
    if (!isNew && db.hasTable(QStringLiteral("firmy")))
        return;
    // Held for the rest of the function, while the tables are created and the schema upgraded.
    SchemaChangeLock lock(db);
    schema::createTablesAndDefaults(db, true);
    UpgradeSchema(db, false);
}

} // namespace kw
