#pragma once

#include <QString>

namespace kw {

class Database;
struct ConnectionSettings;

// Connects the program's database context with `settings`, creates the tables of a new
// database file and brings the schema up to date. False when the connection could not
// be opened (the user has been told why).
bool OpenProgramDatabase(Database& db, const ConnectionSettings& settings);

// What the user is told at start when the database file or the data folder may not be
// written (the file is read-only, or its folder is); empty when both may be.
QString ReadOnlyDatabaseMessage(Database& db);

} // namespace kw
