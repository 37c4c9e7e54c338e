#include "db/open_database.h"

#include "core/prompter.h"
#include "db/database.h"
#include "db/schema.h"

namespace kw {
namespace {

// A database a newer program version made is left as it is, with a warning.
bool warnAboutNewerDatabase(Database& db) {
    if (!db.hasTable(QStringLiteral("firmy")))
        return false;
    const int stored = StoredSchemaVersion(db);
    if (!IsNewerThanProgram(stored))
        return false;
    prompter().message(QStringLiteral("UWAGA"), NewerDatabaseWarning(stored), MessageIcon::Warning);
    return true;
}

} // namespace

bool OpenProgramDatabase(Database& db) {
    if (!db.Connect(true))
        return false;
    try {
        if (warnAboutNewerDatabase(db))
            return true;
        if (db.serverMode())
            UpgradeSchema(db, false);
        else
            CreateLocalSchema(db);
    } catch (const DbError& error) {
        // The failed step has rolled itself back. Working on with a schema the windows
        // do not expect could damage data, so the program goes on as it does after a
        // failed connection.
        db.failConnection(error.text());
    }
    return db.isOpen();
}

} // namespace kw
