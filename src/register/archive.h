#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace kw {

class Database;

// Dated copies of the database file in an archive folder: made, listed, verified,
// restored over the working file and deleted. Copies are made through SQLite itself
// (VACUUM INTO on a second, read-only connection), so they are consistent while the
// program holds the database open, and a copy is checked (integrity check, the
// program's tables) before a restore replaces anything.
namespace Archive {

// One copy in the archive folder.
struct CopyEntry {
    QString fileName; // e.g. "05.03.2012_143007.sqlite"
    QString dateText; // "05.03.2012 o godzinie 14:30:07"
    qint64 size = 0;  // bytes
};

// The copy's file name for a moment: "dd.MM.yyyy_hhmmss.sqlite".
QString copyFileName(const QDateTime& moment);
// The date text of a copy's name, read by its character positions.
QString copyDateText(const QString& fileName);
// Every "*.sqlite" file of the folder, in the order the folder lists them.
std::vector<CopyEntry> listCopies(const QString& folder);

// The messages of a copy folder that is missing or cannot be written.
QString missingFolderMessage(const QString& folder);
QString unwritableFolderMessage(const QString& folder);

// Copies the database file `db` works on into `folder` under the name of `moment`.
// An existing copy of that name is never overwritten. False with `error` set (a
// message for the user) when no copy was made.
bool makeCopy(Database& db, const QString& folder, const QDateTime& moment, QString* error);

// The name under which a working file that SQLite cannot read is kept aside before a
// restore: "uszkodzona_baza_dd.MM.yyyy_hhmmss.sqlite.bak" (not listed as a copy).
QString damagedFileName(const QDateTime& moment);

// The copy made before a restore replaces the working file.
struct SafetyCopy {
    bool made = false;
    // Set when the working file could not be read by SQLite (damaged pages, cut short,
    // not a database) and was copied byte for byte under damagedFileName() instead.
    QString damagedCopy;
    QString error; // a message for the user when no copy was made
};
// Copies the working file of `db` into `folder` as makeCopy does; a working file that
// SQLite cannot read is copied byte for byte under its damaged name, so that a restore
// can still replace it.
SafetyCopy makeSafetyCopy(Database& db, const QString& folder, const QDateTime& moment);
// Tells the user where a damaged working file was kept.
QString damagedCopyMessage(const QString& path);

// Empty when `path` is a sound copy of a Kwitolan database; otherwise the reason.
QString verifyCopy(const QString& path);

// Replaces the working database file with the copy at `path`: the copy is verified
// first, then staged beside the working file and checked again, the connection is
// closed, the files swapped and the connection reopened. When anything fails the
// working file and the connection are as they were. False with `error` set.
bool restoreCopy(Database& db, const QString& path, QString* error);

// Deletes a copy; nothing happens when it has already gone.
void deleteCopy(const QString& folder, const QString& fileName);

} // namespace Archive
} // namespace kw
