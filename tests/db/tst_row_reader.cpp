// The row reader against QSqlQuery on the same rows of both back-ends: every cell reads
// as QSqlQuery's value converted the same way, bound values reach the statement as
// Database binds them, the Polish collation sorts, and failures raise DbError.
#include "db/polish_collation.h"
#include "db/row_reader.h"
#include "db_fixture.h"

#include <QCollator>
#include <QTest>
#include <algorithm>

using namespace kw;
using namespace kw::test;

namespace {

// Built from explicit UTF-8 bytes so the source file's encoding doesn't matter; the same value is
// used when inserting and when comparing.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// A table with a column of each kind the program stores, and rows of hard values.
void createProbe(Database& db) {
    // The date column's type and every date value come from the back-end's dialect, so the same
    // rows fit both back-ends.
    const SqlDialect& dialect = db.dialect();
    QVERIFY2(db.ExecuteSql(QStringLiteral("CREATE TABLE probe (k integer, n integer, r float, "
                                          "t VARCHAR(60), d %1)")
                               .arg(dialect.dateType())),
             qPrintable(db.lastError()));
    // Typed null variants, bound as NULL, give row 1 a null in n, r and t while k stays 1 and d
    // holds the dialect's value for an invalid date.
    const QVariant noNumber(QMetaType::fromType<int>());
    const QVariant noReal(QMetaType::fromType<double>());
    const QVariant noText(QMetaType::fromType<QString>());
    // Row 5 has a NUL inside its text, and the later tests read it back as "przedpo". Row 6 has an
    // empty text that is not null, and boundValues tells it apart from row 1's null. Rows 2 and 4
    // share a date so that an equality lookup finds two rows.
    const QList<QVariantList> rows = {
        {1, noNumber, noReal, noText, dialect.dateValue(QDate())},
        {2, 42, 12.5, QStringLiteral("Zażółć gęślą jaźń"), dialect.dateValue(QDate(2024, 5, 10))},
        {3, -2147483000, 0.1, kEmoji + QStringLiteral(" ŁÓDŹ ") + kEmoji,
         dialect.dateValue(QDate(2023, 12, 31))},
        {4, 0, -1e20, QStringLiteral("  z odstępami  "), dialect.dateValue(QDate(2024, 5, 10))},
        {5, 7, 3.0, QStringLiteral("przed") + QChar(0) + QStringLiteral("po"),
         dialect.dateValue(QDate(2000, 1, 1))},
        {6, 1, 2.0, QString(""), dialect.dateValue(QDate(2024, 2, 29))}};
    // A failing QVERIFY2 only returns from createProbe; openProbe learns of it through
    // QTest::currentTestFailed.
    for (const QVariantList& row : rows)
        QVERIFY2(db.ExecuteSql(QStringLiteral("INSERT INTO probe (k, n, r, t, d) VALUES "
                                              "(?,?,?,?,?)"),
                               row),
                 qPrintable(db.lastError()));
}

// Reads column 0 of every remaining row as an integer until next() reports the end.
QList<int> keysRead(RowReader& reader) {
    QList<int> keys;
    while (reader.next())
        keys.append(int(reader.integer(0)));
    return keys;
}

} // namespace

class TstRowReader : public QObject {
    Q_OBJECT
private:
    // The database of the current back-end with the probe table; false (after skipping)
    // when the back-end is not here.
    bool openProbe(EmptyDatabase& empty) {
        if (!empty.open(currentBackend()))
            return false;
        createProbe(empty.db());
        // A failed insert inside createProbe only left that function, so it is checked here to
        // keep the test from running on a half-filled table.
        return !QTest::currentTestFailed();
    }

private Q_SLOTS:
    void cellsReadAsQSqlQueryGivesThem_data() { addBackendRows(); }
    void cellsReadAsQSqlQueryGivesThem() {
        EmptyDatabase empty;
        if (!openProbe(empty))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        const QString sql = QStringLiteral("SELECT k, n, r, t, d FROM probe ORDER BY k");
        // Read first: the server takes one forward-only query at a time.
        const QList<QVariantList> expected = rowsOf(db, sql);
        // The six rows createProbe inserted.
        QCOMPARE(expected.size(), 6);
        RowReader reader(db, sql);
        QCOMPARE(reader.columnCount(), 5);
        for (int r = 0; r < expected.size(); ++r) {
            QVERIFY(reader.next());
            for (int c = 0; c < reader.columnCount(); ++c) {
                const QVariant& cell = expected[r][c];
                // For example "2/3" names row 2, column t, in the failure message.
                const QByteArray where = QByteArray::number(r) + "/" + QByteArray::number(c);
                QVERIFY2(reader.isNull(c) == cell.isNull(), where);
                QVERIFY2(reader.integer(c) == cell.toLongLong(), where);
                QVERIFY2(reader.real(c) == cell.toDouble(), where);
                QVERIFY2(reader.text(c) == cell.toString(), where);
                QVERIFY2(reader.value(c).isNull() == cell.isNull(), where);
                // Null cells are checked above only for being null; whole variants are compared
                // only when they hold a value.
                if (!cell.isNull())
                    QVERIFY2(reader.value(c) == cell, where);
                // textView gives text only for Text cells and is empty for every other kind, so a
                // caller checks kind before using it.
                if (reader.kind(c) == CellKind::Text)
                    QVERIFY2(reader.textView(c) == reader.text(c), where);
                else
                    QVERIFY2(reader.textView(c).isEmpty(), where);
            }
            // Columns 1 to 3 are n, r and t. Row 0 (k=1) holds nulls there and every other row an
            // integer, a real and a text, so the kind is decided per cell, not per column.
            const CellKind valueKinds[] = {CellKind::Integer, CellKind::Real, CellKind::Text};
            for (int c = 1; c <= 3; ++c)
                QCOMPARE(reader.kind(c), r == 0 ? CellKind::Null : valueKinds[c - 1]);
        }
        QVERIFY(!reader.next());
        // Calling next() past the end keeps returning false.
        QVERIFY(!reader.next()); // stays at the end
    }

    void textsKeepEveryCharacter_data() { addBackendRows(); }
    void textsKeepEveryCharacter() {
        EmptyDatabase empty;
        if (!openProbe(empty))
            KW_PG_UNAVAILABLE();
        // The bound 2 leaves out row 1 and its null text; rows 2 to 6 come in key order.
        RowReader reader(empty.db(), QStringLiteral("SELECT t, k FROM probe WHERE k>=? ORDER BY k"),
                         {2});
        QStringList texts;
        while (reader.next())
            texts.append(reader.text(reader.column(u"T")));
        // Row 5's NUL is gone, the spaces around row 4's text are kept, and row 6's empty text
        // compares equal to QString().
        QCOMPARE(texts, QStringList({QStringLiteral("Zażółć gęślą jaźń"),
                                     kEmoji + QStringLiteral(" ŁÓDŹ ") + kEmoji,
                                     QStringLiteral("  z odstępami  "), QStringLiteral("przedpo"),
                                     QString()}));
    }

    void columnsByNameIgnoringCase_data() { addBackendRows(); }
    void columnsByNameIgnoringCase() {
        EmptyDatabase empty;
        if (!openProbe(empty))
            KW_PG_UNAVAILABLE();
        RowReader reader(empty.db(), QStringLiteral("SELECT k, t AS Opis, d FROM probe"));
        QCOMPARE(reader.column(u"K"), 0);
        QCOMPARE(reader.column(u"opis"), 1);
        QCOMPARE(reader.column(u"OPIS"), 1);
        QCOMPARE(reader.column(u"d"), 2);
        // An unknown name gives -1, which callers must check before reading a cell.
        QCOMPARE(reader.column(u"brak"), -1);
    }

    // Texts with a NUL character are bound without it, dates as the dialect gives them,
    // null values (a null text too) as NULL, which matches nothing.
    void boundValues_data() { addBackendRows(); }
    void boundValues() {
        EmptyDatabase empty;
        if (!openProbe(empty))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        // Opens one reader per call with its own bound values and returns the keys it reads.
        const auto keys = [&db](const QString& where, const QVariantList& params) {
            RowReader reader(db,
                             QStringLiteral("SELECT k FROM probe WHERE ") + where +
                                 QStringLiteral(" ORDER BY k"),
                             params);
            return keysRead(reader);
        };
        // A NUL after "prz" in the bound text is dropped, so the value matches row 5's stored
        // "przedpo".
        QCOMPARE(keys(QStringLiteral("t=?"),
                      {QStringLiteral("prz") + QChar(0) + QStringLiteral("edpo")}),
                 QList<int>{5});
        QCOMPARE(keys(QStringLiteral("d=?"), {db.dialect().dateValue(QDate(2024, 5, 10))}),
                 QList<int>({2, 4}));
        // This half-open range over 2024 takes rows 2, 4 and 6. Row 6's leap day falls inside it;
        // row 3's last day of 2023 does not.
        QCOMPARE(keys(QStringLiteral("d>=? AND d<?"), {db.dialect().dateValue(QDate(2024, 1, 1)),
                                                       db.dialect().dateValue(QDate(2025, 1, 1))}),
                 QList<int>({2, 4, 6}));
        // n>0 leaves out row 1 (null), row 3 (negative) and row 4 (zero); r<10 then leaves out row
        // 2's 12.5, which leaves 5 and 6.
        QCOMPARE(keys(QStringLiteral("n>? AND r<?"), {qint64(0), 10.0}), QList<int>({5, 6}));
        // A typed null and a null QString are both bound as NULL, and t=NULL is never true, so
        // neither matches any row; only the empty literal matches row 6.
        QCOMPARE(keys(QStringLiteral("t=?"), {QVariant(QMetaType::fromType<QString>())}),
                 QList<int>());
        QCOMPARE(keys(QStringLiteral("t=?"), {QString()}), QList<int>());
        QCOMPARE(keys(QStringLiteral("t=?"), {QStringLiteral("")}), QList<int>{6});
    }

    void collatedOrder_data() { addBackendRows(); }
    // Eight names under key 100 are ordered by the server through PolishOrder and compared with a
    // sort done in C++ by PolishCompare.
    void collatedOrder() {
        EmptyDatabase empty;
        if (!openProbe(empty))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        QStringList names = {QStringLiteral("Łódź"),  QStringLiteral("lublin"),
                             QStringLiteral("Zebra"), QStringLiteral("łabędź"),
                             QStringLiteral("ania"),  QStringLiteral("Ąb"),
                             QStringLiteral("Ćma"),   QStringLiteral("cyna")};
        for (const QString& name : names)
            QVERIFY(
                db.ExecuteSql(QStringLiteral("INSERT INTO probe (k, t) VALUES (100, ?)"), {name}));
        RowReader reader(db,
                         QStringLiteral("SELECT t FROM probe WHERE k=? ORDER BY ") +
                             PolishOrder(db, QStringLiteral("t")),
                         {100});
        QStringList read;
        while (reader.next())
            read.append(reader.text(0));
        // The expected order comes from PolishCompare alone, so it doesn't depend on the server's
        // collation.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return PolishCompare(a, b) < 0; });
        QCOMPARE(read, names);
        // Fixed ends guard against both sides agreeing on a wrong order: a byte-wise order would
        // put "Zebra" before "ania".
        QCOMPARE(read.first(), QStringLiteral("ania"));
        QCOMPARE(read.last(), QStringLiteral("Zebra"));
    }

    void failuresRaiseDbError_data() { addBackendRows(); }
    void failuresRaiseDbError() {
        EmptyDatabase empty;
        if (!openProbe(empty))
            KW_PG_UNAVAILABLE();
        Database& db = empty.db();
        // Reads the statement to its end and returns the DbError text, or an empty string when
        // nothing was thrown. The try covers both the constructor and next(), so an error from
        // either is caught.
        const auto failure = [&db](const QString& sql, const QVariantList& params) {
            try {
                RowReader reader(db, sql, params);
                while (reader.next()) {
                }
            } catch (const DbError& error) {
                return error.text();
            }
            return QString();
        };
        const QString missing = failure(QStringLiteral("SELECT k FROM brak_tabeli"), {});
        QVERIFY2(missing.contains(QStringLiteral("brak_tabeli")), qPrintable(missing));
        // The thrown text is also what the Database then reports as its last error.
        QCOMPARE(db.lastError(), missing);
        // Two values for one placeholder must throw too.
        QVERIFY(!failure(QStringLiteral("SELECT k FROM probe WHERE k=?"), {1, 2}).isEmpty());
        {
            // The connection works on after a failure.
            RowReader reader(db, QStringLiteral("SELECT k FROM probe WHERE k=?"), {2});
            QCOMPARE(keysRead(reader), QList<int>{2});
        }
        // After close, the reader fails with the fixed message below instead of a driver error.
        db.close();
        QCOMPARE(failure(QStringLiteral("SELECT k FROM probe"), {}),
                 QStringLiteral("Brak połączenia z bazą danych."));
    }
};

QTEST_GUILESS_MAIN(TstRowReader)
#include "tst_row_reader.moc"
