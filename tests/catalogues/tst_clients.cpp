/*
 * Tests ClientEditorLogic and the client storage functions, using a fresh local database for each
 * test. The checks cover the order of save's checks and its messages, the yes/no question on a bad
 * NIP, column widths, and text with quotes, newlines, Polish letters, emoji and NUL stored as
 * typed. They also cover loading a missing id, finding a city for a postcode from kody.ini in the
 * data directory, NIP marks, and deleting a client whose bills keep their copied name. Each test
 * installs a ScriptedPrompter, queues yes/no answers in advance, and reads prompter.shown
 * afterwards to see what save asked or reported.
 */
#include "catalogues/clients.h"
#include "catalogues/clients_register.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using namespace kw;
using kw::test::ScriptedPrompter;

namespace {
// A client that passes every check. The name has blanks at both ends plus an inner newline,
// quotes, a semicolon and Polish letters, so tests see the trimming and that inner characters
// survive. The NIP is one these tests treat as valid, so no question is asked.
ClientData complete() {
    ClientData d;
    d.name = QStringLiteral("  Zakład \"Ćma\"; O'Brien\nsp. j.  ");
    d.nip = QStringLiteral("526-104-08-28");
    d.address = QStringLiteral("ul. Długa 1");
    d.city = QStringLiteral("Łódź");
    d.postcode = QStringLiteral("90-001");
    d.note = QStringLiteral("uwaga; 'cytat'");
    return d;
}

// Counts rows in the klienci table directly, so tests see what was stored rather than what the
// editor holds.
qint64 clientCount() {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM klienci")).toLongLong();
}
} // namespace

class TstClients : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;

private Q_SLOTS:
    void init() { dir_ = std::make_unique<kw::test::LocalTestDatabase>(); }
    void cleanup() { dir_.reset(); }

    // Each row blanks a set of fields, and the expected message is for the first blank field in
    // the order name, address, postcode, city. For example, blanking all four must report only the
    // name, so save stops at its first failed check and shows exactly one message.
    void saveChecksInOrder_data() {
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("message");
        QTest::newRow("everything empty") << QStringList{"name", "address", "postcode", "city"}
                                          << QStringLiteral("Podaj nazwę klienta");
        QTest::newRow("name blank only")
            << QStringList{"name"} << QStringLiteral("Podaj nazwę klienta");
        QTest::newRow("address before postcode")
            << QStringList{"address", "postcode", "city"} << QStringLiteral("Podaj adres");
        QTest::newRow("postcode before city")
            << QStringList{"postcode", "city"} << QStringLiteral("Podaj kod pocztowy");
        QTest::newRow("city") << QStringList{"city"} << QStringLiteral("Podaj miasto");
    }
    void saveChecksInOrder() {
        QFETCH(QStringList, emptied);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        ClientEditorLogic editor(db());
        editor.data() = complete();
        // A value made only of spaces and newlines must count as empty, so save trims before it
        // checks.
        if (emptied.contains("name"))
            editor.data().name = QStringLiteral(" \n ");
        if (emptied.contains("address"))
            editor.data().address.clear();
        if (emptied.contains("postcode"))
            editor.data().postcode = QStringLiteral("  ");
        if (emptied.contains("city"))
            editor.data().city.clear();
        QVERIFY(!editor.save());
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter.last().text, message);
        // A refused save writes nothing and leaves the id at -1, so a later save still inserts a
        // new row.
        QCOMPARE(clientCount(), 0);
        QCOMPARE(editor.id(), qint64(-1));
    }

    // Only a NIP that fails the check asks a yes/no question, and the queued answer decides
    // whether the save goes on. A too-short NIP is asked about as well, while an empty NIP and a
    // valid one with dashes are not.
    void nipQuestion_data() {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty nip, no question") << "" << false << false << true;
        QTest::newRow("valid with dashes") << "526-104-08-28" << false << false << true;
        QTest::newRow("invalid, answered no") << "526-104-08-27" << true << false << false;
        QTest::newRow("invalid, answered yes") << "526-104-08-27" << true << true << true;
        QTest::newRow("too short, answered yes") << "12345" << true << true << true;
    }
    void nipQuestion() {
        QFETCH(QString, nip);
        QFETCH(bool, asked);
        QFETCH(bool, answer);
        QFETCH(bool, saved);
        ScriptedPrompter prompter;
        // An answer is queued even for rows that ask nothing; it is simply left unused.
        prompter.answers.enqueue(answer);
        ClientEditorLogic editor(db());
        editor.data() = complete();
        editor.data().nip = nip;
        QCOMPARE(editor.save(), saved);
        QCOMPARE(prompter.shown.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(prompter.last().mode, kModeYesNo);
            QCOMPARE(prompter.last().text,
                     QStringLiteral("<b>Niepoprawny NIP</b><BR><BR>Czy zapisać dane klienta mimo "
                                    "niepoprawnego NIPu?"));
        }
        // Answering no stores nothing; answering yes stores the invalid NIP unchanged.
        QCOMPARE(clientCount(), saved ? 1 : 0);
        if (saved)
            QCOMPARE(LoadClient(db(), editor.id())->nip, nip); // stored as typed, dashes included
    }

    // Saves the sample client and checks that the stored name is trimmed only at its ends. It then
    // finds the client by name with different case, quotes and a semicolon, and finally edits the
    // same row.
    void storedAndFoundAsTyped() {
        ScriptedPrompter prompter;
        ClientEditorLogic editor(db());
        editor.data() = complete();
        QVERIFY(editor.save());
        const qint64 id = editor.id();
        QVERIFY(id >= 0);
        const auto loaded = LoadClient(db(), id);
        QVERIFY(loaded);
        QCOMPARE(loaded->name, QStringLiteral("Zakład \"Ćma\"; O'Brien\nsp. j."));
        QCOMPARE(loaded->note, QStringLiteral("uwaga; 'cytat'"));
        QCOMPARE(loaded->city, QStringLiteral("Łódź"));

        IncrementalSearch search(ClientRegisterSearchBehaviour());
        search.setFilterMode(true);
        search.setRows(LoadClientRegisterRows(db()));
        // The search text uses upper-case Ć and lower-case o'brien, while the stored name has the
        // opposite cases, so matching must ignore case for Polish letters too.
        search.setText(ClientSearchField::Name, QStringLiteral("\"ĆMA\"; o'brien"));
        search.keyReleased(ClientSearchField::Name, SearchKey::Other);
        QCOMPARE(search.visibleCount(), 1);
        QCOMPARE(search.cell(0, ClientRegisterColumn::Id).toLongLong(), id);

        // Editing writes the same row again.
        editor.setId(id);
        // setId followed by load reads the stored row into data(). The save afterwards must update
        // that row, so the id stays the same and the count stays at one.
        editor.load();
        editor.data().city = QStringLiteral("Kraków");
        QVERIFY(editor.save());
        QCOMPARE(editor.id(), id);
        QCOMPARE(clientCount(), 1);
        QCOMPARE(LoadClient(db(), id)->city, QStringLiteral("Kraków"));
    }

    // Nothing is cut: a value longer than its column is refused with a message naming the
    // field, and the editor keeps every character typed.
    void overlongValuesAreRefused_data() {
        // Each row gives the width that ClientFieldWidth must report. The test checks that first,
        // then sets the field one unit over the width.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("name") << int(ClientField::Name) << 255;
        QTest::newRow("NIP") << int(ClientField::Nip) << 15;
        QTest::newRow("postcode") << int(ClientField::Postcode) << 6;
        // City and REGON are copied into a bill's narrower columns.
        QTest::newRow("city") << int(ClientField::City) << 100;
        QTest::newRow("REGON") << int(ClientField::Regon) << 10;
        QTest::newRow("phone") << int(ClientField::Phone) << 20;
        QTest::newRow("e-mail") << int(ClientField::Mail) << 100;
        QTest::newRow("contact person") << int(ClientField::ContactPerson) << 255;
    }
    void overlongValuesAreRefused() {
        QFETCH(int, field);
        QFETCH(int, width);
        const auto f = ClientField(field);
        QCOMPARE(ClientFieldWidth(f), width);
        ScriptedPrompter prompter;
        prompter.answers.enqueue(true);
        ClientEditorLogic editor(db());
        editor.data() = complete();
        QString* value = nullptr;
        switch (f) {
        case ClientField::Name:
            value = &editor.data().name;
            break;
        case ClientField::Nip:
            value = &editor.data().nip;
            break;
        case ClientField::Postcode:
            value = &editor.data().postcode;
            break;
        case ClientField::City:
            value = &editor.data().city;
            break;
        case ClientField::Regon:
            value = &editor.data().regon;
            break;
        case ClientField::Phone:
            value = &editor.data().phone;
            break;
        case ClientField::Mail:
            value = &editor.data().email;
            break;
        // Among the data rows, only ContactPerson reaches this branch.
        default:
            value = &editor.data().contactPerson;
            break;
        }
        *value = QString(width + 1, QLatin1Char('7'));
        QVERIFY(!editor.save());
        QCOMPARE(editor.refusedField(), f);
        QVERIFY(prompter.last().text.contains(ClientFieldCaption(f)));
        QVERIFY(prompter.last().text.contains(QString::number(width)));
        QCOMPARE(clientCount(), 0);
        QCOMPARE(value->size(), width + 1); // the editor keeps what was typed
        // StoreClient refuses the same data by throwing DbError, so storing cuts nothing even when
        // called without the editor.
        QVERIFY_THROWS_EXCEPTION(DbError, StoreClient(db(), -1, editor.data()));

        // Exactly the width, blanks around it trimmed, is stored whole.
        *value = QStringLiteral("  ") + QString(width, QLatin1Char('7')) + QStringLiteral(" ");
        QVERIFY(editor.save());
        QCOMPARE(clientCount(), 1);
    }

    // An id with no stored row resets the editor to a new client: the id goes back to -1 and the
    // name set beforehand is cleared.
    void missingClientLoadsAsNew() {
        ClientEditorLogic editor(db());
        editor.setId(12345);
        editor.data().name = QStringLiteral("x");
        editor.load();
        QCOMPARE(editor.id(), qint64(-1));
        QCOMPARE(editor.data().name, QString());
    }

    // The file's keys are the five digits without the dash, and a typed 00-950 still finds
    // Warszawa. A code missing a digit, or one that is not in the file, gives an empty city.
    void postcodeLookup_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("city");
        QTest::newRow("full code") << "00-950"
                                   << "Warszawa";
        QTest::newRow("polish town") << "90-001"
                                     << "Łódź";
        QTest::newRow("one deleted") << "00-95"
                                     << "";
        QTest::newRow("unknown code") << "11-111"
                                      << "";
    }
    void postcodeLookup() {
        QFETCH(QString, typed);
        QFETCH(QString, city);
        // The file is written to the same directory that app().dataDir() returns, since
        // CityForPostcode reads it from there.
        QFile kody(dir_->file(QStringLiteral("kody.ini")));
        QVERIFY(kody.open(QIODevice::WriteOnly));
        kody.write(QStringLiteral("[KODY_POCZTOWE]\n00950=Warszawa\n90001=Łódź\n").toUtf8());
        kody.close();
        QCOMPARE(CityForPostcode(app().dataDir(), typed), city);
    }

    // The help fills the city only while the city is empty or holds its own filling.
    void postcodeHelpKeepsATypedCity_data() {
        QTest::addColumn<QStringList>("steps"); // "kod:<postcode>" or "miasto:<city>"
        QTest::addColumn<QString>("city");
        QTest::newRow("fills an empty city") << QStringList{"kod:00-950"} << "Warszawa";
        QTest::newRow("typed city, unknown code")
            << QStringList{"miasto:Zakopane", "kod:34-500"} << "Zakopane";
        QTest::newRow("typed city, known code")
            << QStringList{"miasto:Wola", "kod:00-950"} << "Wola";
        QTest::newRow("typed city, partial code")
            << QStringList{"miasto:Wola", "kod:00-9"} << "Wola";
        // Trace: after kod:00-950 the city shown is Warszawa, which the help filled itself.
        // kod:90-001 then replaces it with Łódź, and kod:00-95, which is unknown, empties it. Once
        // the user types Warszawa-Wola, the help sees a city it did not fill and leaves it.
        QTest::newRow("own filling follows the code")
            << QStringList{"kod:00-950", "kod:90-001"} << "Łódź";
        QTest::newRow("own filling cleared by a shorter code")
            << QStringList{"kod:00-950", "kod:00-95"} << "";
        QTest::newRow("own filling changed by the user stays")
            << QStringList{"kod:00-950", "miasto:Warszawa-Wola", "kod:90-001"} << "Warszawa-Wola";
        // Typing an empty city makes it count as empty again, so the next code fills it.
        QTest::newRow("emptied city is filled again")
            << QStringList{"miasto:Wola", "miasto:", "kod:90-001"} << "Łódź";
    }
    void postcodeHelpKeepsATypedCity() {
        QFETCH(QStringList, steps);
        QFETCH(QString, city);
        QFile kody(dir_->file(QStringLiteral("kody.ini")));
        QVERIFY(kody.open(QIODevice::WriteOnly));
        kody.write(QStringLiteral("[KODY_POCZTOWE]\n00950=Warszawa\n90001=Łódź\n").toUtf8());
        kody.close();
        // One helper is used for all the steps so it can remember its last filling. The shown city
        // is passed in each time, and the result replaces it.
        PostcodeCityHelp help;
        QString shown;
        for (const QString& step : steps) {
            // section(':', 1) keeps everything after the first colon, so "miasto:" gives an empty
            // city.
            const QString value = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("kod:")))
                shown = help.cityAfterPostcode(app().dataDir(), value, shown);
            else
                shown = value;
        }
        QCOMPARE(shown, city);
    }

    // The installed default file has the section header, but the lookup for 00-950 comes back
    // empty, and the file must be writable so the user can add entries. The second install runs
    // over a file the user has edited, and that file's entry must still be found.
    void programShipsAPostcodeFile() {
        const QString path = dir_->file(QStringLiteral("kody.ini"));
        QFile::remove(path);
        InstallDefaultPostcodeFile(dir_->file(QString()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[KODY_POCZTOWE]"));
        QVERIFY(QFileInfo(path).isWritable());
        QCOMPARE(CityForPostcode(app().dataDir(), QStringLiteral("00-950")), QString());
        // A file the user keeps is never replaced.
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[KODY_POCZTOWE]\n00950=Warszawa\n");
        file.close();
        InstallDefaultPostcodeFile(dir_->file(QString()));
        QCOMPARE(CityForPostcode(app().dataDir(), QStringLiteral("00-950")),
                 QStringLiteral("Warszawa"));
    }

    // While typing, only a complete NIP that fails is marked invalid, so a short one is not
    // flagged halfway through. On leaving the field, the short NIP is marked too. An empty NIP is
    // not marked in either case.
    void nipMarks_data() {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<bool>("invalidTyping");
        QTest::addColumn<bool>("invalidLeaving");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("short") << "526" << false << true;
        QTest::newRow("ten valid with dashes") << "526-104-08-28" << false << false;
        QTest::newRow("ten invalid") << "5261040827" << true << true;
    }
    void nipMarks() {
        QFETCH(QString, nip);
        QFETCH(bool, invalidTyping);
        QFETCH(bool, invalidLeaving);
        QCOMPARE(NipMarkWhileTyping(nip) == NipMark::Invalid, invalidTyping);
        QCOMPARE(NipMarkOnLeaving(nip) == NipMark::Invalid, invalidLeaving);
    }

    void deleteKeepsDocuments() {
        ScriptedPrompter prompter;
        ClientEditorLogic editor(db());
        editor.data() = complete();
        QVERIFY(editor.save());
        // A bill row that refers to the client by ID_klienta and holds its own copy of the name.
        QVERIFY(db().ExecuteSql(
            QStringLiteral("INSERT INTO rachunki (ID_klienta, klient_nazwa) VALUES (?, ?)"),
            {editor.id(), QStringLiteral("Zakład")}));
        // The client row goes while the bill stays, and the bill's copied name is still readable.
        QVERIFY(DeleteClient(db(), editor.id()));
        QCOMPARE(clientCount(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT klient_nazwa FROM rachunki")).toString(),
                 QStringLiteral("Zakład"));
        // The question quotes the name trimmed of its surrounding blanks.
        QCOMPARE(ClientDeleteQuestion(QStringLiteral(" Ćma ")),
                 QStringLiteral("Czy usunąć Klienta o nazwie \"Ćma\" ?"));
    }

    // Emoji (surrogate pairs), a NUL character and quotes in every text column of a
    // client round-trip on both back-ends; the NUL is dropped, nothing else changes.
    void emojiAndNulRoundTrip_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    void emojiAndNulRoundTrip() {
        QFETCH(bool, server);
        // Holds the server test database for the whole row, so it outlives the connection that
        // openPgWithSchema makes.
        std::optional<kw::test::PgTestDatabase> pg;
        if (server) {
            // When testPgServer() reports no server, the row ends through KW_PG_UNAVAILABLE.
            // Otherwise the current connection is closed and reopened on the server with the
            // schema.
            if (!kw::test::testPgServer())
                KW_PG_UNAVAILABLE();
            db().Disconnect();
            pg.emplace();
            kw::test::openPgWithSchema(db(), *pg);
        }
        ScriptedPrompter prompter;
        // A yes is queued so that any question from save would not stop the save.
        prompter.answers.enqueue(true);
        const QString emoji = QString::fromUtf8("\xF0\x9F\x90\xA2"); // U+1F422, two UTF-16 units
        const QString nul(QChar(0));
        ClientEditorLogic editor(db());
        editor.data() = complete();
        // The name fills its column to the last unit with emoji and Polish letters.
        QString fullName = QStringLiteral("Żółw ") + nul;
        // Trace: "Żółw " plus the NUL is 6 units, and each emoji adds 2. The loop runs while size
        // + 2 <= 256, so it adds 125 emoji and stops at 256 units. Removing the NUL leaves 255
        // units, exactly the name's width.
        while (fullName.size() + 2 <= 255 + 1) // the NUL goes, so one unit more fits
            fullName += emoji;
        editor.data().name = fullName;
        editor.data().city = QStringLiteral("Łódź ") + emoji + nul + QStringLiteral(" \"O'Hara\"");
        editor.data().phone = emoji + QStringLiteral("12") + nul;
        editor.data().note = QStringLiteral("Uwaga") + nul + emoji;
        // On failure, the text the prompter showed last is printed, so a refusal names the field
        // that failed.
        QVERIFY2(editor.save(),
                 qPrintable(prompter.shown.isEmpty() ? QString() : prompter.last().text));
        const auto loaded = LoadClient(db(), editor.id());
        QVERIFY(loaded);
        QString expectedName = fullName;
        expectedName.remove(QChar(0));
        // The name must come back as typed minus the NUL; trimmed() changes nothing here because
        // the name starts with a letter and ends with an emoji.
        QCOMPARE(loaded->name, expectedName.trimmed());
        QVERIFY(loaded->name.size() <= 255);
        QCOMPARE(loaded->city, QStringLiteral("Łódź ") + emoji + QStringLiteral(" \"O'Hara\""));
        QCOMPARE(loaded->phone, emoji + QStringLiteral("12"));
        QCOMPARE(loaded->note, QStringLiteral("Uwaga") + emoji);
        // The picker's row query must also read the stored client back.
        QCOMPARE(LoadClientPickerRows(db()).size(), 1);
        // Closed while pg still exists, because pg goes out of scope when the function returns.
        if (server)
            db().Disconnect();
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstClients)
#include "tst_clients.moc"
