// Every way the database fails reaches the user as a Polish message that says what
// happened, what became of the document and what to do; the driver's own text only in
// the message's details.
#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/open_database.h"
#include "db/schema.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "fiscal/fiscal_settings.h"
#include "support/document_settings.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/typed_bill.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace kw;
using namespace kw::test;

namespace {
// Issue date for the drafts and the date of the fixed clock.
const QDate kToday(2024, 5, 20);

// Turns UTF-8 literals into QString, as the Polish texts need.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A filled-in bill for a named buyer with one item, complete enough that SubmitBill goes as far as
// writing to the database.
BillDraft readyDraft() {
    return TypedBill(kToday, {u("Kwiaciarnia Róża"), u("ul. Polna 3"), u("31-001"), u("Kraków")},
                     {u("Bukiet")}, 80);
}

// How many bills the database holds; a refused save must leave this unchanged.
qint64 documents() {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki")).toLongLong();
}

// Another program holding the database file's write lock, through SQLite itself.
class FileLock {
public:
    // Opens its own SQLite connection to the file and starts an IMMEDIATE transaction, which takes
    // the write lock at once. The program's connection then gets a busy answer on writing until
    // release() or the destructor.
    explicit FileLock(const QString& file) {
        sqlite3_open(QFile::encodeName(file).constData(), &handle_);
        sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    // Closing the connection also ends the open transaction, so the lock goes with the object.
    ~FileLock() { sqlite3_close(handle_); }
    // Rolls back without closing, which gives the lock up while the object lives; the first test
    // calls this from another thread.
    void release() { sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    sqlite3* handle_ = nullptr;
};

// Expected on a save against a held lock. The table of message texts uses it too, so both checks
// demand the same wording.
const QString kLockedMessage =
    u("Plik bazy danych jest zajęty przez inny program (albo drugą kopię programu) i nie został "
      "zwolniony w ciągu kilku sekund.\n"
      "Dokument nie został zapisany. Okno zachowuje wszystko, co wpisano.\n"
      "Zamknij inne programy korzystające z pliku bazy albo poczekaj, aż skończą, i spróbuj "
      "ponownie.");
// Expected on a save when the database file or the data folder cannot be written.
const QString kReadOnlySaveMessage =
    u("Nie można zapisywać w bazie danych: plik bazy albo folder danych jest tylko do odczytu.\n"
      "Dokument nie został zapisany. Okno zachowuje wszystko, co wpisano.\n"
      "Nadaj prawo zapisu do folderu danych i pliku bazy (albo przenieś dane do folderu z prawem "
      "zapisu) i uruchom program ponownie.");
// The start-up messages open with a connection-error heading and a blank line, which the save
// messages lack.
const QString kDamagedStartMessage =
    u("Wystąpił błąd z połączeniem do bazy.\n\n"
      "Plik bazy danych jest uszkodzony.\n"
      "Przywróć bazę z kopii w oknie „Archiwum”; jeśli nie masz kopii, skontaktuj się z "
      "serwisem.");
const QString kLoginRefusedMessage =
    u("Wystąpił błąd z połączeniem do bazy.\n\n"
      "Serwer bazy danych odrzucił logowanie: nieprawidłowy użytkownik lub hasło.\n"
      "Sprawdź użytkownika i hasło w ustawieniach połączenia (Program → „Wybór bazy "
      "sieciowej”).");
// Shares its first and last lines with the unknown-outcome and read rows below; only the middle
// line depends on the task.
const QString kServerLostSaveMessage =
    u("Brak połączenia z serwerem bazy danych: połączenie zostało przerwane albo serwer jest "
      "niedostępny.\n"
      "Dokument nie został zapisany. Okno zachowuje wszystko, co wpisano.\n"
      "Program połączy się ponownie sam, gdy serwer znów będzie dostępny; wtedy zapisz jeszcze "
      "raz. Jeśli to trwa dłużej, sprawdź sieć i czy serwer bazy danych działa.");

// Makes `path` read-only for this process: the permission bits for a user, the
// immutable attribute for root (whom the bits do not stop). False when that is
// impossible here.
bool makeReadOnly(const QString& path, bool readOnly) {
    // As root only the immutable attribute stops writes, so chattr +i or -i is run, and success
    // means exit code 0.
    if (geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"),
                                 {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), path}) ==
               0;
    // Owner read and execute stay: on a folder the execute bit still lets the files inside be
    // reached.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner;
    // Write is only added back when undoing.
    if (!readOnly)
        permissions |= QFile::WriteOwner;
    return QFile::setPermissions(path, permissions);
}
} // namespace

class TstDatabaseFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh data folder for every test, with the fixed clock installed.
    void init() {
        setClock(&clock_);
        dir_ = std::make_unique<TempDataDir>();
    }
    // The order matters. The database is let go first. Write rights come back before the folder is
    // removed, since files in a read-only or immutable folder could not be deleted. The clock is
    // cleared last.
    void cleanup() {
        db().Disconnect();
        for (const QString& path : readOnly_)
            makeReadOnly(path, false);
        readOnly_.clear();
        dir_.reset();
        setClock(nullptr);
    }

    // A database file another program holds: the save waits for it a few seconds; a
    // lock given up meanwhile lets the save through without a word, one held longer is
    // told plainly, and the window keeps the document for the next try.
    void lockedFileIsWaitedForThenTold() {
        // A real SQLite file with the schema, in the test folder, opened by the program's
        // connection.
        openSqliteWithSchema(db(), databaseFile());
        // Collects the prompts the code shows, read back through shown and last() instead of a
        // window.
        ScriptedPrompter prompter;
        {
            // Held in an inner scope so it closes before the second half takes its own lock.
            FileLock lock(databaseFile());
            // Gives the lock up after 1.5 seconds, while SubmitBill is still inside its wait, so
            // the save goes through with no message.
            std::thread releaser([&lock] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                lock.release();
            });
            BillDraft draft = readyDraft();
            const bool saved = SubmitBill(test::DocumentSettings().on(db()), draft, {});
            // Joined before the scope ends, because the thread uses lock by reference and the lock
            // is destroyed there.
            releaser.join();
            QVERIFY(saved);
            QCOMPARE(documents(), 1);
        }
        // Clears whatever the first save showed, so the counts below belong to the second save
        // alone.
        prompter.clear();
        // This lock stays held through the whole save, so the wait runs out.
        FileLock lock(databaseFile());
        BillDraft draft = readyDraft();
        QVERIFY(!SubmitBill(test::DocumentSettings().on(db()), draft, {}));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, u("UWAGA"));
        QCOMPARE(prompter.last().text, kLockedMessage);
        // The driver's own text reaches only the details.
        QVERIFY(prompter.last().details.contains(u("database is locked")));
        lock.release();
        // The draft is still new after the refused save, so the next try stores it as a new bill
        // and brings the count to 2.
        QVERIFY(draft.isNew());
        QVERIFY(SubmitBill(test::DocumentSettings().on(db()), draft, {}));
        QCOMPARE(documents(), 2);
    }

    // A data folder or database file that may not be written is said at start; a save
    // then says why it cannot be stored.
    void readOnlyDataIsSaidAtStart_data() {
        // true makes the whole data folder read-only, false only the database file.
        QTest::addColumn<bool>("folder");
        QTest::newRow("database file") << false;
        QTest::newRow("data folder") << true;
    }
    void readOnlyDataIsSaidAtStart() {
        QFETCH(bool, folder);
        openSqliteWithSchema(db(), databaseFile());
        // A database in use: its company row records the schema version.
        QVERIFY(db().ExecuteSql(QStringLiteral("INSERT INTO firmy (nazwa, wer_mdb) VALUES (?, ?)"),
                                {u("Kwiaciarnia"), kCurrentSchemaVersion}));
        // Closed so that the start-up open below finds the file under its new permissions.
        db().Disconnect();
        const QString path = folder ? QDir(dir_->path()).absolutePath() : databaseFile();
        // As root the read-only step runs chattr, so the tool must be present.
        if (geteuid() == 0)
            KW_REQUIRE_TOOL("chattr");
        if (!makeReadOnly(path, true))
            QSKIP("this file system cannot make a file read-only");
        // Recorded straight away, so cleanup restores write rights even when a later check fails
        // and ends the test early.
        readOnly_ << path;
        ScriptedPrompter prompter;
        // Start still succeeds with a read-only database; it only tells the user, once.
        QVERIFY(OpenProgramDatabase(db(), {app().databaseFile(), app().server()}));
        QCOMPARE(prompter.shown.size(), 1);
        // The message names the folder or the file with the platform's separators, and the rest of
        // the text is the same for both.
        const QString expected =
            (folder ? u("Folder danych ") + QDir::toNativeSeparators(path)
                    : u("Plik bazy danych ") + QDir::toNativeSeparators(path)) +
            u(" jest tylko do odczytu, więc program nie zapisze w bazie danych żadnych zmian: "
              "dokumentów, klientów, towarów ani ustawień.\n"
              "Nadaj prawo zapisu do folderu danych i pliku bazy (albo przenieś dane do folderu z "
              "prawem zapisu) i uruchom program ponownie.");
        QCOMPARE(prompter.last().text, expected);

        // With the database open but not writable, the save is refused with its own message and
        // nothing is stored.
        prompter.clear();
        BillDraft draft = readyDraft();
        QVERIFY(!SubmitBill(test::DocumentSettings().on(db()), draft, {}));
        QCOMPARE(prompter.last().text, kReadOnlySaveMessage);
        QVERIFY(!prompter.last().details.isEmpty());
        QCOMPARE(documents(), 0);
    }

    // A damaged database file is said plainly at start.
    void damagedDatabaseIsSaidAtStart_data() {
        // "text" writes bytes that are not a database at all, while "pages" damages a real one.
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << u("text");
        QTest::newRow("damaged pages") << u("pages");
    }
    void damagedDatabaseIsSaidAtStart() {
        QFETCH(QString, damage);
        if (damage == QLatin1String("text")) {
            // 8192 bytes of 'x' lack the SQLite file header.
            writeFile(databaseFile(), QByteArray(8192, 'x'));
        } else {
            // A real database is built and closed, then overwritten behind the program's back.
            openSqliteWithSchema(db(), databaseFile());
            db().Disconnect();
            QFile file(databaseFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            // Every page after the catalogue's first one.
            file.seek(4096);
            // Everything from byte 4096 to the end gets the same fill byte, so the file keeps its
            // length while its later content is lost.
            file.write(QByteArray(int(size - 4096), '\xA5'));
            file.close();
        }
        ScriptedPrompter prompter;
        // Opening fails, with one message and the driver's text in the details.
        QVERIFY(!OpenProgramDatabase(db(), {app().databaseFile(), app().server()}));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, kDamagedStartMessage);
        QVERIFY(!prompter.last().details.isEmpty());
    }

    // A login the server turns away (the wizard connects the same way).
    void refusedLoginIsSaidInPolish() {
        // Needs a PostgreSQL server; PgTestDatabase supplies its connection settings.
        KW_REQUIRE_PG();
        PgTestDatabase pg;
        ConnectionSettings settings = pg.settings();
        // A login the server does not know, so authentication must fail.
        settings.server.login = QStringLiteral("nie_ma_takiego_uzytkownika");
        ScriptedPrompter prompter;
        QVERIFY(!db().Connect(settings, false));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, kLoginRefusedMessage);
        // The refused login reaches the details through the driver's text.
        QVERIFY(prompter.last().details.contains(u("nie_ma_takiego_uzytkownika")));
    }

    // The texts for the failures of a save, as the user reads them.
    void messagesSayWhatHappenedWhatBecameOfItAndWhatToDo_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("expected");
        // Across the three ConnectionLost rows, SaveUnknown's middle line promises that the next
        // save checks and does not store the document twice. Read's middle line says nothing was
        // changed and offers no new save.
        QTest::newRow("server lost, save")
            << int(DbFailureKind::ConnectionLost) << int(DbTask::SaveDocument) << true
            << kServerLostSaveMessage;
        QTest::newRow("locked, save")
            << int(DbFailureKind::Locked) << int(DbTask::SaveDocument) << false << kLockedMessage;
        QTest::newRow("server lost, unknown outcome")
            << int(DbFailureKind::ConnectionLost) << int(DbTask::SaveUnknown) << true
            << u("Brak połączenia z serwerem bazy danych: połączenie zostało przerwane albo serwer "
                 "jest niedostępny.\n"
                 "Połączenie zostało przerwane w trakcie zapisu i nie wiadomo jeszcze, czy "
                 "dokument został zapisany. Okno zachowuje wszystko, co wpisano; przy następnym "
                 "zapisie program sam to sprawdzi i nie zapisze dokumentu drugi raz.\n"
                 "Program połączy się ponownie sam, gdy serwer znów będzie dostępny; wtedy zapisz "
                 "jeszcze raz. Jeśli to trwa dłużej, sprawdź sieć i czy serwer bazy danych "
                 "działa.");
        QTest::newRow("server lost, list")
            << int(DbFailureKind::ConnectionLost) << int(DbTask::Read) << true
            << u("Brak połączenia z serwerem bazy danych: połączenie zostało przerwane albo serwer "
                 "jest niedostępny.\n"
                 "Dane nie zostały wczytane; nic nie zostało zmienione.\n"
                 "Program połączy się ponownie sam, gdy serwer znów będzie dostępny. Jeśli to trwa "
                 "dłużej, sprawdź sieć i czy serwer bazy danych działa.");
        // SaveData words its middle line about data rather than a document, as for a client
        // window.
        QTest::newRow("disk full, client")
            << int(DbFailureKind::DiskFull) << int(DbTask::SaveData) << false
            << u("Na dysku zabrakło miejsca na dane.\n"
                 "Dane nie zostały zapisane. Okno zachowuje wszystko, co wpisano.\n"
                 "Zwolnij miejsce na dysku i spróbuj ponownie.");
        QTest::newRow("other, save")
            << int(DbFailureKind::Other) << int(DbTask::SaveDocument) << true
            << u("Baza danych odrzuciła operację.\n"
                 "Dokument nie został zapisany. Okno zachowuje wszystko, co wpisano.\n"
                 "Spróbuj ponownie; jeśli błąd się powtarza, przekaż serwisowi szczegóły tego "
                 "komunikatu.");
    }
    void messagesSayWhatHappenedWhatBecameOfItAndWhatToDo() {
        QFETCH(int, kind);
        QFETCH(int, task);
        QFETCH(bool, server);
        QFETCH(QString, expected);
        // The kind is given outright, so the driver text plays no part in choosing the message; it
        // must come back unchanged as the details.
        const DbError error(QStringLiteral("driver text"), QString(), DbFailureKind(kind));
        const DbFailureMessage message = DescribeDbFailure(error, DbTask(task), server);
        QCOMPARE(message.text, expected);
        QCOMPARE(message.details, QStringLiteral("driver text"));
    }

    // The driver's own words are read the same way whatever their code.
    void driverTextsAreRecognised_data() {
        // The same kind must come out whether the code is missing or the text is short.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // With no code, the kind rests on the text alone.
        QTest::newRow("server gone") << QString()
                                     << u("FATAL: terminating connection due to administrator "
                                          "command QPSQL: Unable to prepare statement")
                                     << int(DbFailureKind::ConnectionLost);
        QTest::newRow("closed") << QString()
                                << u("server closed the connection unexpectedly QPSQL: Unable "
                                     "to create query")
                                << int(DbFailureKind::ConnectionLost);
        // 57P01 comes with a one-word text, so the PostgreSQL code alone must mark the connection
        // as lost.
        QTest::newRow("admin shutdown")
            << u("57P01") << u("terminating") << int(DbFailureKind::ConnectionLost);
        // 28P01 is PostgreSQL's invalid-password code.
        QTest::newRow("password") << u("28P01") << u("password authentication failed")
                                  << int(DbFailureKind::LoginRefused);
        // The SQLite rows use its primary result codes: 5 busy, 8 read-only, 11 corrupt.
        QTest::newRow("sqlite busy")
            << u("5") << u("database is locked Unable to fetch row") << int(DbFailureKind::Locked);
        QTest::newRow("sqlite read-only")
            << u("8") << u("attempt to write a readonly database") << int(DbFailureKind::ReadOnly);
        QTest::newRow("sqlite malformed")
            << u("11") << u("database disk image is malformed") << int(DbFailureKind::Damaged);
        // A unique-key violation is neither a connection nor a file failure, so it falls to Other.
        QTest::newRow("unique") << u("23505") << u("duplicate key value")
                                << int(DbFailureKind::Other);
    }
    void driverTextsAreRecognised() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, kind);
        // Built from text and code only, so kind() is the class's own classification.
        QCOMPARE(int(DbError(text, code).kind()), kind);
    }

private:
    // The test folder's database file, the one opened with the schema and locked or damaged above.
    QString databaseFile() const { return dir_->file(QStringLiteral("baza.sqlite")); }

    // Fixed at 9:00 on kToday.
    FixedClock clock_{QDateTime(kToday, QTime(9, 0))};
    std::unique_ptr<TempDataDir> dir_;
    // Paths made read-only in the running test, undone in cleanup.
    QStringList readOnly_;
};

QTEST_MAIN(TstDatabaseFailures)
#include "tst_database_failures.moc"
