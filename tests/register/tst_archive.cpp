/*
 * Exercises Archive, which names, makes, checks and restores SQLite copies of the working
 * database, and TFarchiwum, the window that drives it through its anchors. Each test opens its own
 * LocalTestDatabase. ScriptedPrompter answers confirmations from its queue and keeps the last
 * message shown, and FixedClock pins the time that copy names and the last-copy setting take. The
 * tests show that a copy holds only committed data and that a damaged, non-database or foreign
 * copy is refused with the working file unchanged. They also show that a working file SQLite
 * cannot read is kept aside before a restore replaces it.
 */
#include "core/app_context.h"
#include "core/clock.h"
#include "register/archive.h"
#include "register/tfarchiwum.h"
#include "register_fixture.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <unistd.h>

using namespace kw;
using namespace kw::test;

namespace {

// Client names in ID order, the simplest view of which rows a restore brought back.
QStringList clientsIn(Database& db) {
    QStringList names;
    QSqlQuery q = db.OpenQuery(QStringLiteral("SELECT klient_nazwa FROM rachunki ORDER BY ID"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// SHA-256 of the whole file, used to prove that a file is unchanged or was kept byte for byte.
QByteArray hashOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Writes `bytes` over the file from `offset` on (a damaged copy).
void damage(const QString& path, qint64 offset, const QByteArray& bytes) {
    // Opened read-write without truncation, so the bytes around the damaged span stay as they
    // were.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(offset));
    file.write(bytes);
}

void saveShot(QWidget& window, const QString& name) {
    // Screenshots are saved only when KW_SCREENSHOT_DIR names a folder.
    const QString folder = qEnvironmentVariable("KW_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name));
}

} // namespace

class TstArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyNamesAndDateTexts() {
        const QDateTime moment(QDate(2012, 3, 5), QTime(14, 30, 7));
        // Copy names are dd.MM.yyyy_HHmmss.sqlite, and copyDateText reads such a name back into
        // the text the window shows.
        QCOMPARE(Archive::copyFileName(moment), QStringLiteral("05.03.2012_143007.sqlite"));
        QCOMPARE(Archive::copyDateText(QStringLiteral("05.03.2012_143007.sqlite")),
                 QStringLiteral("05.03.2012 o godzinie 14:30:07"));
    }

    void copyWhileOpenHoldsTheCommittedStateAndRestoreBringsItBack() {
        LocalTestDatabase local;
        ScriptedPrompter prompter;
        // The trailing slash matters, because file names are appended to the folder directly.
        const QString folder = local.file(QStringLiteral("archiwum/"));
        QDir().mkpath(folder);
        insertDocument(db(), {.client = QStringLiteral("Przed kopią")});

        // A write in progress on the program's own connection is not in the copy.
        QString error;
        {
            // The transaction is still open while the copy is made and ends with this block; the
            // copy must hold only what was committed before it.
            Database::Transaction pending(db());
            insertDocument(db(), {.nr = 2, .client = QStringLiteral("Niezatwierdzony")});
            QVERIFY2(Archive::makeCopy(db(), folder, QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)),
                                       &error),
                     qPrintable(error));
        }
        const QString copy = folder + QStringLiteral("02.01.2026_100000.sqlite");
        QVERIFY(QFile::exists(copy));
        // An empty text from verifyCopy means the copy passed the check.
        QCOMPARE(Archive::verifyCopy(copy), QString());
        // A copy of the same second is not overwritten.
        QVERIFY(!Archive::makeCopy(db(), folder, QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)),
                                   &error));
        // The refusal names the file that is already there.
        QVERIFY(error.contains(QStringLiteral("02.01.2026_100000.sqlite")));

        // A row added after the copy shows that the restore really replaces the data, whatever
        // became of the uncommitted row.
        insertDocument(db(), {.nr = 3, .client = QStringLiteral("Po kopii")});
        QVERIFY2(Archive::restoreCopy(db(), copy, &error), qPrintable(error));
        QVERIFY(db().isOpen());
        QCOMPARE(clientsIn(db()), QStringList{QStringLiteral("Przed kopią")});
        // The restore leaves neither the previous file nor the file being restored lying beside
        // the database.
        QVERIFY(!QFile::exists(app().databaseFile() + QStringLiteral(".poprzednia")));
        QVERIFY(!QFile::exists(app().databaseFile() + QStringLiteral(".przywracana")));
    }

    void damagedOrForeignCopiesAreRefusedAndTheDatabaseStays_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged pages") << QStringLiteral("damaged");
        QTest::newRow("not a database") << QStringLiteral("text");
        QTest::newRow("another program's database") << QStringLiteral("foreign");
    }
    void damagedOrForeignCopiesAreRefusedAndTheDatabaseStays() {
        QFETCH(QString, kind);
        LocalTestDatabase local;
        ScriptedPrompter prompter;
        const QString folder = local.file(QStringLiteral("archiwum/"));
        QDir().mkpath(folder);
        // 200 documents make the file long enough that offsets past three 4096-byte pages fall
        // inside it.
        for (int i = 1; i <= 200; ++i)
            insertDocument(db(), {.nr = i, .client = QStringLiteral("Klient %1").arg(i)});
        QString error;
        const QDateTime moment(QDate(2026, 3, 1), QTime(8, 0, 0));
        QVERIFY(Archive::makeCopy(db(), folder, moment, &error));
        const QString copy = folder + Archive::copyFileName(moment);
        if (kind == QLatin1String("damaged")) {
            // 4096 bytes of 0xAB written from 100 bytes into the fourth page.
            damage(copy, 4096 * 3 + 100, QByteArray(4096, '\xAB'));
        } else if (kind == QLatin1String("text")) {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("notatki, nie baza\n");
        } else {
            // The copy is replaced by a valid SQLite file whose only table is unrelated.
            QFile::remove(copy);
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
            other.setDatabaseName(copy);
            QVERIFY(other.open());
            QSqlQuery(other).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
            // The connection is closed and the handle dropped before removeDatabase, since Qt
            // warns when a connection is removed while a QSqlDatabase still refers to it.
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        }
        // Hashed before the refused restore, so any write to the working file would show.
        const QByteArray before = hashOf(app().databaseFile());
        QVERIFY(!Archive::verifyCopy(copy).isEmpty());
        QVERIFY(!Archive::restoreCopy(db(), copy, &error));
        // The message starts the same way for all three kinds of bad copy.
        QVERIFY(error.startsWith(QStringLiteral("Wybrany plik nie jest poprawną kopią")));
        QVERIFY(db().isOpen());
        QCOMPARE(hashOf(app().databaseFile()), before);
        QCOMPARE(clientsIn(db()).size(), 200);
    }

    // "Przywróć kopię" over a working file SQLite cannot read: the file is kept aside byte
    // for byte under a clear name (not listed as a copy), the restore goes on and the user
    // is told where the damaged file lies.
    void restoreReplacesAnUnreadableWorkingFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged pages") << QStringLiteral("damaged");
        QTest::newRow("cut short") << QStringLiteral("truncated");
        QTest::newRow("not a database") << QStringLiteral("text");
    }
    void restoreReplacesAnUnreadableWorkingFile() {
        QFETCH(QString, kind);
        LocalTestDatabase local;
        ScriptedPrompter prompter;
        // The clock puts 09:00:00 into the good copy's name and into the last-copy setting.
        FixedClock clock(QDateTime(QDate(2026, 6, 1), QTime(9, 0, 0)));
        setClock(&clock);
        for (int i = 1; i <= 200; ++i)
            insertDocument(db(), {.nr = i, .client = QStringLiteral("Klient %1").arg(i)});
        int reloads = 0;
        // The callback counts how often the window asks for a reload after a restore.
        TFarchiwum window(db(), [&] { ++reloads; });
        const QString folder = app().dataDir() + QStringLiteral("archiwum/");
        QDir().mkpath(folder);
        window.prepare();
        window.runAnchor(QStringLiteral("UTWORZKOPIE"));
        QCOMPARE(window.copiesGrid()->rowCount(), 1);

        const QString working = app().databaseFile();
        // Closed, so the damage is written to a file no connection holds.
        db().close();
        if (kind == QLatin1String("damaged")) {
            damage(working, 4096 * 3, QByteArray(4096, '\xAB'));
        } else if (kind == QLatin1String("truncated")) {
            // Cut to three pages and 100 bytes, so the file ends partway through a page.
            QVERIFY(QFile::resize(working, 4096 * 3 + 100));
        } else {
            QFile file(working);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("to nie jest baza danych\n");
        }
        db().reconnect(); // may fail: the program started on the damaged file
        // The damaged bytes are hashed before the restore, so the kept-aside file can be matched
        // against them.
        const QByteArray damagedHash = hashOf(working);

        // 09:30 goes into the kept-aside file's name, which keeps it apart from the good copy's
        // 09:00.
        clock.set(QDateTime(QDate(2026, 6, 1), QTime(9, 30, 0)));
        // true confirms the restore when the window asks.
        prompter.answers.enqueue(true);
        window.copiesGrid()->selectRow(0);
        window.runAnchor(QStringLiteral("WCZYTAJKOPIE"));

        const QString keptAside =
            folder + QStringLiteral("uszkodzona_baza_01.06.2026_093000.sqlite.bak");
        // damagedFileName builds the same name from the clock: uszkodzona_baza_, then the time,
        // then .sqlite.bak.
        QCOMPARE(Archive::damagedFileName(clock.now()), QFileInfo(keptAside).fileName());
        QVERIFY(QFile::exists(keptAside));
        QCOMPARE(hashOf(keptAside), damagedHash);
        QCOMPARE(prompter.last().text, Archive::damagedCopyMessage(keptAside));
        QVERIFY(db().isOpen());
        // All 200 rows come back from the good copy.
        QCOMPARE(clientsIn(db()).size(), 200);
        QCOMPARE(reloads, 1);
        QCOMPARE(window.copiesGrid()->rowCount(), 1); // the damaged file is no copy to restore
        // The damaged file is no backup: the last copy time stays that of the good copy.
        QCOMPARE(app().settings().readString(QStringLiteral("BACKUP"),
                                             QStringLiteral("DataOstatniejKopi")),
                 QStringLiteral("2026-06-01 09:00:00"));
        setClock(nullptr);
    }

    // A sound working file is copied through SQLite as always; a missing folder stops the
    // restore before anything is replaced.
    void safetyCopyOfASoundFileGoesThroughSqlite() {
        LocalTestDatabase local;
        insertDocument(db(), {.client = QStringLiteral("Zdrowa")});
        const QDateTime moment(QDate(2026, 6, 2), QTime(10, 0, 0));
        const QString missing = local.file(QStringLiteral("brak/"));
        // With a missing folder no copy is made, and the error is the message for that folder.
        Archive::SafetyCopy safety = Archive::makeSafetyCopy(db(), missing, moment);
        QVERIFY(!safety.made);
        QCOMPARE(safety.error, Archive::missingFolderMessage(missing));
        const QString folder = local.file(QStringLiteral("archiwum/"));
        QDir().mkpath(folder);
        safety = Archive::makeSafetyCopy(db(), folder, moment);
        QVERIFY(safety.made);
        // A sound file leaves damagedCopy empty, because nothing had to be kept aside.
        QVERIFY(safety.damagedCopy.isEmpty());
        // The safety copy is named like any copy made at that moment and passes verifyCopy.
        QCOMPARE(Archive::verifyCopy(folder + Archive::copyFileName(moment)), QString());
    }

    void missingOrUnwritableFolderIsNamed() {
        LocalTestDatabase local;
        QString error;
        const QString missing = local.file(QStringLiteral("brak/"));
        QVERIFY(!Archive::makeCopy(db(), missing, QDateTime::currentDateTime(), &error));
        // The exact message, with the folder in quotes.
        QCOMPARE(error, QStringLiteral("Katalog docelowy \"") + missing +
                            QStringLiteral("\" nie istnieje, proszę wybrać inny."));
        // The superuser writes into a folder without write permission; /proc takes no new
        // file from anyone.
        QString locked = QStringLiteral("/proc/");
        if (geteuid() != 0) {
            locked = local.file(QStringLiteral("zablokowany/"));
            QDir().mkpath(locked);
            // The owner may read and list the folder but cannot create files in it.
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QVERIFY(!Archive::makeCopy(db(), locked, QDateTime::currentDateTime(), &error));
        QVERIFY2(error.contains(locked), qPrintable(error));
        // A refused copy leaves no partial .sqlite file behind.
        QVERIFY(QDir(locked).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty());
    }

    void windowMakesListsRestoresAndDeletesCopies() {
        LocalTestDatabase local;
        ScriptedPrompter prompter;
        FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
        setClock(&clock);
        // Undone also when a check fails and the function returns early.
        const auto restoreClock = qScopeGuard([] { setClock(nullptr); });
        insertDocument(db(), {.client = QStringLiteral("Pierwszy")});
        int reloads = 0;
        TFarchiwum window(db(), [&] { ++reloads; });
        window.resize(1000, 500);
        const QString folder = app().dataDir() + QStringLiteral("archiwum/");
        QDir().mkpath(folder);
        window.prepare();
        window.show();
        {
            // With no folder chosen, the window uses archiwum/ under the data directory.
            QCOMPARE(window.folder(), folder);
            window.runAnchor(QStringLiteral("UTWORZKOPIE"));
            QCOMPARE(prompter.last().text,
                     QStringLiteral("Kopia bezpieczeństwa została pomyślnie utworzona"));
            QCOMPARE(window.copiesGrid()->rowCount(), 1);
            QCOMPARE(window.copiesGrid()->item(0, TFarchiwum::ColDate)->text(),
                     QStringLiteral("06.05.2026 o godzinie 07:08:09"));
            // A new copy records its moment as the last-copy time in the BACKUP section.
            QCOMPARE(app().settings().readString(QStringLiteral("BACKUP"),
                                                 QStringLiteral("DataOstatniejKopi")),
                     QStringLiteral("2026-05-06 07:08:09"));
            saveShot(window, QStringLiteral("tfarchiwum.png"));

            // Restore: confirmed, a safety copy first, then the main window reloads.
            insertDocument(db(), {.nr = 2, .client = QStringLiteral("Drugi")});
            // A later clock gives the safety copy made during the restore a name different from
            // the first copy's.
            clock.set(QDateTime(QDate(2026, 5, 6), QTime(7, 30, 0)));
            // A chosen company that the restore must reset to -1.
            app().setCompanyId(5);
            prompter.answers.enqueue(true);
            window.copiesGrid()->selectRow(0);
            window.runAnchor(QStringLiteral("WCZYTAJKOPIE"));
            // Only the row from before the copy is left, since Drugi was added after it.
            QCOMPARE(clientsIn(db()), QStringList{QStringLiteral("Pierwszy")});
            QCOMPARE(reloads, 1);
            QCOMPARE(app().companyId(), -1);
            // The safety copy made before the restore is the second row.
            QCOMPARE(window.copiesGrid()->rowCount(), 2);

            // Delete: asked first, then gone from the folder and the list.
            prompter.answers.enqueue(true);
            window.copiesGrid()->selectRow(0);
            // The file name is read before deleting, so the test can check it is gone from the
            // folder.
            const QString file = window.copiesGrid()->item(0, TFarchiwum::ColFile)->text();
            window.runAnchor(QStringLiteral("USUN"));
            QVERIFY(prompter.last().text.startsWith(
                QStringLiteral("Czy usunąć kopię wykonańa dnia: \"")));
            QVERIFY(!QFile::exists(folder + file));
            QCOMPARE(window.copiesGrid()->rowCount(), 1);
        }
    }
};

QTEST_MAIN(TstArchive)
#include "tst_archive.moc"
