#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kw {

class Database;
class SqlDialect;

// The schema version a database has after every upgrade step: steps 2 to 20 bring the
// tables to the current layout, step 21 adds the indexes, step 22 the unique index on
// the document number, step 23 the index of the next number, step 24 the documents'
// save keys, step 25 the table of e-mail sendings.
constexpr int kCurrentSchemaVersion = 25;

// Creates every missing table of the database file at the current layout with the
// default dictionary rows, then upgrades (which adds the remaining registers and the
// indexes). Tables already there are left as they are. Throws DbError when the file
// refuses the writes.
void CreateLocalSchema(Database& db);

// Makes the server database named in db.settings() usable. When the connection is not
// open because the database does not exist yet, creates it through the server's
// maintenance database. When the database is new or has no `firmy` table, creates the
// tables, the default dictionary rows and the refresh-mark rows that are missing, then
// upgrades. A database that already has `firmy` is left untouched. Safe to run twice.
// Throws DbError when the server refuses (the database cannot be created or reached).
void CreateServerSchema(Database& db);

// Runs every upgrade step above the stored version (all of them with `forceAllSteps`),
// in ascending order. Each step is one transaction: all or nothing. The version is
// recorded in `firmy` only when the company row exists. Does nothing on a closed
// connection. Throws DbError when a step fails; the steps before it stay applied.
void UpgradeSchema(Database& db, bool forceAllSteps);

// The stored schema version: `wer_mdb` of the first `firmy` row, 0 when there is none.
int StoredSchemaVersion(Database& db);
// A database made by a newer program version: this one runs no step on it and warns.
bool IsNewerThanProgram(int storedVersion);
QString NewerDatabaseWarning(int storedVersion);

// Keeps other workstations out while this one creates or upgrades the server schema:
// a session-level advisory lock on PostgreSQL, held until destruction (locks of one
// session nest). The database file needs none: each step takes its write lock.
// Throws DbError when the lock cannot be taken.
constexpr qint64 kSchemaChangeLockKey = 0x4B5755504752; // "KWUPGR"
class SchemaChangeLock {
public:
    explicit SchemaChangeLock(Database& db);
    ~SchemaChangeLock();
    SchemaChangeLock(const SchemaChangeLock&) = delete;
    SchemaChangeLock& operator=(const SchemaChangeLock&) = delete;

private:
    Database& db_;
    bool locked_ = false;
};

// The tables, in the order they are created.
QStringList SchemaTableNames();
// The CREATE TABLE statement of `table` with the columns it had at schema version
// `version` (kCurrentSchemaVersion for the current layout). Also builds the layouts of
// older databases for upgrade tests.
QString CreateTableSql(const SqlDialect& dialect, const QString& table, int version);

// A database name written as a quoted identifier for CREATE DATABASE. Throws DbError
// for a name the server could not hold (empty, too long, control characters).
QString QuotedDatabaseName(const QString& name);

} // namespace kw
