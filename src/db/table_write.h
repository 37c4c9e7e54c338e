#pragma once

#include "db/database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <initializer_list>
#include <utility>

// The one way rows are written: INSERT and UPDATE statements built from a list of
// columns and values, every text checked against its column's width from the table
// layout before anything is sent. A text that does not fit is refused with a message
// that names the field as the user sees it; nothing is ever cut on the way.
namespace kw {

// Column names with the values one write stores in them, in order. A text that is
// absent (a null QString) is stored as empty text, never as NULL.
class ColumnValues {
public:
    ColumnValues() = default;
    // Values stored as they are, in the order given.
    ColumnValues(std::initializer_list<std::pair<QString, QVariant>> values);

    ColumnValues& add(const QString& column, const QVariant& value);
    // A text as it is stored: trimmed of blanks and line breaks at both ends.
    ColumnValues& addText(const QString& column, const QString& text);
    ColumnValues& append(const ColumnValues& other);

    const QStringList& columns() const { return columns_; }
    const QVariantList& values() const { return values_; }
    qsizetype size() const { return columns_.size(); }

private:
    QStringList columns_;
    QVariantList values_;
};

// Where a value of a column is typed: the field's caption and the window (or the part
// of a window) that holds it.
struct FieldLabel {
    QString caption;
    QString place;
};
// The label of `column` of `table` (a preview twin "_tmp" as its table); for a column
// no window types, the column's own name.
FieldLabel FieldLabelOf(const QString& table, const QString& column);

// The message for a text longer than its field holds: the field's label and window,
// the limit in characters and at most the first 40 characters of the text.
QString TextTooLongMessage(const FieldLabel& label, int limit, const QString& text);

// A text longer than its column, found before anything was written.
class TextTooLong : public DbError {
public:
    TextTooLong(const QString& table, const QString& column, int limit, const QString& text);
    const QString& table() const { return table_; }
    const QString& column() const { return column_; }
    int limit() const { return limit_; }

private:
    QString table_;
    QString column_;
    int limit_;
};

// Throws TextTooLong when `text` is longer than `limit` characters (a limit of 0 or less
// takes any length); `table` and `column` name the field in the message.
void CheckTextLimit(const QString& table, const QString& column, int limit, const QString& text);
// Throws TextTooLong for the first text of `values` that is longer (in characters) than
// its column of `table` holds.
void CheckTextWidths(const QString& table, const ColumnValues& values);

// "INSERT INTO table (...) VALUES (...)" after the width check; the new row's ID.
// Throws DbError.
qint64 InsertRow(Database& database, const QString& table, const ColumnValues& row);
// "UPDATE table SET ... WHERE ID=id" after the width check. Throws DbError.
void UpdateRow(Database& database, const QString& table, qint64 id, const ColumnValues& row);
// Several rows with the same columns, many to a statement (one round trip per chunk),
// every row checked before the first statement. Throws DbError.
void InsertRows(Database& database, const QString& table, const QVector<ColumnValues>& rows);

// The cell `column` (matched without regard to letter case) of the query's current row:
// its text (trimmed, empty for NULL) or its calendar date (invalid for NULL). A column
// the row lacks reads as NULL.
QString ColumnText(const QSqlQuery& row, const QString& column);
QDate ColumnDate(const QSqlQuery& row, const QString& column);

} // namespace kw
