#include "db/open_database.h"

#include "core/prompter.h"
#include "db/database.h"
#include "db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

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

QString ReadOnlyDatabaseMessage(Database& db) {
    if (db.serverMode() || !db.isOpen())
        return QString();
    const QFileInfo file(db.settings().sqliteFile);
    const QFileInfo folder(file.absolutePath());
    // SQLite opens a file it may not write read-only, whatever the permission bits say.
    sqlite3* handle = SqliteHandle(db.connection());
    const bool fileReadOnly =
        !file.isWritable() || (handle != nullptr && sqlite3_db_readonly(handle, "main") == 1);
    // The folder takes the journal of every write.
    const bool folderReadOnly = !folder.isWritable();
    if (!fileReadOnly && !folderReadOnly)
        return QString();
    const QString what =
        fileReadOnly
            ? QStringLiteral("Plik bazy danych %1").arg(QDir::toNativeSeparators(file.filePath()))
            : QStringLiteral("Folder danych %1")
                  .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return what + QStringLiteral(" jest tylko do odczytu, więc program nie zapisze w bazie danych "
                                 "żadnych zmian: dokumentów, klientów, towarów ani ustawień.\n"
                                 "Nadaj prawo zapisu do folderu danych i pliku bazy (albo przenieś "
                                 "dane do folderu z prawem zapisu) i uruchom program ponownie.");
}

bool OpenProgramDatabase(Database& db, const ConnectionSettings& settings) {
    if (!db.Connect(settings, true))
        return false;
    const QString readOnly = ReadOnlyDatabaseMessage(db);
    if (!readOnly.isEmpty())
        prompter().message(QStringLiteral("UWAGA"), readOnly, MessageIcon::Warning);
    try {
        if (warnAboutNewerDatabase(db))
            return true;
        // A file that cannot be written takes no new table nor upgrade: one that is up
        // to date is shown as it is.
        if (!readOnly.isEmpty() && db.hasTable(QStringLiteral("firmy")) &&
            StoredSchemaVersion(db) == kCurrentSchemaVersion)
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
