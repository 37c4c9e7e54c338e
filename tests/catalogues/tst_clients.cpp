#include "catalogues/clients.h"
#include "catalogues/clients_register.h"
#include "core/messages.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace kw;
using kw::test::ScriptedPrompter;

namespace {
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
        ClientEditorLogic editor;
        editor.data() = complete();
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
        QCOMPARE(clientCount(), 0);
        QCOMPARE(editor.id(), qint64(-1));
    }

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
        prompter.answers.enqueue(answer);
        ClientEditorLogic editor;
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
        QCOMPARE(clientCount(), saved ? 1 : 0);
        if (saved)
            QCOMPARE(LoadClient(editor.id())->nip, nip); // stored as typed, dashes included
    }

    void storedAndFoundAsTyped() {
        ScriptedPrompter prompter;
        ClientEditorLogic editor;
        editor.data() = complete();
        QVERIFY(editor.save());
        const qint64 id = editor.id();
        QVERIFY(id >= 0);
        const auto loaded = LoadClient(id);
        QVERIFY(loaded);
        QCOMPARE(loaded->name, QStringLiteral("Zakład \"Ćma\"; O'Brien\nsp. j."));
        QCOMPARE(loaded->note, QStringLiteral("uwaga; 'cytat'"));
        QCOMPARE(loaded->city, QStringLiteral("Łódź"));

        IncrementalSearch search(ClientRegisterSearchBehaviour());
        search.setFilterMode(true);
        search.setRows(LoadClientRegisterRows());
        search.setText(ClientSearchField::Name, QStringLiteral("\"ĆMA\"; o'brien"));
        search.keyReleased(ClientSearchField::Name, SearchKey::Other);
        QCOMPARE(search.visibleCount(), 1);
        QCOMPARE(search.cell(0, ClientRegisterColumn::Id).toLongLong(), id);

        // Editing writes the same row again.
        editor.setId(id);
        editor.load();
        editor.data().city = QStringLiteral("Kraków");
        QVERIFY(editor.save());
        QCOMPARE(editor.id(), id);
        QCOMPARE(clientCount(), 1);
        QCOMPARE(LoadClient(id)->city, QStringLiteral("Kraków"));
    }

    void overlongValuesAreCutToColumns() {
        ScriptedPrompter prompter;
        prompter.answers.enqueue(true);
        ClientEditorLogic editor;
        editor.data() = complete();
        editor.data().nip = QStringLiteral("PL 526-104-08-28 XX"); // 19 of the field's 20
        editor.data().phone = QString(30, QLatin1Char('7'));
        editor.data().postcode = QStringLiteral("90-001 Łódź");
        QVERIFY(editor.save());
        const auto loaded = LoadClient(editor.id());
        QCOMPARE(loaded->nip, QStringLiteral("PL 526-104-08-2"));
        QCOMPARE(loaded->phone, QString(20, QLatin1Char('7')));
        QCOMPARE(loaded->postcode, QStringLiteral("90-001"));
        QCOMPARE(editor.data().phone, loaded->phone); // the editor holds what was stored
    }

    void missingClientLoadsAsNew() {
        ClientEditorLogic editor;
        editor.setId(12345);
        editor.data().name = QStringLiteral("x");
        editor.load();
        QCOMPARE(editor.id(), qint64(-1));
        QCOMPARE(editor.data().name, QString());
    }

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
        QFile kody(dir_->file(QStringLiteral("kody.ini")));
        QVERIFY(kody.open(QIODevice::WriteOnly));
        kody.write(QStringLiteral("[KODY_POCZTOWE]\n00950=Warszawa\n90001=Łódź\n").toUtf8());
        kody.close();
        QCOMPARE(CityForPostcode(typed), city);
    }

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
        ClientEditorLogic editor;
        editor.data() = complete();
        QVERIFY(editor.save());
        QVERIFY(db().ExecuteSql(
            QStringLiteral("INSERT INTO rachunki (ID_klienta, klient_nazwa) VALUES (?, ?)"),
            {editor.id(), QStringLiteral("Zakład")}));
        QVERIFY(DeleteClient(editor.id()));
        QCOMPARE(clientCount(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT klient_nazwa FROM rachunki")).toString(),
                 QStringLiteral("Zakład"));
        QCOMPARE(ClientDeleteQuestion(QStringLiteral(" Ćma ")),
                 QStringLiteral("Czy usunąć Klienta o nazwie \"Ćma\" ?"));
    }

    void serverStoresCutValuesAndQuotes() {
        if (!kw::test::testPgServer())
            KW_PG_UNAVAILABLE();
        db().Disconnect();
        kw::test::PgTestDatabase pg;
        kw::test::openPgWithSchema(db(), pg);
        ScriptedPrompter prompter;
        prompter.answers.enqueue(true);
        ClientEditorLogic editor;
        editor.data() = complete();
        editor.data().nip = QString(20, QLatin1Char('1'));
        editor.data().phone = QString(30, QLatin1Char('7'));
        QVERIFY(editor.save());
        const auto loaded = LoadClient(editor.id());
        QVERIFY(loaded);
        QCOMPARE(loaded->name, QStringLiteral("Zakład \"Ćma\"; O'Brien\nsp. j."));
        QCOMPARE(loaded->nip, QString(15, QLatin1Char('1')));
        QCOMPARE(LoadClientPickerRows().size(), 1);
        db().Disconnect();
    }
};

QTEST_GUILESS_MAIN(TstClients)
#include "tst_clients.moc"
