/*
 * Tests the write path's text-width check and the helpers that insert and update rows.
 * CheckTextWidths raises TextTooLong with a Polish message naming the field label and the window
 * it is typed in, and schema::inputWidth gives the width a form field allows. InsertRow,
 * UpdateRow, InsertRows and the party helpers AddParty, ReadParty, LoadClientParty and
 * FindClientByName run on an empty database of each back-end after createSchemaForMode. Widths are
 * counted in characters, and the tests expect texts to be trimmed on the way in.
 */
#include "db/party.h"
#include "db/schema.h"
#include "db/schema_tables.h"
#include "db/table_write.h"
#include "db_fixture.h"

#include <QSqlQuery>
#include <QTest>

using namespace kw;
using namespace kw::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Repeated in test rows to check that widths and the 40-character quote count each emoji as one
// character.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Used by writesAndRefusals to prove that a refused batch wrote no row.
int countOf(Database& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace

class TstTableWrite : public QObject {
    Q_OBJECT

private slots:
    // The message names the field as the user sees it and where it is typed, the limit
    // in characters, and quotes at most the first 40 characters of the value.
    void refusalMessage_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("company REGON on a bill")
            << s("rachunki") << s("firma_regon") << s("12345678901234")
            << s("Tekst \"12345678901234\" jest za długi: pole \"Regon\" (Dane twojej firmy) "
                 "mieści najwyżej 10 znaków. Skróć go i zapisz ponownie.");
        // A value of 10075 characters against a limit of 255: the message quotes only the first
        // 40, followed by an ellipsis (U+2026). The label is the field's "Nazwa", not the column
        // name klient_nazwa.
        QTest::newRow("buyer name, not the column")
            << s("rachunki_tmp") << s("klient_nazwa") << QString(10075, QLatin1Char('x'))
            << s("Tekst \"") + QString(40, QLatin1Char('x')) + QChar(0x2026) +
                   s("\" jest za długi: pole \"Nazwa\" (dane klienta na dokumencie) mieści "
                     "najwyżej 255 znaków. Skróć go i zapisz ponownie.");
        // 256 emoji exceed the 255-character limit by one, yet the quote still stops at exactly 40
        // emoji plus the ellipsis.
        QTest::newRow("256 emoji: 255 counted as 255")
            << s("klienci") << s("nazwa") << kEmoji.repeated(256)
            << s("Tekst \"") + kEmoji.repeated(40) + QChar(0x2026) +
                   s("\" jest za długi: pole \"Nazwa\" (Dane klienta) mieści najwyżej 255 "
                     "znaków. Skróć go i zapisz ponownie.");
        // A limit of 3 takes the plural "znaki" instead of "znaków", as does the limit of 2 below.
        QTest::newRow("three characters")
            << s("firmy") << s("nip-prefix") << s("PLXX")
            << s("Tekst \"PLXX\" jest za długi: pole \"Prefix\" (Dane twojej firmy) mieści "
                 "najwyżej 3 znaki. Skróć go i zapisz ponownie.");
        // A column with no form field gets no window in parentheses and is named by its column
        // name.
        QTest::newRow("a column no window types")
            << s("rachunki") << s("mc") << s("123")
            << s("Tekst \"123\" jest za długi: pole \"mc\" mieści najwyżej 2 znaki. Skróć go "
                 "i zapisz ponownie.");
    }
    void refusalMessage() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ColumnValues row;
        row.add(column, value);
        try {
            CheckTextWidths(table, row);
            QFAIL("the text was not refused");
        } catch (const TextTooLong& refused) {
            QCOMPARE(refused.text(), message);
            QCOMPARE(refused.column(), column);
            QVERIFY(refused.kind() == DbFailureKind::Refused); // the user's data, not a failure
        }
    }

    void textAtTheLimitPasses_data() {
        QTest::addColumn<QString>("value");
        // Each row sits at or under 255 characters: "Żółć" repeated 63 times is 252 characters,
        // which checks that non-ASCII letters count as one each.
        QTest::newRow("255 letters") << QString(255, QLatin1Char('a'));
        QTest::newRow("255 emoji") << kEmoji.repeated(255);
        QTest::newRow("polish letters") << s("Żółć").repeated(63);
    }
    void textAtTheLimitPasses() {
        QFETCH(QString, value);
        ColumnValues row;
        row.add(QStringLiteral("klient_nazwa"), value).add(QStringLiteral("uwagi"), value + value);
        CheckTextWidths(QStringLiteral("rachunki"), row); // memo columns take any length
    }

    // A field takes what the narrowest column its value is copied into holds.
    void inputWidth_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("company REGON") << s("firmy") << s("regon") << 10;
        QTest::newRow("company city") << s("firmy") << s("miasto") << 100;
        QTest::newRow("place of issue") << s("firmy") << s("miejsceWystawienia") << 100;
        QTest::newRow("company phone") << s("firmy") << s("nrtel") << 20;
        QTest::newRow("company name") << s("firmy") << s("nazwa") << 255;
        QTest::newRow("client REGON") << s("klienci") << s("regon") << 10;
        QTest::newRow("client city") << s("klienci") << s("miasto") << 100;
        QTest::newRow("client e-mail") << s("klienci") << s("mail") << 100;
        // A memo column reports a width of 0 rather than a limit.
        QTest::newRow("client note (memo)") << s("klienci") << s("notatka") << 0;
        QTest::newRow("goods PKWiU") << s("towary") << s("PKWiU") << 20;
    }
    void inputWidth() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, width);
        QCOMPARE(schema::inputWidth(table, column), width);
    }

    // Insert, update and many rows at once, on both back-ends: texts at their width
    // (emoji as one character each) are stored whole; a text too long is refused before
    // anything is written.
    void writesAndRefusals_data() { addBackendRows(); }
    void writesAndRefusals() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);
        const QString table = QStringLiteral("klienci");
        const QString name = kEmoji.repeated(255);
        ColumnValues row;
        // addText must drop the two leading blanks and the trailing newline. That leaves exactly
        // the 255 emoji, so the value fits, and the read-back compares against name alone.
        row.addText(QStringLiteral("nazwa"), QStringLiteral("  ") + name + QStringLiteral("\n"))
            .add(QStringLiteral("nip-prefix"), QStringLiteral("PL"))
            .add(QStringLiteral("kod"), QStringLiteral("00-950"));
        const qint64 id = InsertRow(db, table, row);
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM klienci WHERE ID=?"), {id}).toString(),
                 name);

        UpdateRow(db, table, id, {{QStringLiteral("kod"), QStringLiteral("31-000")}});
        QCOMPARE(db.scalar(QStringLiteral("SELECT kod FROM klienci WHERE ID=?"), {id}).toString(),
                 QStringLiteral("31-000"));
        // A seven-character postal code is refused, and the re-read still shows 31-000. So the
        // check runs before the UPDATE is sent.
        QVERIFY_THROWS_EXCEPTION(TextTooLong,
                                 UpdateRow(db, table, id, {{QStringLiteral("kod"), s("31-0001")}}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT kod FROM klienci WHERE ID=?"), {id}).toString(),
                 QStringLiteral("31-000"));

        // 120 rows go in three statements; one row too long stops them all beforehand.
        QVector<ColumnValues> rows;
        // Each REGON here is 15 characters and passes the write check, even though inputWidth
        // gives the client REGON field only 10. Row 70's 16 characters are refused.
        for (int i = 0; i < 120; ++i)
            rows << ColumnValues{{QStringLiteral("nazwa"), QStringLiteral("K%1").arg(i)},
                                 {QStringLiteral("regon"), QString(15, QLatin1Char('1'))}};
        QVector<ColumnValues> withBadRow = rows;
        withBadRow[70] = ColumnValues{{QStringLiteral("nazwa"), s("zły")},
                                      {QStringLiteral("regon"), QString(16, QLatin1Char('1'))}};
        QVERIFY_THROWS_EXCEPTION(TextTooLong, InsertRows(db, table, withBadRow));
        // The count stays at 1, the row inserted above: none of the 70 good rows before the bad
        // one were written.
        QCOMPARE(countOf(db, table), 1);
        InsertRows(db, table, rows);
        QCOMPARE(countOf(db, table), 121);
        // K119 is the last of the 120 rows, so finding it shows the final statement of the batch
        // was written too.
        QCOMPARE(db.scalar(QStringLiteral("SELECT nazwa FROM klienci WHERE nazwa=?"), {s("K119")})
                     .toString(),
                 s("K119"));
    }

    // One party record: written under a prefix and read back from a document, a client
    // row and by name, on both back-ends. A document keeps no seller e-mail.
    void partyRoundTrips_data() { addBackendRows(); }
    void partyRoundTrips() {
        EmptyDatabase empty;
        if (!empty.open(currentBackend()))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        createSchemaForMode(db);
        // The buyer name has outer blanks and an inner newline. trimmed keeps the newline and
        // drops only the outer blanks, and every read-back below expects exactly that form.
        const Party buyer{s(" Kowalski\nsp. j. "), s("PL"),     s("526-104-08-28"), s("123456789"),
                          s("ul. Długa 1"),        s("90-001"), s("Łódź"),          s("k@k.pl")};
        Party trimmed = buyer;
        trimmed.name = s("Kowalski\nsp. j.");
        const Party seller{s("Firma"),   QString(),   s("1234563218"), QString(),
                           s("Rynek 1"), s("00-950"), s("Warszawa"),   s("nie zapisany@firma.pl")};
        ColumnValues row;
        AddParty(row, buyer, kBuyerPrefix, PartyEmail::Written);
        // PartyEmail::Left keeps the seller's e-mail out of the row, so ReadParty returns it
        // empty, as sellerStored expects.
        AddParty(row, seller, kSellerPrefix, PartyEmail::Left);
        const qint64 document = InsertRow(db, QStringLiteral("rachunki"), row);
        QSqlQuery stored =
            db.OpenQuery(QStringLiteral("SELECT * FROM rachunki WHERE ID=?"), {document});
        QVERIFY(stored.next());
        QCOMPARE(ReadParty(stored, kBuyerPrefix), trimmed);
        Party sellerStored = seller;
        sellerStored.email.clear();
        QCOMPARE(ReadParty(stored, kSellerPrefix), sellerStored);

        ColumnValues client;
        AddParty(client, buyer, QString(), PartyEmail::Written);
        const qint64 clientId = InsertRow(db, QStringLiteral("klienci"), client);
        QCOMPARE(LoadClientParty(db, clientId), std::optional<Party>(trimmed));
        // clientId + 1 names no row, since only one client was inserted, and gives an empty
        // optional rather than an error.
        QCOMPARE(LoadClientParty(db, clientId + 1), std::optional<Party>());
        // The name is searched with leading blanks, so the lookup must trim it the same way the
        // stored value was trimmed.
        const auto found = FindClientByName(db, s("  Kowalski\nsp. j."));
        QVERIFY(found);
        QCOMPARE(found->first, clientId);
        QCOMPARE(found->second, trimmed);
    }
};

QTEST_GUILESS_MAIN(TstTableWrite)
#include "tst_table_write.moc"
