#include "db/open_database.h"

#include "db/database.h"
#include "db/schema.h"

namespace kw {

bool OpenProgramDatabase(Database& db) {
    if (!db.Connect(true))
        return false;
    try {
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
