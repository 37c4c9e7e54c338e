/*
 * Checks the save path of BillDraft without any window. A draft is opened with openDraft and
 * filled. It is then either written with SaveBill to the stored tables or the preview tables, or
 * passed to SubmitBill, which also runs the checks, questions, cash window and fiscal printer
 * steps. Results are read back with SQL through db(), messages through a ScriptedPrompter, and the
 * cash window and printout through RecordingHooks. Each slot gets a fresh local database, a fixed
 * clock at 10:30 on kToday and default settings. cleanup closes the fiscal link and puts the price
 * precision back to "0,01".
 */
#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "documents/fiscal_receipt.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_settings.h"
#include "printing/print_data.h"
#include "support/document_settings.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QSqlQuery>
#include <QTest>

using namespace kw;

namespace {
// Matches the date of clock_, so proposed numbers, years and months follow from 20 May 2024.
const QDate kToday(2024, 5, 20);

// Turns UTF-8 literals with Polish letters into QString.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// An id of -1 opens a new document. The numbering rules come from default CompanySettings, not
// from settings_.
BillDraft openDraft(const QString& kind, qint64 id = -1, const QString& mode = QString()) {
    BillDraft draft;
    draft.open(db(), id, kind, mode, kToday, CompanyNumberingRules(CompanySettings()));
    return draft;
}

// clientId -1 marks a buyer typed by hand. The braced list fills the buyer fields in order; the
// three empty strings stay blank, and address, postcode and city are set.
void typeBuyer(BillDraft& draft, const QString& name) {
    draft.clientId = -1;
    draft.buyer = {name, QString(), QString(), QString(), s("ul. Długa 1"), s("90-001"), s("Łódź")};
}

// Adds a line and returns its row.
int addItem(BillDraft& draft, const QString& name, double quantity, double price) {
    BillLine line;
    line.name = name;
    line.quantity = quantity;
    line.basePrice = price;
    return draft.addLine(line);
}

// A bill ready to save: a typed buyer and two lines.
BillDraft readyDraft(const QString& kind, const QString& buyer = s("Sklep \"Pod Lipą\"")) {
    BillDraft draft = openDraft(kind);
    typeBuyer(draft, buyer);
    addItem(draft, s("Ćwiczenie"), 2, 12.5);
    addItem(draft, s("Łopata; 100%"), 1, 3);
    return draft;
}

// The column name goes through the dialect's quoting, so mixed-case names such as Rej and Nr
// match. The table name is inserted as given. A missing row gives a null QVariant.
QVariant column(qint64 id, const QString& name, const QString& table = s("rachunki")) {
    QSqlQuery row = db().OpenQuery(
        QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(db().dialect().quoteName(name), table),
        {id});
    return row.next() ? row.value(0) : QVariant();
}

QVariant scalar(const QString& sql, const QVariantList& params = {}) {
    return db().scalar(sql, params);
}

qint64 clientsNamed(const QString& name) {
    return scalar(s("SELECT COUNT(*) FROM klienci WHERE nazwa=?"), {name}).toLongLong();
}

// Collects every shown prompt with exactly this text, in the order shown.
QList<test::Shown> shownWithText(const test::ScriptedPrompter& prompter, const QString& text) {
    QList<test::Shown> found;
    for (const test::Shown& shown : prompter.shown)
        if (shown.text == text)
            found << shown;
    return found;
}

// Hooks that record the cash window's total and answer with `cash`.
struct RecordingHooks {
    QList<double> cashAskedFor;
    QList<qint64> printed;
    std::optional<double> cash;

    // Both lambdas capture this, so the object must outlive every use of the returned hooks.
    BillSubmitHooks hooks() {
        return {[this](double total) {
                    cashAskedFor << total;
                    return cash;
                },
                [this](qint64 id) { printed << id; }};
    }
};
} // namespace

class TstBillSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // settings_ goes back to defaults, so the fiscal changes a slot makes do not reach the next
    // one.
    void init() {
        data_ = std::make_unique<test::LocalTestDatabase>();
        setClock(&clock_);
        settings_ = {};
    }
    // Some slots change the price precision, so it is reset here; the fiscal link is closed before
    // the database is dropped.
    void cleanup() {
        CloseFiscalLink();
        SetPricePrecision(QStringLiteral("0,01"));
        setClock(nullptr);
        data_.reset();
    }

    // Surrounding spaces are trimmed from the remarks. The first RA bill gets number 1, and the
    // month is stored as "05". The lines come back in the order they were added, with price and
    // quantity as typed.
    void savedBillHoldsWhatWasTyped() {
        BillDraft draft = readyDraft(QStringLiteral("RA"));
        draft.remarks = s("  uwagi 'x' ");
        const qint64 id = SaveBill(settings_.on(db()), draft, BillSaveTarget::Document);
        QCOMPARE(draft.documentId, id);
        QCOMPARE(column(id, s("Rej")).toString(), s("RA"));
        QCOMPARE(column(id, s("Nr")).toInt(), 1);
        QCOMPARE(column(id, s("Rok")).toString(), s("2024"));
        QCOMPARE(column(id, s("mc")).toString(), s("05"));
        QCOMPARE(column(id, s("Rej_uklad")).toString(), kDefaultNumberTemplate);
        QCOMPARE(column(id, s("klient_nazwa")).toString(), s("Sklep \"Pod Lipą\""));
        QCOMPARE(column(id, s("uwagi")).toString(), s("uwagi 'x'"));
        QCOMPARE(column(id, s("wartosc")).toDouble(), 28.0);
        QCOMPARE(SqlDialect::toDate(column(id, s("data_wystawienia"))), kToday);
        QSqlQuery lines = db().OpenQuery(
            s("SELECT nazwa, ilosc, cena FROM rachunki_pozycje WHERE ID_rachunki=? ORDER BY ID"),
            {id});
        QVERIFY(lines.next());
        QCOMPARE(lines.value(0).toString(), s("Ćwiczenie"));
        QCOMPARE(lines.value(1).toDouble(), 2.0);
        QCOMPARE(lines.value(2).toDouble(), 12.5);
        QVERIFY(lines.next());
        QCOMPARE(lines.value(0).toString(), s("Łopata; 100%"));
        QVERIFY(!lines.next());
    }

    // The first save stores the typed buyer as a client and links it. The second save with the
    // same name adds no client and stores ID_klienta -1.
    void typedBuyerIsAddedAsClientOnce() {
        const QString name = s("Nowy Sklep 'Ż'");
        BillDraft first = readyDraft(QStringLiteral("RA"), name);
        const qint64 firstId = SaveBill(settings_.on(db()), first, BillSaveTarget::Document);
        QCOMPARE(clientsNamed(name), 1);
        QVERIFY(first.clientId > 0);
        QCOMPARE(column(firstId, s("ID_klienta")).toLongLong(), first.clientId);
        QCOMPARE(column(first.clientId, s("miasto"), s("klienci")).toString(), s("Łódź"));

        BillDraft second = readyDraft(QStringLiteral("RA"), name);
        const qint64 secondId = SaveBill(settings_.on(db()), second, BillSaveTarget::Document);
        QCOMPARE(clientsNamed(name), 1);
        QCOMPARE(column(secondId, s("ID_klienta")).toLongLong(), -1);
    }

    // With default settings the fiscal printer is off, so a receipt is saved without any prompt or
    // cash window. No client is created from its buyer name, and its numbering template comes from
    // the company settings.
    void receiptAddsNoClientAndAsksNothing() {
        test::ScriptedPrompter prompter;
        BillDraft draft = openDraft(QStringLiteral("PAR"));
        draft.buyer.name = s("Ktoś");
        addItem(draft, s("Kawa"), 1, 9.9);
        RecordingHooks hooks;
        QVERIFY(SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(hooks.cashAskedFor.isEmpty());
        QCOMPARE(clientsNamed(s("Ktoś")), 0);
        QCOMPARE(column(draft.documentId, s("TypDok")).toString(), s("PAR"));
        QCOMPARE(column(draft.documentId, s("Rej_uklad")).toString(),
                 settings_.company.receiptNumberTemplate);
    }

    // The lines are changed directly, so totals are recomputed before saving. Moving the issue
    // date to 2025 changes only data_wystawienia. Number, year, month and template keep their
    // first values, and the stored lines are replaced by the single one left.
    void editingKeepsTheStoredNumber() {
        BillDraft draft = readyDraft(QStringLiteral("RA"));
        const qint64 id = SaveBill(settings_.on(db()), draft, BillSaveTarget::Document);
        BillDraft edit = openDraft(QStringLiteral("RA"), id);
        QVERIFY(!edit.isNew());
        edit.setIssueDate(QDate(2025, 2, 3));
        edit.lines.removeLast();
        edit.recomputeTotals();
        QCOMPARE(SaveBill(settings_.on(db()), edit, BillSaveTarget::Document), id);
        QCOMPARE(column(id, s("Nr")).toInt(), 1);
        QCOMPARE(column(id, s("Rok")).toString(), s("2024"));
        QCOMPARE(column(id, s("mc")).toString(), s("05"));
        QCOMPARE(column(id, s("Rej_uklad")).toString(), kDefaultNumberTemplate);
        QCOMPARE(SqlDialect::toDate(column(id, s("data_wystawienia"))), QDate(2025, 2, 3));
        QCOMPARE(
            scalar(s("SELECT COUNT(*) FROM rachunki_pozycje WHERE ID_rachunki=?"), {id}).toInt(),
            1);
    }

    // Both drafts propose the same number. The second save finds it taken, takes the next one and
    // writes it back into second.number.
    void takenNumberGivesTheNextFreeOne() {
        BillDraft first = readyDraft(QStringLiteral("RA"));
        BillDraft second = readyDraft(QStringLiteral("RA"));
        QCOMPARE(second.number, first.number); // both proposed before either was stored
        SaveBill(settings_.on(db()), first, BillSaveTarget::Document);
        SaveBill(settings_.on(db()), second, BillSaveTarget::Document);
        QCOMPARE(second.number, first.number + 1);
        QCOMPARE(column(second.documentId, s("Nr")).toInt(), first.number + 1);
    }

    void billFromSourceLinksTheSourceOnlyWhenSaved_data() {
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("linkColumn");
        QTest::newRow("pro-forma") << "RAPRO"
                                   << "RAZPRO"
                                   << "ProForma";
        QTest::newRow("receipt") << "PAR"
                                 << "RAZPAR"
                                 << "Paragon";
    }
    // A bill opened from the source in the row's mode is new and of kind RA. A preview save leaves
    // the source's link columns at -1. Only the Document save writes the bill's id and its
    // "RA/n/2024" number into them.
    void billFromSourceLinksTheSourceOnlyWhenSaved() {
        QFETCH(QString, sourceKind);
        QFETCH(QString, mode);
        QFETCH(QString, linkColumn);
        BillDraft source = readyDraft(sourceKind);
        const qint64 sourceId = SaveBill(settings_.on(db()), source, BillSaveTarget::Document);
        BillDraft bill = openDraft(QStringLiteral("RA"), sourceId, mode);
        QVERIFY(bill.isNew());
        QCOMPARE(bill.kind, s("RA"));

        SaveBill(settings_.on(db()), bill, BillSaveTarget::Preview);
        QCOMPARE(column(sourceId, linkColumn + s("_IDRachunku")).toLongLong(), -1);
        QVERIFY(bill.isNew());

        const qint64 billId = SaveBill(settings_.on(db()), bill, BillSaveTarget::Document);
        QCOMPARE(column(sourceId, linkColumn + s("_IDRachunku")).toLongLong(), billId);
        QCOMPARE(column(sourceId, linkColumn + s("_DoRaNr")).toString(),
                 s("RA/%1/2024").arg(bill.number));
    }

    // At precision 0,0001 the price 1,2345 is stored without rounding.
    void priceIsStoredAtItsPrecision() {
        SetPricePrecision(QStringLiteral("0,0001"));
        BillDraft draft = openDraft(QStringLiteral("PAR"));
        addItem(draft, s("Śruba"), 3, 1.2345);
        const qint64 id = SaveBill(settings_.on(db()), draft, BillSaveTarget::Document);
        QCOMPARE(
            scalar(s("SELECT cena FROM rachunki_pozycje WHERE ID_rachunki=?"), {id}).toDouble(),
            1.2345);
    }

    void printoutShowsTheValuesTheSaveStores_data() {
        QTest::addColumn<QString>("precision");
        QTest::newRow("prices in grosze") << s("0,01");
        QTest::newRow("prices in tenths of a grosz") << s("0,001");
    }
    // The printout is built from the stored tables and must show each line's value and the total
    // exactly as the draft computed them, at both precisions. 0,1 × 0,05 = 0,005 lies exactly
    // halfway between grosze, so printout and save must round that line alike. The other lines add
    // a 15% discount, a four-decimal quantity and price, and a large quantity.
    void printoutShowsTheValuesTheSaveStores() {
        QFETCH(QString, precision);
        SetPricePrecision(precision);
        BillDraft draft = readyDraft(QStringLiteral("RA"));
        addItem(draft, s("Pół grosza"), 0.1, 0.05);
        draft.setDiscount(addItem(draft, s("Z rabatem"), 3, 9.99), 15);
        addItem(draft, s("Na wagę"), 1.2345, 3.3335);
        addItem(draft, s("Hurt"), 99999.999, 123.45);
        const qint64 id = SaveBill(settings_.on(db()), draft, BillSaveTarget::Document);
        const std::optional<PrintData> printout =
            BuildBillPrintData(db(), id, DocumentTables::Stored, settings_.company);
        QVERIFY(printout);
        QCOMPARE(printout->rows.size(), draft.lines.size());
        for (int row = 0; row < draft.lines.size(); ++row)
            QCOMPARE(printout->rows[row].value(s("wartosc")), FormatMoney(draft.lines[row].value));
        QCOMPARE(column(id, s("wartosc")).toDouble(), draft.total);
        QCOMPARE(printout->variable(s("suma")), FormatMoney(draft.total));
    }

    // A preview skips the checks, so even an empty draft is written, only to rachunki_tmp, without
    // any prompt, and the draft stays new. A second preview leaves one row whose lines point at
    // the new id.
    void previewOfAnEmptyDocument() {
        test::ScriptedPrompter prompter;
        BillDraft draft = openDraft(QStringLiteral("RA"));
        const qint64 id = SaveBill(settings_.on(db()), draft, BillSaveTarget::Preview);
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki_tmp")).toInt(), 1);
        QCOMPARE(column(id, s("Rej"), s("rachunki_tmp")).toString(), s("RA"));
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki")).toInt(), 0);
        QVERIFY(draft.isNew());
        QVERIFY(prompter.shown.isEmpty());
        // A second preview replaces the first.
        addItem(draft, s("Kawa"), 1, 5);
        const qint64 second = SaveBill(settings_.on(db()), draft, BillSaveTarget::Preview);
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki_tmp")).toInt(), 1);
        QCOMPARE(scalar(s("SELECT ID_rachunki FROM rachunki_pozycje_tmp")).toLongLong(), second);
    }

    // Runs only against a PostgreSQL server, where two connections from the same program share the
    // tables. Each connection's unfiltered queries see only its own preview, here its buyer and
    // its two lines.
    void previewsOnTheServerDoNotClearEachOther() {
        KW_REQUIRE_PG();
        test::PgTestDatabase pg(QStringLiteral("kwpreview"));
        test::openPgWithSchema(db(), pg);
        Database other(QStringLiteral("other workstation"));
        QVERIFY(other.Connect(pg.settings(), false));
        BillDraft mine = readyDraft(QStringLiteral("RA"), s("Mój"));
        BillDraft theirs = readyDraft(QStringLiteral("RA"), s("Ich"));
        const qint64 myId = SaveBill(settings_.on(db()), mine, BillSaveTarget::Preview);
        SaveBill(settings_.on(other), theirs, BillSaveTarget::Preview);
        const auto previewed = [](Database& database) {
            return database.scalar(s("SELECT klient_nazwa FROM rachunki_tmp")).toString() + s("/") +
                   database.scalar(s("SELECT COUNT(*) FROM rachunki_pozycje_tmp")).toString();
        };
        QCOMPARE(previewed(db()), s("Mój/2"));
        QCOMPARE(previewed(other), s("Ich/2"));
        QCOMPARE(column(myId, s("klient_nazwa"), s("rachunki_tmp")).toString(), s("Mój"));
        // Saving again empties only this connection's preview.
        SaveBill(settings_.on(db()), mine, BillSaveTarget::Preview);
        QCOMPARE(previewed(other), s("Ich/2"));
        other.Disconnect();
    }

    void checksOfSave_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("shownKind");
        QTest::addColumn<QString>("shownText");
        // Each row breaks one thing in an otherwise ready draft. The failed check shows either a
        // plain message or an HTML text.
        QTest::newRow("no register") << "register"
                                     << "message" << InfoMessageText(InfoMessage::RegisterMissing);
        QTest::newRow("no buyer name") << "name"
                                       << "message" << InfoMessageText(InfoMessage::NameMissing);
        QTest::newRow("no address") << "address"
                                    << "message" << InfoMessageText(InfoMessage::AddressMissing);
        QTest::newRow("no postcode") << "postcode"
                                     << "message" << InfoMessageText(InfoMessage::PostcodeMissing);
        QTest::newRow("no city") << "city"
                                 << "message" << InfoMessageText(InfoMessage::CityMissing);
        QTest::newRow("first line without a name")
            << "line"
            << "message" << InfoMessageText(InfoMessage::FirstLineUnnamed);
        QTest::newRow("invalid NIP refused")
            << "nip"
            << "html" << QuestionText(Question::SaveWithInvalidNip);
        QTest::newRow("no lines") << "lines"
                                  << "html" << NoticeText(Notice::DocumentWithoutLines);
    }
    // A register or address made only of spaces counts as missing. Exactly one prompt shows that
    // the first failed check ends the submit. The copy in typed shows the draft's buyer and id are
    // left as they were.
    void checksOfSave() {
        QFETCH(QString, change);
        QFETCH(QString, shownKind);
        QFETCH(QString, shownText);
        test::ScriptedPrompter prompter;
        BillDraft draft = readyDraft(QStringLiteral("RA"));
        if (change == QLatin1String("register"))
            draft.registerSymbol = s("  ");
        else if (change == QLatin1String("name"))
            draft.buyer.name.clear();
        else if (change == QLatin1String("address"))
            draft.buyer.address = s(" ");
        else if (change == QLatin1String("postcode"))
            draft.buyer.postcode.clear();
        else if (change == QLatin1String("city"))
            draft.buyer.city.clear();
        else if (change == QLatin1String("line"))
            draft.lines.first().name.clear();
        else if (change == QLatin1String("nip"))
            draft.buyer.nip = s("1234567890");
        else if (change == QLatin1String("lines"))
            draft.lines.clear();
        const BillDraft typed = draft;
        RecordingHooks hooks;
        QVERIFY(!SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, shownKind);
        QCOMPARE(prompter.last().text, shownText);
        if (shownKind == QLatin1String("message"))
            QCOMPARE(prompter.last().caption, s("UWAGA"));
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki")).toInt(), 0);
        QCOMPARE(draft.buyer, typed.buyer);
        QCOMPARE(draft.documentId, typed.documentId);
    }

    void savedBillOffersThePrintout_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("printed") << true;
        QTest::newRow("not printed") << false;
    }
    // The first answer keeps the invalid NIP and the second answers the printout question. The
    // print hook gets the saved id only after a yes, and the NIP is stored as typed.
    void savedBillOffersThePrintout() {
        QFETCH(bool, yes);
        test::ScriptedPrompter prompter;
        prompter.answers << true << yes; // the invalid NIP kept, then the printout
        BillDraft draft = readyDraft(QStringLiteral("RA"));
        draft.buyer.nip = s("1234567890");
        RecordingHooks hooks;
        QVERIFY(SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QCOMPARE(prompter.shown.size(), 2);
        QCOMPARE(prompter.last().text, QuestionText(Question::PrintSavedBill));
        QCOMPARE(hooks.printed, yes ? QList<qint64>{draft.documentId} : QList<qint64>());
        QCOMPARE(column(draft.documentId, s("klient_nip")).toString(), s("1234567890"));
    }

    // asked is whether the question about the unconnected printer appears. With it, answer decides
    // whether the document is saved without the printer. cashAsked is whether the cash window
    // opens. Only new receipts, or every bill when receiptForEveryBill is set, ask the question.
    // An edited receipt asks nothing but still opens the cash window. A printer model set with
    // enabled false is still asked about.
    void tillCashAndReceipt_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("printerOn");
        QTest::addColumn<bool>("everyBill");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("answer"); // to the question about the unconnected printer
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("cashAsked");
        const QString none;
        QTest::newRow("no printer chosen, receipt")
            << none << false << false << "PAR" << false << false << false << true << false;
        QTest::newRow("printer on, bill")
            << kPosNet << true << false << "RA" << false << false << false << true << false;
        QTest::newRow("printer on, new receipt, saved anyway")
            << kPosNet << true << false << "PAR" << false << true << true << true << true;
        QTest::newRow("printer on, new receipt, not saved")
            << kPosNet << true << false << "PAR" << false << false << true << false << false;
        QTest::newRow("printer chosen but left unconnected, new receipt")
            << kInnovaProfit << false << false << "PAR" << false << false << true << false << false;
        QTest::newRow("printer chosen but left unconnected, saved anyway")
            << kInnovaProfit << false << false << "PAR" << false << true << true << true << true;
        QTest::newRow("printer on, edited receipt")
            << kPosNet << true << false << "PAR" << true << false << false << true << true;
        QTest::newRow("printer on, bill with receipt, saved anyway")
            << kPosNet << true << true << "RA" << false << true << true << true << true;
    }
    // The edit rows store the draft first and reopen it, and the count of documents is taken after
    // that save. The first answer goes to the printer question, the next refuses the printout. The
    // cash window is answered with 50 against the 28 total.
    void tillCashAndReceipt() {
        QFETCH(QString, model);
        QFETCH(bool, printerOn);
        QFETCH(bool, everyBill);
        QFETCH(QString, kind);
        QFETCH(bool, edit);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, saved);
        QFETCH(bool, cashAsked);
        BillDraft draft = readyDraft(kind);
        if (edit)
            draft = openDraft(kind, SaveBill(settings_.on(db()), draft, BillSaveTarget::Document));
        const qint64 documentsBefore = scalar(s("SELECT COUNT(*) FROM rachunki")).toLongLong();
        settings_.fiscal.enabled = printerOn;
        settings_.fiscal.receiptForEveryBill = everyBill;
        settings_.fiscal.model = model;
        settings_.fiscal.port = s("/nonexistent/ttyKW0"); // a printer that never answers
        test::ScriptedPrompter prompter;
        prompter.answers << answer << false; // the question, then no printout
        RecordingHooks hooks;
        hooks.cash = 50;
        QCOMPARE(SubmitBill(settings_.on(db()), draft, hooks.hooks()), saved);
        const QList<test::Shown> questions = shownWithText(prompter, UnconnectedPrinterQuestion());
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(questions.first().kind, s("yesNo"));
            QCOMPARE(questions.first().caption, s("UWAGA"));
            QVERIFY(!questions.first().defaultYes);
        }
        QCOMPARE(hooks.cashAskedFor, cashAsked ? QList<double>{28.0} : QList<double>());
        // An answered question is the whole story: no printout is tried behind it.
        QVERIFY(shownWithText(prompter, s("Wystąpił problem z fiskalizacją paragonu")).isEmpty());
        const qint64 documentsAfter = scalar(s("SELECT COUNT(*) FROM rachunki")).toLongLong();
        // A new row appears only when a new document is saved. An edited document is updated in
        // place.
        QCOMPARE(documentsAfter - documentsBefore, (saved && !edit) ? 1 : 0);
        QCOMPARE(draft.isNew(), !saved && !edit);
    }

    // The queued yes saves without the printer. The cash window then opens once and, left
    // unanswered, cancels the whole save.
    void cancelledCashWindowCancelsTheSave() {
        settings_.fiscal.enabled = true;
        settings_.fiscal.port = s("/nonexistent/ttyKW0");
        test::ScriptedPrompter prompter;
        prompter.answers << true; // saved without the printer
        BillDraft draft = readyDraft(QStringLiteral("PAR"));
        RecordingHooks hooks; // answers "cancelled"
        QVERIFY(!SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QCOMPARE(hooks.cashAskedFor.size(), 1);
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki")).toInt(), 0);
    }

    // The SQLite trigger aborts every line insert, so the save fails after the bill row and the
    // new client would have been written. Neither remains, and the draft keeps its id, client,
    // number and lines. The message text is the generic failure text for saving a document.
    void databaseErrorStoresNothingAndKeepsTheDraft() {
        QVERIFY(db().ExecuteSql(s("CREATE TRIGGER refuse_lines BEFORE INSERT ON rachunki_pozycje "
                                  "BEGIN SELECT RAISE(ABORT, 'pozycja odrzucona'); END")));
        test::ScriptedPrompter prompter;
        BillDraft draft = readyDraft(QStringLiteral("RA"), s("Klient Nowy"));
        const BillDraft typed = draft;
        RecordingHooks hooks;
        QVERIFY(!SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, s("UWAGA"));
        // The database's own words only in the message's details.
        QCOMPARE(prompter.last().text,
                 DescribeDbFailure(DbError(QString()), DbTask::SaveDocument, false).text);
        QVERIFY(prompter.last().text.contains(s("Dokument nie został zapisany")));
        QVERIFY(prompter.last().details.contains(s("pozycja odrzucona")));
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki")).toInt(), 0);
        QCOMPARE(clientsNamed(s("Klient Nowy")), 0);
        QCOMPARE(draft.documentId, typed.documentId);
        QCOMPARE(draft.clientId, typed.clientId);
        QCOMPARE(draft.number, typed.number);
        QCOMPARE(draft.lines.size(), typed.lines.size());
    }

    // The trigger inserts a row with the same register, year, month and number ahead of the save's
    // own insert. The numbering check passes, but the insert then collides. The count of 0 shows
    // the trigger's row is rolled back with the failed save.
    void numberTakenDespiteTheNumberingIsRefusedClearly() {
        // Another writer slips a document with the same number in first.
        QVERIFY(db().ExecuteSql(s("CREATE TRIGGER same_number BEFORE INSERT ON rachunki "
                                  "WHEN NEW.Nr IS NOT NULL BEGIN INSERT INTO rachunki "
                                  "(Rej, Rok, mc, Nr) VALUES (NEW.Rej, NEW.Rok, NEW.mc, NEW.Nr); "
                                  "END")));
        test::ScriptedPrompter prompter;
        BillDraft draft = readyDraft(QStringLiteral("RA"));
        RecordingHooks hooks;
        QVERIFY(!SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QCOMPARE(prompter.last().text, DuplicateNumberMessage());
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki")).toInt(), 0);
        QVERIFY(draft.isNew());
    }

    // A 14-character REGON is longer than the 10 characters its column holds. The message names
    // the value, the limit and the field, and nothing is written, not even the client.
    void textLongerThanItsColumnIsRefusedBeforeWriting() {
        test::ScriptedPrompter prompter;
        BillDraft draft = readyDraft(QStringLiteral("RA"), s("Klient z długim REGON"));
        draft.buyer.regon = s("12345678901234");
        RecordingHooks hooks;
        QVERIFY(!SubmitBill(settings_.on(db()), draft, hooks.hooks()));
        QVERIFY(prompter.last().text.contains(s("\"12345678901234\" jest za długi")));
        QVERIFY(prompter.last().text.contains(s("najwyżej 10 znaków")));
        QVERIFY(prompter.last().text.contains(s("pole \"Regon\" (dane klienta na dokumencie)")));
        QCOMPARE(clientsNamed(s("Klient z długim REGON")), 0);
        QCOMPARE(scalar(s("SELECT COUNT(*) FROM rachunki")).toInt(), 0);
    }

    // The NUL character is removed, and the emoji, a surrogate pair in QString, is stored whole.
    void textsAreStoredWithoutNulAndWhole() {
        BillDraft draft = readyDraft(QStringLiteral("RA"), s("A") + QChar(0) + s("B 😀"));
        const qint64 id = SaveBill(settings_.on(db()), draft, BillSaveTarget::Document);
        QCOMPARE(column(id, s("klient_nazwa")).toString(), s("AB 😀"));
    }

private:
    // Reset to defaults in init. settings_.on(db()) or settings_.on(other) binds it to a
    // connection for one call.
    test::DocumentSettings settings_;
    std::unique_ptr<test::LocalTestDatabase> data_;
    FixedClock clock_{QDateTime(kToday, QTime(10, 30))};
};

// No widgets are created here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstBillSave)
#include "tst_bill_save.moc"
