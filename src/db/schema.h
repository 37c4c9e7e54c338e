#pragma once

namespace kw {

class Database;

// The schema version a database has after every upgrade step.
constexpr int kCurrentSchemaVersion = 21;

// Creates every table of a new, empty database file at the current version, with the
// default dictionary rows. Does nothing when the tables are already there.
void CreateLocalSchema(Database& db);

// Makes the server database usable: creates the tables, the default dictionary rows
// and the refresh-mark rows when missing, then upgrades. Safe to run twice.
void CreateServerSchema(Database& db);

// Runs every upgrade step above the stored version (all of them with `forceAllSteps`).
// Each step is all or nothing.
void UpgradeSchema(Database& db, bool forceAllSteps);

} // namespace kw
