/*
 * The tests check the layout that createSchemaForMode builds on each back-end. They cover the text
 * widths returned by schema::textWidth, that every table and some columns exist, that long texts
 * are accepted and left-out columns filled with defaults, and that the start rows are written only
 * once. Width lookups need no database. Every other case opens an empty database for the current
 * back-end and leaves through KW_PG_UNAVAILABLE when that fails. Rows read back pass through
 * normalised, so integers and texts compare alike whatever types a back-end returns.
 */
#include "core/values.h"
#include "db/schema.h"
#include "db/schema_tables.h"
#include "db_fixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace kw;
using namespace kw::test;

namespace {

// The dictionary a new database holds: typ, nazwa, TypDok, dni, blokada, domyslny.
QList<QVariantList> expectedDictionary() {
    // A null typDok gives an invalid QVariant, which normalised keeps as a null.
    auto row = [](const char* typ, const char* nazwa, const char* typDok, int dni, int blokada,
                  int domyslny) {
        return QVariantList{QString::fromUtf8(typ),
                            QString::fromUtf8(nazwa),
                            typDok ? QVariant(QString::fromUtf8(typDok)) : QVariant(),
                            dni,
                            blokada,
                            domyslny};
    };
    // Listed in ID order, matching dictionary()'s ORDER BY ID, so the order in which the start
    // rows are inserted is checked too.
    return {
        row("RejDok", "RA", "RA", 0, -1, -1),
        row("JedMia", "szt", nullptr, 0, -1, -1),
        row("JedMia", "usł.", nullptr, 0, 0, 0),
        row("JedMia", "kg", nullptr, 0, 0, 0),
        row("JedMia", "m2", nullptr, 0, 0, 0),
        row("SpoPla", "gotówka", nullptr, 0, -1, -1),
        row("SpoPla", "przelew", nullptr, 0, -1, 0),
        row("SpoPla", "przelew 7 dni", nullptr, 7, -1, 0),
        row("SpoPla", "przelew 14 dni", nullptr, 14, -1, 0),
        row("RejDok", "RK", "KOR", 0, -1, -1),
        row("RejDok", "PRO", "RAPRO", 0, -1, -1),
        row("RejDok", "DS", "DS", 0, -1, -1),
        row("RejDok", "PAR", "PAR", 0, -1, -1),
    };
}

// Values as plain texts and integers, so both back-ends compare alike.
QList<QVariantList> normalised(const QList<QVariantList>& rows) {
    QList<QVariantList> result;
    for (const QVariantList& row : rows) {
        QVariantList values;
        for (const QVariant& value : row) {
            bool isInteger = false;
            // Values are parsed from their text: 7, "7" and 7.0 all become the integer 7, while
            // 2.5 fails the parse and stays the text "2.5".
            const qlonglong integer = value.toString().toLongLong(&isInteger);
            // The null test comes first, so a null isn't turned into empty text.
            values << (value.isNull() ? QVariant()
                       : isInteger    ? QVariant(integer)
                                      : QVariant(value.toString()));
        }
        result << values;
    }
    return result;
}

QList<QVariantList> dictionary(Database& db) {
    return normalised(rowsOf(
        db,
        QStringLiteral("SELECT typ,nazwa,TypDok,dni,blokada,domyslny FROM slowniki ORDER BY ID")));
}

} // namespace

class TstSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textWidthComesFromTheLayout_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        // Each row gives a table, a column and the width textWidth must return for them.
        QTest::newRow("client NIP") << "klienci"
                                    << "nip" << 15;
        // Letter case is ignored in both the table and the column name.
        QTest::newRow("any letter case") << "KLIENCI"
                                         << "KOD" << 6;
        QTest::newRow("hyphenated name") << "klienci"
                                         << "nip-prefix" << 3;
        QTest::newRow("width followed by NULL") << "slowniki"
                                                << "nrkonta" << 100;
        // A memo, a number column, an unknown column and an unknown table all give 0.
        QTest::newRow("memo is unlimited") << "rachunki"
                                           << "uwagi" << 0;
        QTest::newRow("number column") << "rachunki"
                                       << "Nr" << 0;
        QTest::newRow("unknown column") << "klienci"
                                        << "brak" << 0;
        QTest::newRow("unknown table") << "brak"
                                       << "nazwa" << 0;
    }
    void textWidthComesFromTheLayout() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        QCOMPARE(schema::textWidth(table, column), width);
    }

    // A text at its column's width, an emoji whole and NUL characters removed, read back
    // the same on both back-ends.
    void textAtItsWidthRoundTrips_data() { addBackendRows(); }
    void textAtItsWidthRoundTrips() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);
        // The width of kod is 6, as the data rows above give it.
        const int width = schema::textWidth(QStringLiteral("klienci"), QStringLiteral("kod"));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString typed = QStringLiteral("1") + QChar(0) + emoji + QStringLiteral("45");
        // The stored value, checked below, is "1", the emoji and "45": the NUL is gone and the
        // emoji is kept whole within the width.
        const QString stored = CutToWidth(typed, width);
        // nazwa is bound with a NUL but not cut, and reads back as "ab", so the NUL is also
        // dropped when the value is bound.
        QVERIFY(db.ExecuteSql(QStringLiteral("INSERT INTO klienci (nazwa, kod) VALUES (?, ?)"),
                              {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), stored}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM klienci")).toString(),
                 QStringLiteral("ab"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT kod FROM klienci")).toString(),
                 QStringLiteral("1") + emoji + QStringLiteral("45"));
    }

    void newDatabaseHasTheCurrentLayout_data() { addBackendRows(); }
    void newDatabaseHasTheCurrentLayout() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);

        // Every name SchemaTableNames lists must exist as a table.
        for (const QString& table : SchemaTableNames())
            QVERIFY2(db.hasTable(table), qPrintable(table));
        QVERIFY(db.hasColumn(QStringLiteral("rachunki"), QStringLiteral("kolor")));
        QVERIFY(!db.hasColumn(QStringLiteral("rachunki_tmp"), QStringLiteral("kolor")));
        // Both column names are checked exactly as they are spelled.
        QVERIFY(db.hasColumn(QStringLiteral("klienci"), QStringLiteral("notakta")));
        QVERIFY(db.hasColumn(QStringLiteral("klienci"), QStringLiteral("notatka")));
        // The hyphen means this name must be quoted in SQL, as the insert below does.
        QVERIFY(db.hasColumn(QStringLiteral("firmy"), QStringLiteral("nip-prefix")));
        QVERIFY(db.hasColumn(QStringLiteral("rachunki_pozycje_tmp"),
                             QStringLiteral("cena_przedrabatem")));

        // Names, remarks and memos take long texts; defaults fill what is left out.
        const QString longText(2000, QLatin1Char('x'));
        QVERIFY(db.ExecuteSql(QStringLiteral("INSERT INTO towary (nazwa) VALUES (?)"), {longText}));
        QVERIFY(db.ExecuteSql(
            QStringLiteral("INSERT INTO rachunki_pozycje_tmp (nazwa,cena) VALUES (?,?)"),
            {longText, 2.5}));
        QVERIFY(db.ExecuteSql(QStringLiteral("INSERT INTO rachunki_tmp (uwagi) VALUES (?)"),
                              {longText}));
        QVERIFY(db.ExecuteSql(
            QStringLiteral("INSERT INTO firmy (nazwa,\"nip-prefix\") VALUES ('Firma','PL')")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"nip-prefix\" FROM firmy")).toString(),
                 QStringLiteral("PL"));
        const QList<QVariantList> item =
            rowsOf(db, QStringLiteral("SELECT rabat,cena_przedrabatem FROM rachunki_pozycje_tmp"));
        // rabat and cena_przedrabatem, left out of the insert, come back as 0.
        QCOMPARE(item.first().at(0).toDouble(), 0.0);
        QCOMPARE(item.first().at(1).toDouble(), 0.0);
        QVERIFY(db.ExecuteSql(QStringLiteral("INSERT INTO rachunki (Rej) VALUES ('RA')")));
        const QList<QVariantList> bill = rowsOf(
            db, QStringLiteral("SELECT ProForma_IDRachunku,Paragon_IDRachunku FROM rachunki"));
        // Both columns, left out of the insert, default to -1.
        QCOMPARE(bill.first().at(0).toInt(), -1);
        QCOMPARE(bill.first().at(1).toInt(), -1);
    }

    void newDatabaseStartsWithDefaultRowsOnce_data() { addBackendRows(); }
    void newDatabaseStartsWithDefaultRowsOnce() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        // The schema is created twice and then upgraded, and the exact comparisons below show that
        // no start rows were added a second time.
        createSchemaForMode(db);
        createSchemaForMode(db);
        UpgradeSchema(db, true);

        QCOMPARE(dictionary(db), normalised(expectedDictionary()));
        const QList<QVariantList> marks =
            rowsOf(db, QStringLiteral("SELECT tabela FROM odswiezanie_tabel ORDER BY tabela"));
        // In server mode there is one refresh mark for each of the three tables; a file database
        // has none.
        if (db.serverMode())
            QCOMPARE(normalised(marks), normalised({{QStringLiteral("klienci")},
                                                    {QStringLiteral("rachunki")},
                                                    {QStringLiteral("towary")}}));
        else
            QVERIFY(marks.isEmpty());
        // Stays 0 after both creations and the upgrade.
        QCOMPARE(StoredSchemaVersion(db), 0);
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
