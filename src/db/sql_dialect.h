#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace kw {

enum class Backend { Sqlite, Postgres };

// What differs between the two back-ends. Everything else is written once in a form
// both accept: "LIMIT 1" for one row, double quotes only around names with a hyphen
// (e.g. "nip-prefix"), -1/0 for Booleans, every value a bound parameter.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    virtual Backend backend() const = 0;

    // Type names used in table definitions.
    virtual QString identityColumn() const = 0; // the whole "ID" column definition
    virtual QString dateType() const = 0;
    virtual QString memoType() const = 0;
    virtual QString booleanType() const = 0;

    // The current time inside SQL.
    virtual QString currentTimeExpr() const = 0;
    // "ALTER TABLE t ALTER COLUMN c <type>"; empty where the back-end needs none.
    virtual QString alterColumnType(const QString& table, const QString& column,
                                    const QString& type) const = 0;
    // A name as written in SQL: plain words stay as they are, others get double quotes.
    QString quoteName(const QString& name) const;

    // Values bound to date and date-time columns, and back.
    virtual QVariant dateValue(const QDate& date) const = 0;
    virtual QVariant dateTimeValue(const QDateTime& moment) const = 0;
    static QDate toDate(const QVariant& value);
    static QDateTime toDateTime(const QVariant& value);

    static std::unique_ptr<SqlDialect> create(Backend backend);
};

} // namespace kw
