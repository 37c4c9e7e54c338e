/*
 * Checks SqliteStatement against a fresh SQLite file for each test function. init opens the file
 * in a temporary directory and creates a one-column table t; cleanup drops the database before the
 * directory. The helper stored() empties t, inserts one value through SqliteStatement on the
 * connection's raw handle, then reads back SQLite's own typeof() and the value through QSqlQuery.
 * Each data row therefore states both the storage class SQLite chose and the value Qt returns.
 */
#include "db/database.h"
#include "db/sqlite_statement.h"
#include "support/test_env.h"

#include <QSqlQuery>
#include <QTest>

using namespace kw;
using namespace kw::test;

// A statement run straight through SQLite stores each value as Qt's driver stores it.
class TstSqliteStatement : public QObject {
    Q_OBJECT
private:
    // Declared before db_, so on destruction the database closes before the directory holding its
    // file is removed; cleanup resets them in that same order.
    std::unique_ptr<TempDataDir> dir_;
    std::unique_ptr<Database> db_;

    // The type SQLite keeps and the value as Qt reads it back.
    std::pair<QString, QVariant> stored(const QVariant& value) {
        // Clearing t first leaves exactly one row, so the single next() reads the value just
        // inserted. If even that row is missing, an empty pair is returned and the comparison
        // fails.
        db_->execute(QStringLiteral("DELETE FROM t"));
        SqliteStatement statement(SqliteHandle(db_->connection()),
                                  QStringLiteral("INSERT INTO t (v) VALUES (?)"));
        statement.run({value});
        QSqlQuery query = db_->OpenQuery(QStringLiteral("SELECT typeof(v), v FROM t"));
        if (!query.next())
            return {};
        return {query.value(0).toString(), query.value(1)};
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("statement_test"));
        ConnectionSettings settings;
        settings.sqliteFile = dir_->file(QStringLiteral("baza.sqlite"));
        QVERIFY(db_->Connect(settings, false));
        db_->execute(QStringLiteral("CREATE TABLE t (v)"));
    }
    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    void storesAsQtsDriver_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("text") << QVariant(QStringLiteral("Łódź")) << "text"
                              << QVariant(QStringLiteral("Łódź"));
        QTest::newRow("empty text")
            << QVariant(QStringLiteral("")) << "text" << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString()) << "null" << QVariant();
        QTest::newRow("invalid") << QVariant() << "null" << QVariant();
        // Integers come back as qint64, so an int of -7 and a bool true (stored as integer 1) are
        // expected in that wider type.
        QTest::newRow("int") << QVariant(-7) << "integer" << QVariant(qint64(-7));
        QTest::newRow("long") << QVariant(qint64(1) << 40) << "integer"
                              << QVariant(qint64(1) << 40);
        QTest::newRow("bool") << QVariant(true) << "integer" << QVariant(qint64(1));
        QTest::newRow("double") << QVariant(12.5) << "real" << QVariant(12.5);
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3)) << "blob"
                               << QVariant(QByteArray("a\0b", 3));
        // A QDate is not stored as a number: it lands as ISO text, 2024-03-01.
        QTest::newRow("date") << QVariant(QDate(2024, 3, 1)) << "text"
                              << QVariant(QStringLiteral("2024-03-01"));
    }
    void storesAsQtsDriver() {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QVariant, readBack);
        const auto [storedType, storedValue] = stored(value);
        QCOMPARE(storedType, type);
        // Nullness is checked apart from the value, and values are compared as strings, so a
        // qint64 read back still matches an expected value of another numeric type.
        QCOMPARE(storedValue.isNull(), readBack.isNull());
        if (!readBack.isNull())
            QCOMPARE(storedValue.toString(), readBack.toString());
    }

    // A refused row throws with SQLite's message and leaves the statement ready to run.
    void refusedRowThrowsAndTheNextRuns() {
        db_->execute(QStringLiteral("CREATE TABLE u (v NOT NULL)"));
        SqliteStatement statement(SqliteHandle(db_->connection()),
                                  QStringLiteral("INSERT INTO u (v) VALUES (?)"));
        try {
            statement.run({QVariant()});
            QFAIL("a NULL was stored");
        } catch (const DbError& error) {
            QVERIFY2(error.text().contains(QStringLiteral("NOT NULL")), qPrintable(error.text()));
        }
        // The same statement object runs again after the NOT NULL refusal, and exactly one row
        // lands in u. So a failed run must leave the statement reset rather than stuck on the
        // refused row.
        statement.run({1});
        QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM u")).toInt(), 1);
        // SQL that cannot be prepared makes the constructor itself throw, before any run.
        QVERIFY_THROWS_EXCEPTION(DbError, SqliteStatement(SqliteHandle(db_->connection()),
                                                          QStringLiteral("INSERT INTO nic")));
    }
};

QTEST_GUILESS_MAIN(TstSqliteStatement)
#include "tst_sqlite_statement.moc"
