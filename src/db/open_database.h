#pragma once

namespace kw {

class Database;

// Connects the program's database context with the process-wide settings, creates the
// tables of a new database file and brings the schema up to date. False when the
// connection could not be opened (the user has been told why).
bool OpenProgramDatabase(Database& db);

} // namespace kw
