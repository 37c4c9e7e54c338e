#pragma once

#include <QAnyStringView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace kw {

class Database;

// How a cell of the current row is stored.
enum class CellKind { Null, Integer, Real, Text, Other };

// Reads the rows of one SELECT cell by cell, for lists of many rows. Each getter gives
// what QSqlQuery::value(c) converted the same way would give, without building a QVariant
// for every cell of every row: on the database file the rows come straight from SQLite
// (texts as UTF-8, which SQLite holds without translating them), on the server from a
// forward-only QSqlQuery. Values are bound as Database binds them; the Polish collation
// works in the SQL as it does there. The reader must not outlive the open connection.
class RowReader {
public:
    // Runs the query with its bound values, positioned before the first row.
    // Throws DbError (the back-end's message) when the connection is closed or the
    // statement fails.
    RowReader(Database& db, const QString& sql, const QVariantList& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row; false after the last one. Throws DbError.
    bool next();

    int columnCount() const;
    // The position of a result column by its name, ignoring letter case; -1 when the
    // result has none.
    int column(QStringView name) const;

    // The cells of the current row, by column position.
    CellKind kind(int c) const;
    bool isNull(int c) const { return kind(c) == CellKind::Null; }
    // As QVariant::toLongLong, toDouble and toString of the cell (0 or empty for NULL).
    qint64 integer(int c) const;
    double real(int c) const;
    QString text(int c) const;
    // A text cell's characters without copying them, valid until next(); empty for a
    // cell that is not stored as text.
    QAnyStringView textView(int c) const;
    // The cell as QSqlQuery::value gives it.
    QVariant value(int c) const;

    // One way of reading rows: SQLite's own statement or the server's query.
    class Source;

private:
    std::unique_ptr<Source> source_;
};

} // namespace kw
