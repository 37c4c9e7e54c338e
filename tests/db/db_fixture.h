#pragma once

#include "db/database.h"
#include "support/test_env.h"

#include <QVariantList>
#include <memory>
#include <optional>

namespace kw::test {

// An empty database of either back-end, opened on its own connection; the test's data
// folder and server database go away with it.
class EmptyDatabase {
public:
    // False when the back-end is not available here (no PostgreSQL test server).
    bool open(Backend backend);
    Database& db() { return *db_; }
    const TempDataDir& dataDir() const { return dir_; }
    const PgTestDatabase* pg() const { return pg_ ? &*pg_ : nullptr; }

private:
    TempDataDir dir_;
    std::optional<PgTestDatabase> pg_;
    std::unique_ptr<Database> db_;
};

// Every row of a query, each as its values in column order.
QList<QVariantList> rowsOf(Database& db, const QString& sql, const QVariantList& params = {});

// Creates the schema a database of its mode gets: the server one or the local one.
void createSchemaForMode(Database& db);

// Adds the rows "sqlite" and "postgres" of a test that runs on both back-ends.
void addBackendRows();
// The back-end of the current data row.
Backend currentBackend();

} // namespace kw::test
