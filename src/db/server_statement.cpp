/*
 * Runs statements on a PostgreSQL connection through libpq directly, using the handle that Qt's
 * driver already holds. ServerHandle takes the PGconn out of the driver. FreeServerConnection then
 * drains whatever results the driver left pending before ExecuteOnServer sends anything of its
 * own. ExecuteOnServer turns each QVariant into a text parameter with ParameterText and rewrites
 * "?" marks as "$n" with NumberedPlaceholders. It sends both in a single PQexecParams call and
 * folds the answer into a ServerOutcome.
 */
#include "db/server_statement.h"

#include "db/database.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <cmath>
#include <libpq-fe.h>
#include <memory>

namespace kw {

// The driver's handle is a QVariant whose type name is a libpq pointer type, spelled "PGconn*" or
// "pg_conn*". A closed connection, a driver without a handle or any other type name yields nullptr
// rather than a misread pointer.
PGconn* ServerHandle(const QSqlDatabase& connection) {
    if (!connection.isOpen() || !connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant stores the pointer itself, so constData points at a PGconn* that is read out.
    return *static_cast<PGconn* const*>(handle.constData());
}

// Walks the text once, remembering the quote character of an open quoted run. Only that same
// character closes the run, so a doubled quote closes and reopens it and stays consistent.
// Example: "a=? AND b='?' AND c=?" becomes "a=$1 AND b='?' AND c=$2".
QByteArray NumberedPlaceholders(const QString& sql) {
    QString numbered;
    // Extra room because each "$n" is longer than the "?" it replaces.
    numbered.reserve(sql.size() + sql.size() / 4);
    QChar quote; // the quote character of the text or name being read, null outside one
    int number = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            numbered += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            numbered += c;
        } else if (c == QLatin1Char('?')) {
            // Numbering starts at 1 because of the pre-increment.
            numbered += QLatin1Char('$') + QString::number(++number);
        } else {
            numbered += c;
        }
    }
    return numbered.toUtf8();
}

namespace {

// PostgreSQL accepts "NaN", "Infinity" and "-Infinity" as floating-point input. The shortest form
// round-trips exactly, e.g. 0.1 is written "0.1", and always uses "." whatever the locale.
QByteArray doubleText(double value) {
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// A null variant gives nullopt, which ExecuteOnServer sends as a null pointer, that is SQL NULL.
// Unsigned types are read as ULongLong so large values do not turn negative. A date-time is
// written without an offset. Bytes go in the hex bytea form, e.g. 0x01 0xAB becomes "\x01ab". Any
// other type falls back to its toString text.
std::optional<QByteArray> ParameterText(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return BoundValue(value).toString().toUtf8();
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toULongLong());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return QByteArrayLiteral("\\x") + value.toByteArray().toHex();
    default:
        return value.toString().toUtf8();
    }
}

// PQgetResult returns each leftover result until it returns null, and each one is cleared. The
// connection is usable afterwards unless libpq still reports a command in progress. Idle and
// in-transaction states both count as free.
bool FreeServerConnection(PGconn* connection) {
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        return false;
    // Qt's driver reads a query's rows one at a time and leaves the end of its last
    // result unread; the driver discards it before its own next statement as well.
    while (PGresult* pending = PQgetResult(connection))
        PQclear(pending);
    return PQtransactionStatus(connection) != PQTRANS_ACTIVE;
}

ServerOutcome ExecuteOnServer(PGconn* connection, const QString& sql, const QVariantList& params) {
    // Owns the parameter texts until PQexecParams returns. Both vectors are reserved up front so
    // no reallocation happens while pointers into them are collected.
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(params.size());
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const QVariant& param : params) {
        texts.push_back(ParameterText(param));
        values.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    const QByteArray statement = NumberedPlaceholders(sql);
    // Null types let the server infer each parameter's type. Null lengths and formats mean every
    // parameter is text, and the final 0 asks for text results. The unique_ptr clears the result
    // on every return path.
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexecParams(connection, statement.constData(), int(values.size()), nullptr, values.data(),
                     nullptr, nullptr, 0),
        &PQclear);
    ServerOutcome outcome;
    // A null result, which libpq returns when it cannot even build one, counts as a fatal error.
    // Its message is then taken from the connection instead of from a result.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    outcome.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!outcome.ok) {
        outcome.error = QString::fromUtf8(result ? PQresultErrorMessage(result.get())
                                                 : PQerrorMessage(connection))
                            .trimmed();
        if (result)
            outcome.sqlState =
                QString::fromLatin1(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
        return outcome;
    }
    // firstValue is set only when rows came back and the first cell is not NULL; otherwise it
    // stays an invalid QVariant. It always holds the cell's text.
    if (status == PGRES_TUPLES_OK && PQntuples(result.get()) > 0 && PQnfields(result.get()) > 0 &&
        !PQgetisnull(result.get(), 0, 0))
        outcome.firstValue = QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
    return outcome;
}

} // namespace kw
