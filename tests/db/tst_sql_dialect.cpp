/*
 * Checks how SqlDialect turns stored values into dates and date-times, and that the SQLite dialect
 * writes values that its own readers turn back unchanged. Each data row feeds
 * storedTextsBecomeDates, which compares toDateTime with the expected moment and toDate with that
 * moment's date. An invalid expected QDateTime therefore also demands a null QDate.
 */
#include "db/sql_dialect.h"

#include <QTest>

using kw::SqlDialect;

class TstSqlDialect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedTextsBecomeDates_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2012, 3, 5);
        QTest::newRow("date only")
            << QVariant(QStringLiteral("2012-03-05")) << QDateTime(day, QTime(0, 0));
        QTest::newRow("minutes") << QVariant(QStringLiteral("2012-03-05 14:30"))
                                 << QDateTime(day, QTime(14, 30));
        QTest::newRow("seconds with T")
            << QVariant(QStringLiteral("2012-03-05T14:30:15")) << QDateTime(day, QTime(14, 30, 15));
        QTest::newRow("milliseconds") << QVariant(QStringLiteral("2012-03-05 14:30:15.123"))
                                      << QDateTime(day, QTime(14, 30, 15, 123));
        QTest::newRow("tenths") << QVariant(QStringLiteral("2012-03-05 14:30:15.5"))
                                << QDateTime(day, QTime(14, 30, 15, 500));
        QTest::newRow("blanks around")
            << QVariant(QStringLiteral(" 2012-03-05 ")) << QDateTime(day, QTime(0, 0));
        QTest::newRow("a date value") << QVariant(day) << QDateTime(day, QTime(0, 0));
        // Null, empty, unparsable, month-13 and slash-separated inputs must all give an invalid
        // QDateTime and, through expected.date(), a null QDate.
        QTest::newRow("null") << QVariant() << QDateTime();
        QTest::newRow("empty") << QVariant(QString()) << QDateTime();
        QTest::newRow("not a date") << QVariant(QStringLiteral("wczoraj rano")) << QDateTime();
        QTest::newRow("month 13") << QVariant(QStringLiteral("2012-13-05")) << QDateTime();
        QTest::newRow("slashes") << QVariant(QStringLiteral("2012/03/05")) << QDateTime();
    }
    void storedTextsBecomeDates() {
        QFETCH(QVariant, stored);
        QFETCH(QDateTime, expected);
        QCOMPARE(SqlDialect::toDateTime(stored), expected);
        QCOMPARE(SqlDialect::toDate(stored), expected.date());
    }

    // Unlike the rows above, a valid day with an impossible hour splits the two readers:
    // toDateTime gives an invalid value, while toDate still keeps 5 March 2012.
    void aBadTimeKeepsTheDayForDateColumns() {
        const QVariant stored(QStringLiteral("2012-03-05 25:00"));
        QCOMPARE(SqlDialect::toDateTime(stored), QDateTime());
        QCOMPARE(SqlDialect::toDate(stored), QDate(2012, 3, 5));
    }

    void sqliteWritesWhatItReads() {
        const auto dialect = SqlDialect::create(kw::Backend::Sqlite);
        // The 42 milliseconds make the round trip prove that the written text keeps sub-second
        // precision, not only the seconds.
        const QDateTime moment(QDate(2026, 12, 13), QTime(9, 5, 7, 42));
        QCOMPARE(SqlDialect::toDateTime(dialect->dateTimeValue(moment)), moment);
        QCOMPARE(SqlDialect::toDate(dialect->dateValue(moment.date())), moment.date());
    }
};

QTEST_GUILESS_MAIN(TstSqlDialect)
#include "tst_sql_dialect.moc"
