/*
 * Prepares one SQLite statement and runs it many times, binding each QVariant through SQLite's own
 * calls the way Qt's SQLite driver would, so stored values look the same either way. The
 * constructor prepares the statement and the destructor finalizes it. Each run binds, steps once,
 * then resets and clears the bindings. lastError reads the connection's latest message and
 * extended code into a DbError.
 */
#include "db/sqlite_statement.h"

#include "db/database.h"

#include <QDateTime>
#include <sqlite3.h>

namespace kw {
namespace {

// Whether Qt's driver binds the value as NULL.
bool boundAsNull(const QVariant& value) {
    // A null QString or QByteArray counts as NULL, but an empty one does not. Example:
    // QVariant(QString()) binds NULL, while QVariant(QString("")) binds empty text.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        // A valid QDate converts to a valid date-time. A valid QTime has no date-time but a valid
        // time, so only values where both conversions fail become NULL.
        return !value.toDateTime().isValid() && !value.toTime().isValid();
    default:
        return false;
    }
}

// The length is given in bytes, two per UTF-16 unit. With lasting set, SQLITE_STATIC makes SQLite
// use the caller's buffer, which must outlive the step. Otherwise SQLITE_TRANSIENT makes SQLite
// copy it, which temporaries need.
int bindText(sqlite3_stmt* statement, int index, const QString& text, bool lasting) {
    return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2),
                               lasting ? SQLITE_STATIC : SQLITE_TRANSIENT);
}

int bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (boundAsNull(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QString: // lives in the caller's list until the statement has run
        return bindText(statement, index, *static_cast<const QString*>(value.constData()), true);
    // Bound without a copy, so the QByteArray in the caller's list must live until the statement
    // has run.
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()),
                                 SQLITE_STATIC);
    }
    // A Bool is stored as 0 or 1.
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(statement, index, value.toInt());
    // UInt goes through int64 so values above INT_MAX stay positive.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    // A QDate takes the default branch and is bound as its variant text.
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs), false);
    case QMetaType::QTime:
        return bindText(statement, index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                        false);
    default:
        return bindText(statement, index, value.toString(), false);
    }
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* connection, const QString& sql)
    : connection_(connection) {
    if (sqlite3_prepare16_v2(connection_, sql.utf16(), int(sql.size() * 2), &statement_, nullptr) !=
        SQLITE_OK)
        throw lastError();
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

// Binding stops at the first failing call, and then the statement is not stepped. Parameters are
// numbered from 1.
void SqliteStatement::run(const QVariantList& values) {
    int result = SQLITE_OK;
    for (int i = 0; i < values.size() && result == SQLITE_OK; ++i)
        result = bind(statement_, i + 1, values[i]);
    if (result == SQLITE_OK)
        result = sqlite3_step(statement_);
    const bool failed = result != SQLITE_DONE && result != SQLITE_ROW;
    // The error is read before the reset, which could otherwise replace the connection's message.
    const DbError error = failed ? lastError() : DbError(QString());
    // Reset and clear run on success and failure alike, so the statement can run again and no
    // binding keeps pointing into the caller's values.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    if (failed)
        throw error;
}

DbError SqliteStatement::lastError() const {
    return DbError(QString::fromUtf8(sqlite3_errmsg(connection_)),
                   QString::number(sqlite3_extended_errcode(connection_)));
}

} // namespace kw
