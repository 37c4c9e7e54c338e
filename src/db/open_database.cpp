#include "db/open_database.h"

#include "db/database.h"
#include "db/schema.h"

namespace kw {

bool OpenProgramDatabase(Database& db) {
    if (!db.Connect(true))
        return false;
    try {
        if (!db.serverMode())
            CreateLocalSchema(db);
        UpgradeSchema(db, false);
    } catch (const DbError&) {
        // A failed upgrade step has rolled itself back; the program works on with
        // the schema as it is, as it does with a failed connection.
    }
    return db.isOpen();
}

} // namespace kw
