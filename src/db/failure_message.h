#pragma once

#include "db/database.h"

#include <QString>

namespace kw {

// What the user was doing when the database failed, and so what became of it.
enum class DbTask {
    Connect,       // opening the connection
    Read,          // loading a list or a window: nothing was changed
    SaveDocument,  // storing a document: it was not stored, the window keeps it
    SaveData,      // storing other data (a client, goods, settings): not stored
    Change,        // a change made at once (a delete, a colour mark): nothing changed
    DocumentSaved, // the document is stored; something after the save failed
    SaveUnknown,   // the connection broke around the commit and could not be checked
};

// The message for a database failure: what happened, what became of the user's work and
// what to do, in Polish. The driver's own text goes only to `details`.
struct DbFailureMessage {
    QString text;
    QString details;
};
DbFailureMessage DescribeDbFailure(const DbError& error, DbTask task, bool serverMode);

// Tells the user, captioned "UWAGA", with the driver's text folded away in the
// message's details, and writes that text to the program's log. A `lead` names what
// failed on the message's first line. A lost connection is marked as told on `database`.
void ShowDbFailure(Database& database, const DbError& error, DbTask task,
                   const QString& lead = QString());
// The same for the program's own database, for the windows (program_failure.cpp, part of
// the window library).
void ShowDbFailure(const DbError& error, DbTask task, const QString& lead = QString());
void ShowDbFailure(const DbFailureMessage& message, const QString& lead = QString());

} // namespace kw
