/*
 * Reports a database failure for the program-wide connection that db() returns.
 */
#include "db/database.h"
#include "db/failure_message.h"

namespace kw {

void ShowDbFailure(const DbError& error, DbTask task, const QString& lead) {
    ShowDbFailure(db(), error, task, lead);
}

} // namespace kw
