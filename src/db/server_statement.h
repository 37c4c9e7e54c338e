#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

typedef struct pg_conn PGconn;

class QSqlDatabase;

// Statements with values sent to a PostgreSQL server through libpq in one round trip
// (PQexecParams): the values travel apart from the statement's text, as parameters
// whose types the server takes from where they are used. Qt's driver sends the same
// statement as PREPARE, EXECUTE with the values written into its text, and DEALLOCATE:
// three round trips and the values parsed as SQL.
namespace kw {

// libpq's handle of an open server connection; nullptr for any other connection.
PGconn* ServerHandle(const QSqlDatabase& connection);

// `sql` with its "?" placeholders numbered "$1", "$2", ... as the server takes them; a
// question mark inside a quoted text or a quoted name stays as it is.
QByteArray NumberedPlaceholders(const QString& sql);

// A value as a parameter's text; nothing for NULL. Numbers and moments are written
// without regard to the process locale: a double as its shortest exact form, a date as
// "yyyy-MM-dd", a moment as the wall-clock time "yyyy-MM-dd HH:mm:ss.zzz".
std::optional<QByteArray> ParameterText(const QVariant& value);

// What the server answered.
struct ServerOutcome {
    bool ok = false;
    QString error;       // the server's (or libpq's) message when not ok
    QString sqlState;    // the SQLSTATE when the server sent one
    QVariant firstValue; // the first column of the first row, when rows came back
};

// Runs `sql` with `params` on `connection` in one round trip.
ServerOutcome ExecuteOnServer(PGconn* connection, const QString& sql, const QVariantList& params);

// Makes the connection free for a statement of its own: what is left of the rows of
// Qt's driver's last query is read and dropped (the driver does the same before its
// next statement). False when the connection is not open.
bool FreeServerConnection(PGconn* connection);

} // namespace kw
