/*
 * Makes, lists, checks, restores and deletes dated copies of the SQLite database file. Every check
 * or copy opens its own FileConnection on the file it reads, separate from the program's Database
 * connection. makeCopy writes through VACUUM INTO. makeSafetyCopy falls back to a byte-for-byte
 * copy when the working file cannot be read. restoreCopy verifies the copy, stages it, closes db,
 * swaps the files by rename and reconnects, undoing the swap when reopening fails. Copy names
 * carry the moment as "dd.MM.yyyy_HHmmss", which copyDateText reads back by character position.
 */
#include "register/archive.h"

#include "db/database.h"
#include "db/polish_collation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace kw::Archive {
namespace {

const QString kExtension = QStringLiteral(".sqlite");

// A private read-only connection to a database file, removed with the object.
class FileConnection {
public:
    explicit FileConnection(const QString& path)
        : name_(QStringLiteral("kw_archive_") + QUuid::createUuid().toString(QUuid::Id128)) {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        conn.setDatabaseName(path);
        // Opening read-only means the check or copy cannot change the file. The busy timeout waits
        // up to 5000 ms while another connection holds a lock.
        conn.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        opened_ = conn.open();
        if (opened_)
            InstallPolishCollation(conn);
        else
            error_ = conn.lastError().text();
    }
    ~FileConnection() {
        // The connection is closed before removeDatabase, and the handle from database() is a
        // temporary, so no handle of this object outlives the removal.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool opened() const { return opened_; }
    const QString& error() const { return error_; }
    QSqlDatabase connection() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool opened_ = false;
    QString error_;
};

QString damagedMessage(const QString& reason) {
    return QStringLiteral("Wybrany plik nie jest poprawną kopią bazy programu i nie zostanie "
                          "wczytany.\n\n") +
           reason;
}

// The integrity check and the program's tables; empty when both are right.
QString checkDatabase(const QSqlDatabase& conn) {
    QSqlQuery query(conn);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        return query.lastError().text();
    QStringList problems;
    while (query.next())
        problems << query.value(0).toString();
    // integrity_check returns the single row "ok" for a sound file and one row per problem
    // otherwise; every row is passed on, joined.
    if (problems != QStringList{QStringLiteral("ok")})
        return QStringLiteral("Plik jest uszkodzony: ") + problems.join(QStringLiteral("; "));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                   "lower(name) IN ('firmy','rachunki','rachunki_pozycje',"
                                   "'slowniki')")) ||
        !query.next())
        return query.lastError().text();
    // lower(name) accepts the tables in any letter case. All four must be present, so a file
    // holding three of them is refused.
    if (query.value(0).toInt() != 4)
        return QStringLiteral("Plik nie zawiera tabel bazy programu Kwitolan.");
    return {};
}

} // namespace

QString copyFileName(const QDateTime& moment) {
    // For 5 March 2012 at 14:30:07 this gives "05.03.2012_143007.sqlite".
    return moment.toString(QStringLiteral("dd.MM.yyyy_HHmmss")) + kExtension;
}

QString copyDateText(const QString& fileName) {
    // Characters 0–9 are the date, 10 is the underscore that is skipped, and 11–16 are hours,
    // minutes and seconds. Any other "*.sqlite" file in the folder still gets a text, built from
    // whatever characters stand at those positions.
    return fileName.mid(0, 10) + QStringLiteral(" o godzinie ") + fileName.mid(11, 2) +
           QLatin1Char(':') + fileName.mid(13, 2) + QLatin1Char(':') + fileName.mid(15, 2);
}

std::vector<CopyEntry> listCopies(const QString& folder) {
    std::vector<CopyEntry> copies;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return copies;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*") + kExtension}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : files)
        copies.push_back({file.fileName(), copyDateText(file.fileName()), file.size()});
    return copies;
}

QString missingFolderMessage(const QString& folder) {
    return QStringLiteral("Katalog docelowy \"") + folder +
           QStringLiteral("\" nie istnieje, proszę wybrać inny.");
}

QString unwritableFolderMessage(const QString& folder) {
    return QStringLiteral("Do katalogu docelowego \"") + folder +
           QStringLiteral("\" nie można zapisywać, proszę wybrać inny.");
}

namespace {

// Empty when copies can be written into `folder` and `target` is free; otherwise why not.
QString copyTargetProblem(const QString& folder, const QString& target) {
    const QFileInfo dir(folder);
    // An empty folder name counts as missing rather than resolving against the current directory.
    if (folder.isEmpty() || !dir.isDir())
        return missingFolderMessage(folder);
    if (!dir.isWritable())
        return unwritableFolderMessage(folder);
    // The existence check runs before VACUUM INTO, so a copy already under that name is reported
    // and left untouched.
    if (QFile::exists(target))
        return QStringLiteral("Kopia \"") + QFileInfo(target).fileName() +
               QStringLiteral("\" już istnieje; nie została nadpisana.");
    return {};
}

// Whether SQLite reads the whole file at `path` as a sound database.
bool readableDatabase(const QString& path) {
    FileConnection file(path);
    if (!file.opened())
        return false;
    QSqlQuery query(file.connection());
    return query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next() &&
           query.value(0).toString() == QLatin1String("ok");
}

} // namespace

bool makeCopy(Database& db, const QString& folder, const QDateTime& moment, QString* error) {
    const QString target = QDir(folder).filePath(copyFileName(moment));
    *error = copyTargetProblem(folder, target);
    if (!error->isEmpty())
        return false;
    // A second connection reads the last committed state whatever the program's own
    // connection is doing, and SQLite writes a consistent, compacted copy.
    FileConnection source(db.settings().sqliteFile);
    // The query is declared after source, so it is destroyed before the connection is removed.
    QSqlQuery vacuum(source.connection());
    // Short-circuit: prepare runs only on an opened connection. When the file did not open, the
    // message carries the connection's own error.
    if (!source.opened() || !vacuum.prepare(QStringLiteral("VACUUM INTO ?"))) {
        *error = QStringLiteral("Nie udało się utworzyć kopii bazy.\n\n") +
                 (source.opened() ? vacuum.lastError().text() : source.error());
        return false;
    }
    vacuum.addBindValue(target);
    if (!vacuum.exec()) {
        *error = QStringLiteral("Nie udało się utworzyć kopii bazy w katalogu \"") + folder +
                 QStringLiteral("\".\n\n") + vacuum.lastError().text();
        // Removes whatever the failed VACUUM left. target was checked free above, so no earlier
        // file of that name is deleted.
        QFile::remove(target);
        return false;
    }
    return true;
}

QString damagedFileName(const QDateTime& moment) {
    return QStringLiteral("uszkodzona_baza_") +
           moment.toString(QStringLiteral("dd.MM.yyyy_HHmmss")) + kExtension +
           QStringLiteral(".bak");
}

SafetyCopy makeSafetyCopy(Database& db, const QString& folder, const QDateTime& moment) {
    SafetyCopy copy;
    copy.made = makeCopy(db, folder, moment, &copy.error);
    const QString working = db.settings().sqliteFile;
    // A folder that takes no copy, or a file SQLite reads well, keeps the first answer.
    if (copy.made || !QFileInfo(folder).isDir() || !QFileInfo(working).isFile() ||
        readableDatabase(working))
        return copy;
    // The damaged name ends in ".bak", so listCopies's "*.sqlite" filter never lists it as a copy.
    const QString target = QDir(folder).filePath(damagedFileName(moment));
    copy.error = copyTargetProblem(folder, target);
    if (!copy.error.isEmpty())
        return copy;
    // The damaged file is kept exactly as it is, for a repair by someone who can.
    if (!QFile::copy(working, target)) {
        copy.error = QStringLiteral("Nie udało się skopiować uszkodzonego pliku bazy do katalogu "
                                    "\"") +
                     folder + QStringLiteral("\"; baza pozostała bez zmian.");
        return copy;
    }
    // made with damagedCopy set lets the caller tell the user through damagedCopyMessage and still
    // go on with the restore.
    copy.made = true;
    copy.damagedCopy = target;
    copy.error.clear();
    return copy;
}

QString damagedCopyMessage(const QString& path) {
    return QStringLiteral("Plik bazy był uszkodzony i nie dało się go odczytać. Przed "
                          "przywróceniem kopii został zachowany bez zmian jako \"") +
           path + QStringLiteral("\".");
}

QString verifyCopy(const QString& path) {
    if (!QFileInfo(path).isFile())
        return damagedMessage(QStringLiteral("Plik \"") + path +
                              QStringLiteral("\" nie istnieje."));
    FileConnection copy(path);
    // A file that does not open reports SQLite's error; one that opens goes through checkDatabase.
    const QString problem = copy.opened() ? checkDatabase(copy.connection()) : copy.error();
    return problem.isEmpty() ? QString() : damagedMessage(problem);
}

bool restoreCopy(Database& db, const QString& path, QString* error) {
    *error = verifyCopy(path);
    if (!error->isEmpty())
        return false;
    const QString working = db.settings().sqliteFile;
    // Both names only add a suffix to the working path, so they lie in its directory and the swap
    // below stays a rename.
    const QString staged = working + QStringLiteral(".przywracana");
    const QString previous = working + QStringLiteral(".poprzednia");
    // Clears a staged file left by an earlier failed attempt, since QFile::copy does not
    // overwrite.
    QFile::remove(staged);
    // The copy is staged beside the working file (same disk, so the swap is a rename)
    // and checked again there.
    if (!QFile::copy(path, staged)) {
        *error = QStringLiteral("Nie udało się skopiować pliku kopii obok bazy.");
        return false;
    }
    *error = verifyCopy(staged);
    // The second check reads the bytes actually written beside the working file.
    if (!error->isEmpty()) {
        QFile::remove(staged);
        return false;
    }
    // The connection is closed before the renames, so it holds no handle on the working file.
    db.close();
    // A journal left by the replaced file would be played back into the restored one.
    const QString journal = QStringLiteral("-journal");
    QFile::remove(previous);
    QFile::remove(previous + journal);
    // The working file's rollback journal moves aside with it, so the restored file starts with no
    // journal next to it.
    QFile::rename(working + journal, previous + journal);
    // With &&, a failed first rename leaves staged where it is and the working file untouched.
    const bool swapped = QFile::rename(working, previous) && QFile::rename(staged, working);
    if (swapped && db.reconnect()) {
        QFile::remove(previous);
        QFile::remove(previous + journal);
        return true;
    }
    // Put the working file back as it was.
    db.close();
    // Only when previous exists was the working file moved away. Whatever now stands at its name,
    // the restored copy or nothing, is removed and the old file renamed back.
    if (QFile::exists(previous)) {
        QFile::remove(working);
        QFile::rename(previous, working);
    }
    QFile::rename(previous + journal, working + journal);
    QFile::remove(staged);
    // Reconnects to the original file; the message below carries this attempt's error.
    db.reconnect();
    *error = QStringLiteral("Nie udało się zastąpić bazy wybraną kopią; baza pozostała bez "
                            "zmian.\n\n") +
             db.lastError();
    return false;
}

void deleteCopy(const QString& folder, const QString& fileName) {
    const QString path = QDir(folder).filePath(fileName);
    // The empty-name check keeps the folder path itself from being passed to remove.
    if (!fileName.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

} // namespace kw::Archive
