/*
 * Tests TFDokSprzedazy, the editor of sales documents of kind and register "DS", through its
 * widgets and items model. It covers the headings and number preview of a new document, saving a
 * new document paid in cash without a buyer, editing a stored one, numbering after stored
 * documents, the checks that refuse a save, the preview, the PDF printout and two saves on a
 * server database. init builds an EditorTestEnvironment, company settings, a ScriptedPrompter and
 * two catalogue goods. open creates a new editor wired to actions_, which records print requests
 * for the tests to compare. Stored results are read back with column, count and lineNames.
 */
#include "bill_fixture.h"
#include "company/company_settings.h"
#include "documents/bill_items_model.h"
#include "documents/tfdoksprzedazy.h"
#include "fiscal/fiscal_settings.h"
#include "register/document_export.h"
#include "support/recording_actions.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace kw;
using namespace kw::test;

namespace {

// Turns UTF-8 literals holding Polish letters into QString.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The column name goes through the dialect's quoting; the table name is put in as given. No
// matching row gives an invalid QVariant.
QVariant column(qint64 id, const QString& name, const QString& table = QStringLiteral("rachunki")) {
    QSqlQuery row = db().OpenQuery(
        QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(db().dialect().quoteName(name), table),
        {id});
    return row.next() ? row.value(0) : QVariant();
}

qint64 count(const QString& table) {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

// Ordered by ID, so the names come in the order the lines were stored.
QStringList lineNames(qint64 documentId) {
    QSqlQuery lines = db().OpenQuery(
        QStringLiteral("SELECT nazwa FROM rachunki_pozycje WHERE ID_rachunki=? ORDER BY ID"),
        {documentId});
    QStringList names;
    while (lines.next())
        names << lines.value(0).toString();
    return names;
}

// A sales document DS/7/2024 of 1 March 2024 linked to a client, with one line.
StoredBill storedSalesDocument(qint64 clientId) {
    // The editing test shows 15,00 to pay for this one line.
    StoredBill document;
    document.kind = QStringLiteral("DS");
    document.reg = QStringLiteral("DS");
    document.nr = 7;
    document.days = 0;
    document.clientId = clientId;
    document.paymentMethod = s("gotówka");
    document.lines = {{QStringLiteral("Kawa"), 3, 5, 5, 0}};
    return document;
}

} // namespace

class TstSalesDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The environment comes first because the goods are added to its database.
        environment_ = std::make_unique<EditorTestEnvironment>();
        companySettings() = CompanySettings();
        companySettings().name = s("Sklep Żabka Jan Nowak");
        companySettings().city = s("Łódź");
        prompter_ = std::make_unique<ScriptedPrompter>();
        addGoods(s("Kawa ziarnista"), 12.5);
        addGoods(QStringLiteral("Filtr"), 3);
        // QTest runs every test function on one shared test object, so the prints recorded by the
        // previous test are cleared here.
        actions_.printed.clear();
    }
    void cleanup() {
        // The editor goes first, while the environment and settings it was opened with still
        // exist. Fiscal and company settings then return to defaults so no test sees another's
        // values.
        editor_.reset();
        fiscalSettings() = FiscalSettings();
        prompter_.reset();
        companySettings() = CompanySettings();
        environment_.reset();
    }

    void newDocumentShowsItsOwnHeadings() {
        // DocumentId -1 opens a new document. Register DS is chosen, the number field is editable
        // and the preview shows number 1. The grid has kGridRows rows, and row 0 is an empty
        // new-item row "N".
        open(-1);
        QCOMPARE(editor_->Linfo->text(), s("Nowy Dokument Sprzedaży"));
        QCOMPARE(editor_->Linfo2->text(), s("Wystawianie nowego dokumentu sprzedaży"));
        QCOMPARE(editor_->Lnaglowek->text(), s("Dokument sprzedaży będzie wystawiony z numerem"));
        QCOMPARE(editor_->CBRej->currentText(), QStringLiteral("DS"));
        QVERIFY(editor_->EnrRej->isEnabled());
        QCOMPARE(editor_->Lrej->text(), QStringLiteral("DS/1/2024"));
        QCOMPARE(editor_->DatWys->date(), kToday);
        QCOMPARE(editor_->EDoZaplaty->text(), QStringLiteral("0,00"));
        QCOMPARE(editor_->itemsModel()->rowCount(), TFDokSprzedazy::kGridRows);
        QCOMPARE(editor_->itemsModel()->rowState(0), QStringLiteral("N"));
    }

    // Stored as "DS", paid in cash on its issue date, without a buyer; the printout is
    // offered. Without a "gotówka" entry in the dictionaries the method's id is -1. A fiscal
    // printer that prints a receipt for every bill asks for no cash and prints nothing.
    void newDocumentIsPaidInCashWithoutBuyer_data() {
        QTest::addColumn<bool>("cashEntry");
        QTest::addColumn<bool>("fiscalPrinter");
        QTest::newRow("cash in the dictionary") << true << false;
        QTest::newRow("no cash entry") << false << false;
        QTest::newRow("fiscal printer on") << true << true;
    }
    void newDocumentIsPaidInCashWithoutBuyer() {
        QFETCH(bool, cashEntry);
        QFETCH(bool, fiscalPrinter);
        fiscalSettings().enabled = fiscalPrinter;
        fiscalSettings().receiptForEveryBill = fiscalPrinter;
        // The cash entry must exist in the fixture; the "no cash entry" row deletes it before the
        // editor opens.
        const qint64 cashId = dictionaryId(QStringLiteral("SpoPla"), s("gotówka"));
        QVERIFY(cashId > 0);
        if (!cashEntry)
            db().ExecuteSql(QStringLiteral("DELETE FROM slowniki WHERE ID=?"), {cashId});
        open(-1);
        chooseGoods(0, s("Kawa ziarnista"));
        setCell(0, BillItemsModel::ColQuantity, QStringLiteral("2"));
        chooseGoods(1, QStringLiteral("Filtr"));
        // 2 × 12.50 for the coffee plus 3.00 for the filter gives 28,00.
        QCOMPARE(editor_->EDoZaplaty->text(), QStringLiteral("28,00"));
        editor_->Muwagi->setPlainText(s("  Odbiór osobisty  "));
        // Answers the question asked after the save; true prints the document now.
        prompter_->answers.enqueue(true); // print it now

        QVERIFY(editor_->saveDocument());
        const qint64 id = editor_->LastSavedId;
        QVERIFY(id > 0);
        // One print request for the saved document, with false in the last field; the preview test
        // records true there.
        QCOMPARE(actions_.printed, QList<Print>({{DocumentLayout::SalesDocument, id, false}}));
        QVERIFY(prompter_->last().text.contains(s("Rachunek został zapisany")));
        QCOMPARE(column(id, QStringLiteral("TypDok")).toString(), QStringLiteral("DS"));
        QCOMPARE(column(id, QStringLiteral("Rej")).toString(), QStringLiteral("DS"));
        QCOMPARE(column(id, QStringLiteral("Nr")).toInt(), 1);
        QCOMPARE(column(id, QStringLiteral("Rej_uklad")).toString(), kDefaultNumberTemplate);
        // The payment method's name is stored even when its dictionary entry is gone, while
        // ID_SpoPla then falls back to -1.
        QCOMPARE(column(id, QStringLiteral("SpoPla_nazwa")).toString(), s("gotówka"));
        QCOMPARE(column(id, QStringLiteral("ID_SpoPla")).toLongLong(), cashEntry ? cashId : -1);
        // Paid in cash means zero days, every date equal to the issue date and the whole value 28
        // stored as paid.
        QCOMPARE(column(id, QStringLiteral("dni")).toInt(), 0);
        for (const char* date : {"data_wystawienia", "data_sprzedazy", "data_platnosci"})
            QCOMPARE(SqlDialect::toDate(column(id, QLatin1String(date))), kToday);
        QCOMPARE(column(id, QStringLiteral("wartosc")).toDouble(), 28.0);
        QCOMPARE(column(id, QStringLiteral("wplacono")).toDouble(), 28.0);
        QCOMPARE(column(id, QStringLiteral("ID_klienta")).toLongLong(), -1);
        QVERIFY(column(id, QStringLiteral("klient_nazwa")).toString().isEmpty());
        QCOMPARE(column(id, QStringLiteral("firma_nazwa")).toString(), s("Sklep Żabka Jan Nowak"));
        // The remarks are stored trimmed of surrounding blanks.
        QCOMPARE(column(id, QStringLiteral("uwagi")).toString(), s("Odbiór osobisty"));
        QCOMPARE(lineNames(id), (QStringList{s("Kawa ziarnista"), QStringLiteral("Filtr")}));
        // No buyer means client ID -1, an empty buyer name and no client row created.
        QCOMPARE(count(QStringLiteral("klienci")), 0);
    }

    // Editing keeps the number, the period, the client link and the buyer columns, even
    // when the issue date moves; the dates and the amount paid follow the document.
    void editingKeepsItsNumberAndBuyer() {
        const qint64 clientId = addClient(s("Stały Klient"));
        const qint64 id = addStoredBill(storedSalesDocument(clientId));
        // Opening with a stored ID edits that document, so the register and number widgets are
        // locked.
        open(id);
        QCOMPARE(editor_->Linfo->text(), s("Edycja Dokumentu Sprzedaży"));
        QCOMPARE(editor_->windowTitle(), s("Edycja Dokumentu Sprzedaży"));
        QVERIFY(!editor_->EnrRej->isEnabled());
        QVERIFY(!editor_->CBRej->isEnabled());
        QCOMPARE(editor_->Lrej->text(), QStringLiteral("DS/7/2024"));
        QCOMPARE(editor_->Muwagi->toPlainText(), QStringLiteral("uwagi 'x'"));
        QCOMPARE(editor_->EDoZaplaty->text(), QStringLiteral("15,00"));
        QCOMPARE(editor_->itemsModel()->rowState(1), QStringLiteral("N"));

        // Moving the issue date to April leaves the shown number at DS/7/2024.
        editor_->DatWys->setDate(QDate(2024, 4, 2));
        QCOMPARE(editor_->Lrej->text(), QStringLiteral("DS/7/2024"));
        chooseGoods(1, QStringLiteral("Filtr"));
        QVERIFY(editor_->saveDocument());

        // The same row is updated. There is still one row, with number 7, year 2024 and the
        // original month "03" although the date is now April. The client link and buyer name stay.
        QCOMPARE(editor_->LastSavedId, id);
        QCOMPARE(count(QStringLiteral("rachunki")), 1);
        QCOMPARE(column(id, QStringLiteral("Nr")).toInt(), 7);
        QCOMPARE(column(id, QStringLiteral("Rok")).toString(), QStringLiteral("2024"));
        QCOMPARE(column(id, QStringLiteral("mc")).toString(), QStringLiteral("03"));
        QCOMPARE(column(id, QStringLiteral("ID_klienta")).toLongLong(), clientId);
        QCOMPARE(column(id, QStringLiteral("klient_nazwa")).toString(),
                 storedSalesDocument(clientId).buyer);
        QCOMPARE(column(id, QStringLiteral("nr_zamowienia")).toString(), QStringLiteral("ZAM/1"));
        for (const char* date : {"data_wystawienia", "data_sprzedazy", "data_platnosci"})
            QCOMPARE(SqlDialect::toDate(column(id, QLatin1String(date))), QDate(2024, 4, 2));
        // 15 for the stored line plus 3 for the added filter gives 18, stored as both the value
        // and the amount paid.
        QCOMPARE(column(id, QStringLiteral("wartosc")).toDouble(), 18.0);
        QCOMPARE(column(id, QStringLiteral("wplacono")).toDouble(), 18.0);
        QCOMPARE(lineNames(id), (QStringList{QStringLiteral("Kawa"), QStringLiteral("Filtr")}));
        // Still one client: editing adds no client row.
        QCOMPARE(count(QStringLiteral("klienci")), 1);
    }

    // A new sales document takes the next number of its register after the stored ones;
    // the stored one stays as it was.
    void newDocumentTakesTheNextNumberOfTheRegister() {
        const qint64 clientId = addClient(s("Stały Klient"));
        const qint64 stored = addStoredBill(storedSalesDocument(clientId));
        addGoods(QStringLiteral("Filtr"), 3);
        open(-1);
        QCOMPARE(editor_->CBRej->currentText(), QStringLiteral("DS"));
        // The stored document holds 7, so the preview shows 7+1=8.
        QCOMPARE(editor_->Lrej->text(), QStringLiteral("DS/8/2024"));
        chooseGoods(0, QStringLiteral("Filtr"));
        QVERIFY(editor_->saveDocument());

        const qint64 added = editor_->LastSavedId;
        QVERIFY(added != stored);
        QCOMPARE(count(QStringLiteral("rachunki")), 2);
        QCOMPARE(column(added, QStringLiteral("Rej")).toString(), QStringLiteral("DS"));
        QCOMPARE(column(added, QStringLiteral("Nr")).toInt(), 8);
        // The stored document keeps its number and its single line.
        QCOMPARE(column(stored, QStringLiteral("Nr")).toInt(), 7);
        QCOMPARE(lineNames(stored), QStringList{QStringLiteral("Kawa")});
    }

    // A check that fails tells why and stores nothing; the editor stays open.
    void checksStoreNothing_data() {
        // "no register" deletes every RejDok dictionary entry, so the editor has no register to
        // choose; "no items" leaves the grid empty. The message only has to appear within the
        // prompt text.
        QTest::addColumn<bool>("registers");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("message");
        QTest::newRow("no register")
            << false << true << s("Należy wskazać rejestr, w jakim ma zostać zapisany rachunek");
        QTest::newRow("no items")
            << true << false
            << s("Aby zapisać dokument należy dodać do niego, co najmniej jedną pozycję.");
    }
    void checksStoreNothing() {
        QFETCH(bool, registers);
        QFETCH(bool, items);
        QFETCH(QString, message);
        if (!registers)
            db().ExecuteSql(QStringLiteral("DELETE FROM slowniki WHERE typ='RejDok'"));
        open(-1);
        if (items)
            chooseGoods(0, QStringLiteral("Filtr"));
        QVERIFY(!editor_->saveDocument());
        QVERIFY2(prompter_->last().text.contains(message), qPrintable(prompter_->last().text));
        QCOMPARE(count(QStringLiteral("rachunki")), 0);
        // A dialog keeps the result Rejected until it is accepted, so this shows the failed save
        // did not accept the editor.
        QCOMPARE(editor_->result(), int(QDialog::Rejected));
    }

    // The preview writes the preview tables only and shows their printout.
    void previewStoresOnlyTheCopy() {
        // The preview writes rachunki_tmp; LastSavedId then refers to that temporary row, and the
        // print request carries true in its last field.
        open(-1);
        chooseGoods(0, QStringLiteral("Filtr"));
        editor_->previewDocument();
        QCOMPARE(actions_.printed,
                 QList<Print>({{DocumentLayout::SalesDocument, editor_->LastSavedId, true}}));
        QCOMPARE(count(QStringLiteral("rachunki")), 0);
        QCOMPARE(count(QStringLiteral("rachunki_tmp")), 1);
        QCOMPARE(
            column(editor_->LastSavedId, QStringLiteral("TypDok"), QStringLiteral("rachunki_tmp"))
                .toString(),
            QStringLiteral("DS"));
    }

    // The printout of a stored sales document, read back from its PDF.
    void printoutShowsNumberLinesAndTotal() {
        // Saves the 28,00 document from above as number 1 and exports it to PDF in the
        // environment's directory. It is then turned into text with -layout, where "-" sends the
        // text to standard output.
        KW_REQUIRE_TOOL("pdftotext");
        open(-1);
        chooseGoods(0, s("Kawa ziarnista"));
        setCell(0, BillItemsModel::ColQuantity, QStringLiteral("2"));
        chooseGoods(1, QStringLiteral("Filtr"));
        QVERIFY(editor_->saveDocument());
        const QString pdf = environment_->file(QStringLiteral("DS_1_2024.PDF"));
        QString error;
        QVERIFY2(ExportStoredDocument(db(), editor_->LastSavedId, pdf, StoredDocumentFormat::Pdf,
                                      companySettings(), &error),
                 qPrintable(error));
        QProcess process;
        process.start(toolPath(QStringLiteral("pdftotext")),
                      {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Waits at most 30 seconds for the conversion.
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // Looks for the heading with the number, both goods, the coffee's price 12,50, the total
        // 28,00 and the company name.
        for (const QString& expected :
             {s("Dowód sprzedaży nr: DS/1/2024"), s("Kawa ziarnista"), QStringLiteral("Filtr"),
              QStringLiteral("12,50"), QStringLiteral("28,00"), s("Sklep Żabka Jan Nowak")})
            QVERIFY2(text.contains(expected),
                     qPrintable(expected + QStringLiteral(" in:\n") + text));
        // With no buyer, the text must not contain "Nabywca".
        QVERIFY(!text.contains(QStringLiteral("Nabywca")));
    }

    // On a server database the same road: the numbers taken inside the saves, one after
    // the other in the register, the cash terms and no buyer.
    void twoNewOnTheServer() {
        KW_REQUIRE_PG();
        PgTestDatabase pg(QStringLiteral("kwsales"));
        openPgWithSchema(db(), pg);
        // db() now uses the server database, where the goods added in init do not exist, so Filtr
        // is added there.
        addGoods(QStringLiteral("Filtr"), 3);
        open(-1);
        chooseGoods(0, QStringLiteral("Filtr"));
        QVERIFY(editor_->saveDocument());
        const qint64 first = editor_->LastSavedId;
        // A second editor is opened for the second document; open replaces the first one.
        open(-1);
        chooseGoods(0, QStringLiteral("Filtr"));
        QVERIFY(editor_->saveDocument());
        const qint64 second = editor_->LastSavedId;
        QVERIFY(second != first);
        // The numbers follow in the register, 1 then 2. Each document is paid 3 for its one Filtr
        // line, in cash, with no client and today's payment date.
        for (const auto& [id, number] : {std::pair{first, 1}, std::pair{second, 2}}) {
            QCOMPARE(column(id, QStringLiteral("Nr")).toInt(), number);
            QCOMPARE(column(id, QStringLiteral("TypDok")).toString(), QStringLiteral("DS"));
            QCOMPARE(column(id, QStringLiteral("SpoPla_nazwa")).toString(), s("gotówka"));
            QCOMPARE(column(id, QStringLiteral("wplacono")).toDouble(), 3.0);
            QCOMPARE(column(id, QStringLiteral("ID_klienta")).toLongLong(), -1);
            QCOMPARE(SqlDialect::toDate(column(id, QStringLiteral("data_platnosci"))), kToday);
            QCOMPARE(lineNames(id), QStringList{QStringLiteral("Filtr")});
        }
        // The editor is destroyed before the server connection is closed.
        editor_.reset();
        db().Disconnect();
    }

private:
    // -1 opens a new document, and any other value opens the stored document of that ID. Assigning
    // the new editor destroys the previous one.
    void open(qint64 id) {
        editor_ = std::make_unique<TFDokSprzedazy>(nullptr, actions_);
        editor_->DocumentId = id;
        editor_->startEditing();
    }
    // Picks a catalogue entry by name in the new-item row `row`, as its drop-down does.
    void chooseGoods(int row, const QString& name) {
        QCOMPARE(editor_->itemsModel()->rowState(row), QStringLiteral("N"));
        setCell(row, BillItemsModel::ColName, name);
        QCOMPARE(editor_->itemsModel()->rowState(row), QStringLiteral("T"));
    }
    // Edits a cell through the model with EditRole, as the grid's cell editor would.
    void setCell(int row, int column, const QString& text) {
        BillItemsModel* model = editor_->itemsModel();
        QVERIFY(model->setData(model->index(row, column), text, Qt::EditRole));
    }

    std::unique_ptr<EditorTestEnvironment> environment_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    // Replaced by each call of open and reset in cleanup.
    std::unique_ptr<TFDokSprzedazy> editor_;
    using Print = RecordingActions::Print;
    // Records the editor's print requests instead of printing; init clears it before each test.
    RecordingActions actions_;
};

// QTEST_MAIN provides the application object the editor widgets need.
QTEST_MAIN(TstSalesDocument)
#include "tst_sales_document.moc"
