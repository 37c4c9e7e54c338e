// Statements with values sent to the server in one round trip: the numbering of the
// placeholders, the values' texts, and what the server stores from them.
#include "db/database.h"
#include "db/server_statement.h"
#include "support/test_env.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QUuid>

using namespace kw;
using namespace kw::test;

// NumberedPlaceholders and ParameterText are checked without a server; the two server tests run
// only when KW_REQUIRE_PG lets them.
class TstServerStatement : public QObject {
    Q_OBJECT

private slots:
    // Each ? outside quotes becomes $n, counted from 1 in the order it appears, and the result is
    // UTF-8 bytes.
    void placeholdersAreNumbered_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("numbered");
        QTest::newRow("plain") << QStringLiteral("INSERT INTO t (a,b) VALUES (?,?),(?,?)")
                               << QByteArray("INSERT INTO t (a,b) VALUES ($1,$2),($3,$4)");
        // Question marks inside single-quoted text, also after a doubled quote, are left alone;
        // only the two outside quotes are numbered.
        QTest::newRow("quoted text") << QStringLiteral("SELECT '?' || ?, 'it''s ?' WHERE x=?")
                                     << QByteArray("SELECT '?' || $1, 'it''s ?' WHERE x=$2");
        // A ? inside a double-quoted name is left alone as well.
        QTest::newRow("quoted name") << QStringLiteral("UPDATE t SET \"a?-b\"=? WHERE ID=?")
                                     << QByteArray("UPDATE t SET \"a?-b\"=$1 WHERE ID=$2");
        QTest::newRow("none") << QStringLiteral("SELECT 1") << QByteArray("SELECT 1");
        // The expected bytes are the UTF-8 of the whole statement, so non-ASCII text must come
        // through unchanged.
        QTest::newRow("Polish text")
            << QStringLiteral("SELECT 'żółć', ?") << QStringLiteral("SELECT 'żółć', $1").toUtf8();
    }
    void placeholdersAreNumbered() {
        QFETCH(QString, sql);
        QFETCH(QByteArray, numbered);
        QCOMPARE(NumberedPlaceholders(sql), numbered);
    }

    // ParameterText gives the bytes sent for a value in text form.
    void valuesAreWrittenAsText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("text") << QVariant(QStringLiteral("Łódź \"x\" 'y'"))
                              << QStringLiteral("Łódź \"x\" 'y'").toUtf8();
        QTest::newRow("text with NUL")
            << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QByteArray("ab");
        // A QVariant holding QString() gives empty bytes, while one made from the QString meta
        // type alone gives no text (see the null cases).
        QTest::newRow("empty text") << QVariant(QString()) << QByteArray("");
        // This value lies beyond the integers a double holds exactly (2^53 = 9007199254740992), so
        // the exact digits show that an integer never passes through double.
        QTest::newRow("whole number")
            << QVariant(qint64(-9007199254740993)) << QByteArray("-9007199254740993");
        QTest::newRow("int") << QVariant(42) << QByteArray("42");
        QTest::newRow("price") << QVariant(89.99) << QByteArray("89.99");
        // Doubles are written with the fewest digits that read back to the same value: 89.99 stays
        // short, 0.1+0.2 needs seventeen digits, and 3.0 becomes "3".
        QTest::newRow("tiny") << QVariant(0.1 + 0.2) << QByteArray("0.30000000000000004");
        QTest::newRow("whole double") << QVariant(3.0) << QByteArray("3");
        QTest::newRow("true") << QVariant(true) << QByteArray("true");
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QByteArray("2024-02-29");
        QTest::newRow("moment") << QVariant(QDateTime(QDate(2024, 5, 20), QTime(7, 8, 9, 10)))
                                << QByteArray("2024-05-20 07:08:09.010");
        // Bytes go out in PostgreSQL's hex form: a \x prefix, then two hex digits per byte.
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\xff", 2)) << QByteArray("\\x01ff");
    }
    void valuesAreWrittenAsText() {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, text);
        // An empty optional means the value is sent as NULL.
        const std::optional<QByteArray> written = ParameterText(value);
        QVERIFY(written);
        QCOMPARE(*written, text);
    }

    // Each of these four gives no text, so each is sent as NULL.
    void nullValuesAreNull_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("null moment") << QVariant(QMetaType(QMetaType::QDateTime));
        QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString));
    }
    void nullValuesAreNull() {
        QFETCH(QVariant, value);
        QVERIFY(!ParameterText(value));
    }

    // What the server stores from the values is what Qt's driver reads back, also while
    // a query of the driver still holds rows on the same connection.
    void serverStoresTheValues() {
        KW_REQUIRE_PG();
        PgTestDatabase pg;
        // A new UUID as the name gives every run its own Database name.
        Database db(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(db.open(pg.settings()));
        db.execute(QStringLiteral("CREATE TABLE t (ID serial PRIMARY KEY, a varchar(40), "
                                  "n float8, d date, m timestamp, i integer)"));
        // The connection must give a server handle, or the test fails here.
        QVERIFY(ServerHandle(db.connection()));
        const QString text = QStringLiteral("O'Brien \"?\" — żółć");
        // m is given as text for a timestamp column and is read back below as a QDateTime with
        // milliseconds; 0.1+0.2 must come back exactly.
        const qint64 first = db.insert(
            QStringLiteral("INSERT INTO t (a,n,d,m,i) VALUES (?,?,?,?,?)"),
            {text, 0.1 + 0.2, QDate(2024, 2, 29), QStringLiteral("2024-05-20 07:08:09.010"), -7});
        QVERIFY(first > 0);
        // A query whose rows are not all read, then a write on the same connection.
        QSqlQuery open = db.OpenQuery(QStringLiteral("SELECT ID FROM t"));
        // This two-row insert runs while open still holds unread rows. The first row has QString()
        // for a and typed nulls for the rest; the second has extreme values.
        db.execute(QStringLiteral("INSERT INTO t (a,n,d,m,i) VALUES (?,?,?,?,?),(?,?,?,?,?)"),
                   {QString(), QVariant(QMetaType(QMetaType::Double)),
                    QVariant(QMetaType(QMetaType::QDate)), QVariant(QMetaType(QMetaType::QString)),
                    QVariant(QMetaType(QMetaType::Int)), QStringLiteral("b"), 1e300,
                    QDate(1900, 1, 1), QStringLiteral("1999-12-31 23:59:59.999"), 0});
        QSqlQuery row = db.OpenQuery(QStringLiteral("SELECT a,n,d,m,i FROM t WHERE ID=?"), {first});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), text);
        QCOMPARE(row.value(1).toDouble(), 0.1 + 0.2);
        QCOMPARE(row.value(2).toDate(), QDate(2024, 2, 29));
        QCOMPARE(row.value(3).toDateTime(), QDateTime(QDate(2024, 5, 20), QTime(7, 8, 9, 10)));
        QCOMPARE(row.value(4).toInt(), -7);
        // Exactly one row: QString() was stored as empty text, and each typed null as NULL,
        // including the typed null text sent for the timestamp m.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE a='' AND n IS NULL AND "
                                          "d IS NULL AND m IS NULL AND i IS NULL"))
                     .toInt(),
                 1);
        // 1e300 comes back exactly, so no digits are lost on the way.
        QCOMPARE(db.scalar(QStringLiteral("SELECT n FROM t WHERE a='b'")).toDouble(), 1e300);
    }

    // A refused statement reports the server's SQLSTATE; inside a transaction nothing of
    // the write stays.
    void refusalCarriesTheSqlState() {
        KW_REQUIRE_PG();
        PgTestDatabase pg;
        Database db(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(db.open(pg.settings()));
        // The unique varchar(3) column makes a second 'x' a violation.
        db.execute(QStringLiteral("CREATE TABLE t (ID serial PRIMARY KEY, a varchar(3) UNIQUE)"));
        {
            // The block is left without a commit call, and the count below shows the first insert
            // did not stay either.
            Database::Transaction transaction(db);
            db.execute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {QStringLiteral("x")});
            try {
                db.execute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {QStringLiteral("x")});
                QFAIL("a duplicate was stored");
            } catch (const DbError& error) {
                // 23505 is the SQLSTATE for a unique violation, and the error must not be mistaken
                // for a lost connection.
                QCOMPARE(error.code(), QStringLiteral("23505"));
                QVERIFY(!error.isConnectionLost());
            }
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstServerStatement)
#include "tst_server_statement.moc"
