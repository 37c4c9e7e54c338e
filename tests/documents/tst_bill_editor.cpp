/*
 * Drives the bill editor dialog TFnowyRachunek through its widgets, its items model and its
 * runDialog hook, and checks what it shows and what ends up in its draft. Before each slot, init
 * sets the price precision, a fresh local database, a fixed clock and reset company settings, and
 * creates a scripted prompter that records every message and answers questions from a queue;
 * cleanup undoes these. Stored bills, goods, clients and postcodes are added before the editor is
 * created. Dialogs the editor would open are handled by a lambda given to runDialog, and printing
 * and e-mail go through RecordingActions so they can be checked.
 */
#include "bill_fixture.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tftowardodaj.h"
#include "company/company_settings.h"
#include "documents/bill_items_model.h"
#include "documents/tfnowyrachunek.h"
#include "support/recording_actions.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kw;
using namespace kw::test;

namespace {

// Selects the entry and emits activated as a user's pick would. setCurrentIndex alone emits
// currentIndexChanged but not activated, so slots bound to activated would not run. If the text is
// missing, QVERIFY2 fails the test and returns from this helper only, with the text as the
// message.
void activate(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Reads the display text of a cell, so checks compare formatted strings such as "19,99" rather
// than numbers.
QString cell(const TFnowyRachunek& editor, int row, int column) {
    return editor.itemsModel()->index(row, column).data().toString();
}

} // namespace

class TstBillEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Precision "0,01" gives the two decimal places that every money string below expects. The
    // clock is set to 9:00 on kToday, so proposed dates and numbers stay the same from run to run.
    // PozDoZap is set after the reset, so every slot starts from the same settings.
    void init() {
        SetPricePrecision(QStringLiteral("0,01"));
        data_ = std::make_unique<LocalTestDatabase>();
        clock_ = std::make_unique<FixedClock>(kToday.startOfDay().addSecs(9 * 3600));
        setClock(clock_.get());
        companySettings() = CompanySettings();
        companySettings().print.PozDoZap = QStringLiteral("T");
        prompter_ = std::make_unique<ScriptedPrompter>();
    }
    // setClock(nullptr) comes before the next init replaces clock_, so the global clock never
    // points at a destroyed FixedClock. The database goes last, after everything that could still
    // use it.
    void cleanup() {
        prompter_.reset();
        companySettings() = CompanySettings();
        setClock(nullptr);
        data_.reset();
    }

    // source picks which stored document DocumentId points to. numberEnabled is false only when a
    // stored document is edited, because it keeps its number. items is the row of the new-item
    // row, which equals the number of lines loaded.
    void opening_data() {
        QTest::addColumn<int>("source"); // 0 none, 1 pro-forma, 2 receipt
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("info2");
        QTest::addColumn<QString>("registerLabel");
        QTest::addColumn<bool>("buyerBlock");
        QTest::addColumn<bool>("numberEnabled");
        QTest::addColumn<QString>("registerText");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("issueDate");
        QTest::addColumn<int>("items");

        // No RA bill is stored, so the first number is 1. The pro-forma row proposes 5 because the
        // stored pro-forma holds 4, as the edit row shows.
        QTest::newRow("new bill") << 0 << "RA"
                                  << ""
                                  << "Nowy Rachunek"
                                  << "Wystawianie nowego rachunku"
                                  << "Rejestr rachunku:" << true << true << "RA"
                                  << "RA/1/2024" << kToday << 0;
        QTest::newRow("new pro-forma") << 0 << "RAPRO"
                                       << ""
                                       << "Nowy Rachunek PRO-FORMA"
                                       << "Wystawianie nowego rachunku PRO-FORMA"
                                       << "Rejestr proformy:" << true << true << "PRO"
                                       << "PRO/5/2024" << kToday << 0;
        // For PAR the buyer block PdaneFirmy is hidden.
        QTest::newRow("new receipt") << 0 << "PAR"
                                     << ""
                                     << "Nowy Paragon fiskalny"
                                     << "Wystawianie nowego Paragonu"
                                     << "Rejestr paragonu:" << false << true << "PAR"
                                     << "PAR/3/2024" << kToday << 0;
        // A stored document is edited under titles that say so, those of its own kind.
        QTest::newRow("edit pro-forma") << 1 << ""
                                        << ""
                                        << "Edycja Rachunku PRO-FORMA"
                                        << "Edytowanie zapisanego rachunku PRO-FORMA"
                                        << "Rejestr proformy:" << true << false << "PRO"
                                        << "PRO/4/2024" << QDate(2024, 3, 1) << 2;
        // KLONUJ on the stored receipt opens under the new-bill titles, but the register stays PAR
        // and the buyer block stays hidden. Its one line is copied, so the new-item row is row 1.
        QTest::newRow("copy of receipt") << 2 << ""
                                         << "KLONUJ"
                                         << "Nowy Rachunek"
                                         << "Wystawianie nowego rachunku"
                                         << "Rejestr rachunku:" << false << true << "PAR"
                                         << "PAR/3/2024" << kToday << 1;
        // RAZPRO turns the stored pro-forma into a new RA bill with the next RA number and both of
        // the pro-forma's lines.
        QTest::newRow("bill from pro-forma") << 1 << ""
                                             << "RAZPRO"
                                             << "Nowy Rachunek"
                                             << "Wystawianie nowego rachunku"
                                             << "Rejestr rachunku:" << true << true << "RA"
                                             << "RA/1/2024" << kToday << 2;
    }
    // Both documents are stored in every row, so the proposed numbers see the same data in each
    // case. DocKind is set only when the row gives one, leaving the editor's own default
    // otherwise.
    void opening() {
        QFETCH(int, source);
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(int, items);
        const qint64 proForma = addStoredBill(storedProForma());
        const qint64 receipt = addStoredBill(storedReceipt());
        TFnowyRachunek editor;
        editor.DocumentId = source == 1 ? proForma : source == 2 ? receipt : -1;
        if (!kind.isEmpty())
            editor.DocKind = kind;
        editor.Mode = mode;
        editor.show();

        QTEST(editor.Linfo->text(), "info");
        QTEST(editor.Linfo2->text(), "info2");
        QTEST(editor.LRej->text(), "registerLabel");
        QTEST(editor.PdaneFirmy->isVisible(), "buyerBlock");
        QTEST(editor.EnrRej->isEnabled(), "numberEnabled");
        QTEST(editor.CBRej->currentText(), "registerText");
        QTEST(editor.Lrej->text(), "number");
        QTEST(editor.DatWys->date(), "issueDate");
        // The due date is always the issue date plus the days field, whichever document was
        // opened.
        QCOMPARE(editor.DatPla->date(), editor.DatWys->date().addDays(editor.Edni->value()));
        // The new-item row sits directly below the loaded lines, and the grid still shows only its
        // minimum number of rows.
        QCOMPARE(editor.itemsModel()->rowState(items), QStringLiteral("N"));
        QCOMPARE(cell(editor, items, BillItemsModel::ColName), kNewItemText);
        QCOMPARE(editor.itemsModel()->rowCount(), BillItemsModel::kMinimumRows);
        if (source != 0) {
            // Both stored documents carry the default StoredBill buyer, so one expected name
            // serves both sources.
            QCOMPARE(editor.Mnazwa->toPlainText(), StoredBill().buyer);
            QCOMPARE(cell(editor, 0, BillItemsModel::ColName),
                     source == 1 ? storedProForma().lines.first().name : QStringLiteral("Kawa"));
            QCOMPARE(editor.Muwagi->toPlainText(), QStringLiteral("uwagi 'x'"));
        } else {
            QVERIFY(editor.Mnazwa->toPlainText().isEmpty());
            QCOMPARE(editor.CBklienci->currentIndex(), 0);
        }
        // reject puts DocKind back to "RA" and clears Mode, so the next opening starts as a plain
        // new bill.
        editor.reject();
        QCOMPARE(editor.DocKind, QStringLiteral("RA"));
        QVERIFY(editor.Mode.isEmpty());
    }

    // A stored bill numbered 5 for today makes the editor propose 6. Choosing the taken 5 raises a
    // UWAGA message and puts 6 back. The free 9 is accepted and reaches both the number label and
    // the draft.
    void takenNumberIsRefused() {
        StoredBill bill;
        bill.issued = kToday;
        bill.nr = 5;
        addStoredBill(bill);
        TFnowyRachunek editor;
        editor.show();
        QCOMPARE(editor.EnrRej->value(), 6);
        editor.EnrRej->setValue(5);
        QCOMPARE(prompter_->last().text, QStringLiteral("Rachunek o numerze 5 już istnieje"));
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(editor.EnrRej->value(), 6);
        editor.EnrRej->setValue(9);
        QCOMPARE(editor.Lrej->text(), QStringLiteral("RA/9/2024"));
        QCOMPARE(editor.draft().number, 9);
    }

    // Typing the goods name into the name cell takes the price from the goods, so 120 shows as
    // "120,00" to pay.
    void daysDueDateAndPaid() {
        addGoods(QStringLiteral("Usługa 120"), 120);
        TFnowyRachunek editor;
        editor.show();
        QVERIFY(editor.itemsModel()->setData(editor.itemsModel()->index(0, BillItemsModel::ColName),
                                             QStringLiteral("Usługa 120"), Qt::EditRole));
        QCOMPARE(editor.EDoZaplaty->text(), QStringLiteral("120,00"));
        QCOMPARE(editor.Ewplacono->text(), QStringLiteral("120,00")); // 0 days: paid

        // "przelew 14 dni" sets 14 days and a due date 14 days after today, and with days to pay
        // the paid field drops to "0,00".
        activate(editor.CBSpoPla, QStringLiteral("przelew 14 dni"));
        QCOMPARE(editor.Edni->value(), 14);
        QCOMPARE(editor.DatPla->date(), kToday.addDays(14));
        QCOMPARE(editor.Ewplacono->text(), QStringLiteral("0,00"));

        // A due date 3 days before the issue date gives 3 days. Moving the issue date to 10 June
        // then moves the sale date with it and keeps the 3 days, so the due date becomes 13 June.
        editor.DatPla->setDate(kToday.addDays(-3));
        QCOMPARE(editor.Edni->value(), 3);
        editor.DatWys->setDate(QDate(2024, 6, 10));
        QCOMPARE(editor.DatSpr->date(), QDate(2024, 6, 10));
        QCOMPARE(editor.DatPla->date(), QDate(2024, 6, 13));

        // setText alone does not emit textEdited, so the signal is emitted by hand. The paid
        // amount of 150,00 is cut back to the 120,00 total, both in the field and in the draft.
        editor.Ewplacono->setText(QStringLiteral("150,00"));
        Q_EMIT editor.Ewplacono->textEdited(editor.Ewplacono->text());
        QCOMPARE(editor.Ewplacono->text(), QStringLiteral("120,00"));
        QCOMPARE(editor.draft().paid, 120.0);

        // The window must be active for setFocus to give real focus, so the change of days below
        // happens while the spin box has focus. Setting 0 days brings the due date back to the
        // issue date and the paid amount back to the total.
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.Edni->setFocus();
        QVERIFY(editor.Edni->hasFocus());
        editor.Edni->setValue(0);
        QCOMPARE(editor.DatPla->date(), QDate(2024, 6, 10));
        QCOMPARE(editor.Ewplacono->text(), QStringLiteral("120,00"));
    }

    // price is the price cell after the edit. value is expected both as the line value and as the
    // total to pay, since the bill has one line. When refused is true, setData returns false, one
    // message is shown, and the cells keep 19,99. Worked values: 2 × 19,99 = 39,98; 0,3333 × 19,99
    // = 6,6627, shown as 6,66; a 10% discount leaves 17,991, shown as 17,99 in both price and
    // value.
    void gridEditing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("quantity 2,0") << int(BillItemsModel::ColQuantity) << "2,0"
                                      << "19,99"
                                      << "39,98" << false;
        QTest::newRow("quantity 0,3333") << int(BillItemsModel::ColQuantity) << "0,3333"
                                         << "19,99"
                                         << "6,66" << false;
        QTest::newRow("discount 10") << int(BillItemsModel::ColDiscount) << "10"
                                     << "17,99"
                                     << "17,99" << false;
        // The space as a thousands separator is accepted, and "1 234,5" is shown back with two
        // decimals.
        QTest::newRow("price") << int(BillItemsModel::ColPrice) << "1 234,5"
                               << "1 234,50"
                               << "1 234,50" << false;
        QTest::newRow("not a number") << int(BillItemsModel::ColQuantity) << "dwa"
                                      << "19,99"
                                      << "19,99" << true;
        QTest::newRow("13 digits") << int(BillItemsModel::ColPrice) << "1000000000000"
                                   << "19,99"
                                   << "19,99" << true;
        // 999999999999 × 19,99 would give a value with more than 12 digits, so the quantity is
        // refused even though it has only 12 digits itself.
        QTest::newRow("value beyond 12 digits")
            << int(BillItemsModel::ColQuantity) << "999999999999"
            << "19,99"
            << "19,99" << true;
        QTest::newRow("discount over 100") << int(BillItemsModel::ColDiscount) << "101"
                                           << "19,99"
                                           << "19,99" << true;
        QTest::newRow("negative discount") << int(BillItemsModel::ColDiscount) << "-5"
                                           << "19,99"
                                           << "19,99" << true;
    }
    // The goods name has quotes and markup so the check shows it is kept as plain text. Filling
    // row 0 moves the new-item row to row 1. The prompter is cleared before the edit under test,
    // so only that edit's message is counted.
    void gridEditing() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        addGoods(QStringLiteral("Śruba \"M8\" <b>"), 19.99);
        TFnowyRachunek editor;
        editor.show();
        BillItemsModel* model = editor.itemsModel();
        QVERIFY(model->setData(model->index(0, BillItemsModel::ColName),
                               QStringLiteral("Śruba \"M8\" <b>"), Qt::EditRole));
        QCOMPARE(cell(editor, 0, BillItemsModel::ColName), QStringLiteral("Śruba \"M8\" <b>"));
        QCOMPARE(model->rowState(1), QStringLiteral("N"));
        prompter_->clear();
        QCOMPARE(model->setData(model->index(0, column), typed, Qt::EditRole), !refused);
        QCOMPARE(prompter_->shown.size(), refused ? 1 : 0);
        QTEST(cell(editor, 0, BillItemsModel::ColPrice), "price");
        QTEST(cell(editor, 0, BillItemsModel::ColValue), "value");
        QTEST(editor.EDoZaplaty->text(), "value");
    }

    // runDialog fills and saves only the goods editor and returns false for any other dialog.
    // Price 50 × quantity 2 gives the 100,00 to pay.
    void itemsFromGoodsEditorAndDeleting() {
        TFnowyRachunek editor;
        editor.runDialog = [](QDialog& dialog) {
            auto* goods = qobject_cast<TFtowarDodaj*>(&dialog);
            if (!goods)
                return false;
            goods->show();
            goods->CBdopisz->setChecked(false);
            goods->Mnazwa->setPlainText(QStringLiteral("Naprawa; 100% \"ekspres\""));
            goods->Ecena->setText(QStringLiteral("50"));
            goods->Eil->setText(QStringLiteral("2"));
            return goods->save();
        };
        editor.show();
        editor.addItem();
        QCOMPARE(cell(editor, 0, BillItemsModel::ColName),
                 QStringLiteral("Naprawa; 100% \"ekspres\""));
        QCOMPARE(editor.EDoZaplaty->text(), QStringLiteral("100,00"));
        editor.itemsModel()->setData(editor.itemsModel()->index(0, BillItemsModel::ColDiscount),
                                     QStringLiteral("10"), Qt::EditRole);
        // Without the reset, the 10% discount set just above would remain on the line after the
        // edit.
        editor.editItem(0); // the editor's price becomes the price, the discount goes
        QCOMPARE(cell(editor, 0, BillItemsModel::ColDiscount), QStringLiteral("0,00"));
        QCOMPARE(editor.EDoZaplaty->text(), QStringLiteral("100,00"));
        QCOMPARE(editor.draft().lines.size(), 1);

        // The first queued answer declines the deletion, so the line stays. The second accepts it,
        // after which row 0 is the new-item row again and the total is 0,00.
        prompter_->answers.enqueue(false);
        editor.deleteItem(0);
        QCOMPARE(editor.draft().lines.size(), 1);
        prompter_->answers.enqueue(true);
        editor.deleteItem(0);
        QCOMPARE(prompter_->last().text, QStringLiteral("Czy usunąć wybraną pozycje z Rachunku?"));
        QVERIFY(editor.draft().lines.isEmpty());
        QCOMPARE(editor.itemsModel()->rowState(0), QStringLiteral("N"));
        QCOMPARE(editor.EDoZaplaty->text(), QStringLiteral("0,00"));
    }

    // Twelve lines plus the new-item row make 13 rows, so the grid grows to keep that row below
    // the last line. The number column is 1-based, so row 11 shows "12", and 12 × 1 gives 12,00.
    void twelveItemsKeepTheNewItemRowBelow() {
        addGoods(QStringLiteral("A"), 1);
        TFnowyRachunek editor;
        editor.show();
        BillItemsModel* model = editor.itemsModel();
        for (int i = 0; i < 12; ++i)
            QVERIFY(model->setData(model->index(i, BillItemsModel::ColName), QStringLiteral("A"),
                                   Qt::EditRole));
        QCOMPARE(model->rowCount(), 13);
        QCOMPARE(model->rowState(12), QStringLiteral("N"));
        QCOMPARE(cell(editor, 11, BillItemsModel::ColNumber), QStringLiteral("12"));
        QCOMPARE(editor.EDoZaplaty->text(), QStringLiteral("12,00"));
    }

    // The NIP field is typed key by key so its checks run on each change. The invalid number turns
    // the field one colour and the dashed valid number another. A buyer typed by hand has clientId
    // -1, so there is no stored client to edit.
    void buyerTypedByHand() {
        TFnowyRachunek editor;
        editor.show();
        const QString name = QStringLiteral("Zakład \"Łąka\"; 5% <b>HTML</b>");
        editor.Mnazwa->insertPlainText(name);
        editor.Eadres->insert(QStringLiteral("ul. Żółta 1"));
        QTest::keyClicks(editor.Enip, QStringLiteral("1234567890"));
        QCOMPARE(editor.Enip->palette().color(QPalette::Base), QColor(255, 125, 129));
        editor.Enip->clear();
        QTest::keyClicks(editor.Enip, QStringLiteral("526-025-02-74"));
        QCOMPARE(editor.Enip->palette().color(QPalette::Base), QColor(251, 242, 181));
        QCOMPARE(editor.draft().buyer.name, name);
        QCOMPARE(editor.draft().buyer.address, QStringLiteral("ul. Żółta 1"));
        QCOMPARE(editor.draft().clientId, qint64(-1));
        QVERIFY(!editor.btEdytujNabywce->isEnabled());
        QCOMPARE(editor.Mnazwa->toPlainText(), name);
        // The field holds no more than its column.
        editor.Ekod->clear();
        QTest::keyClicks(editor.Ekod, QStringLiteral("00-950-123"));
        QCOMPARE(editor.Ekod->text(), QStringLiteral("00-950"));
    }

    // The postcode file maps 90001 to Łódź. Typing the code fills the city only while the city is
    // empty. A city typed first stays, both in the field and in the draft.
    void postcodeNeverOverwritesATypedCity() {
        data_->writePostcodeFile(QStringLiteral("90001"), QStringLiteral("Łódź"));
        TFnowyRachunek editor;
        editor.show();
        QTest::keyClicks(editor.Ekod, QStringLiteral("90-001"));
        QCOMPARE(editor.Emiasto->text(), QStringLiteral("Łódź"));
        editor.Ekod->clear();
        editor.Emiasto->clear();
        QTest::keyClicks(editor.Emiasto, QStringLiteral("Zgierz"));
        QTest::keyClicks(editor.Ekod, QStringLiteral("90-001"));
        QCOMPARE(editor.Emiasto->text(), QStringLiteral("Zgierz"));
        QCOMPARE(editor.draft().buyer.city, QStringLiteral("Zgierz"));
    }

    // The first client was added without a city argument and shows Kraków. The second client's
    // city is not used by this test.
    void buyerFromListAndPicker() {
        const qint64 first = addClient(QStringLiteral("Firma \"Pierwsza\""));
        const qint64 second = addClient(QStringLiteral("Druga; 100%"), QStringLiteral("Gdańsk"));
        TFnowyRachunek editor;
        editor.show();
        activate(editor.CBklienci, QStringLiteral("Firma \"Pierwsza\""));
        QCOMPARE(editor.draft().clientId, first);
        QCOMPARE(editor.Emiasto->text(), QStringLiteral("Kraków"));
        QVERIFY(editor.btEdytujNabywce->isEnabled());

        // This runner accepts the picker without choosing any row in it.
        editor.runDialog = [second](QDialog& dialog) {
            auto* picker = qobject_cast<TFklienciLista*>(&dialog);
            return picker && second >= 0;
        };
        // A picker closed without a choice changes nothing.
        editor.findClient();
        QCOMPARE(editor.draft().clientId, first);

        // Choosing the placeholder entry clears the buyer and the client link, and turns off the
        // button that edits the buyer.
        activate(editor.CBklienci, QStringLiteral("--- Wybierz klienta lub dodaj nowego ---"));
        QCOMPARE(editor.draft().clientId, qint64(-1));
        QVERIFY(editor.Mnazwa->toPlainText().isEmpty());
        QVERIFY(!editor.btEdytujNabywce->isEnabled());
    }

    // The client editor's save creates a stored client. The editor then links it, shows its name,
    // and selects it in the client list.
    void buyerFromClientEditor() {
        TFnowyRachunek editor;
        editor.runDialog = [](QDialog& dialog) {
            auto* client = qobject_cast<TFklientDodaj*>(&dialog);
            if (!client)
                return false;
            client->show();
            client->Mnazwa->setPlainText(QStringLiteral("Nowa \"Firma\"; 3%"));
            client->Eadres->setText(QStringLiteral("ul. Wąska 2"));
            client->Ekod->setText(QStringLiteral("00-001"));
            client->Emiasto->setText(QStringLiteral("Warszawa"));
            return client->save();
        };
        editor.show();
        editor.addClient();
        QVERIFY(editor.draft().clientId >= 0);
        QCOMPARE(editor.Mnazwa->toPlainText(), QStringLiteral("Nowa \"Firma\"; 3%"));
        QCOMPARE(editor.CBklienci->currentText(), QStringLiteral("Nowa \"Firma\"; 3%"));
        QVERIFY(editor.btEdytujNabywce->isEnabled());
    }

    // The options cell holds links. A click a quarter of the cell's width right of its centre
    // deletes the line, once the queued yes answers the confirmation question.
    void optionLinksByClick() {
        addGoods(QStringLiteral("A"), 1);
        TFnowyRachunek editor;
        editor.show();
        BillItemsModel* model = editor.itemsModel();
        QVERIFY(model->setData(model->index(0, BillItemsModel::ColName), QStringLiteral("A"),
                               Qt::EditRole));
        const QRect links = editor.SG->visualRect(model->index(0, BillItemsModel::ColOptions));
        prompter_->answers.enqueue(true);
        QTest::mouseClick(editor.SG->viewport(), Qt::LeftButton, {},
                          links.center() + QPoint(links.width() / 4, 0));
        QVERIFY(editor.draft().lines.isEmpty());
    }

    // The grid from the keyboard: Tab comes in at the first editable cell, Enter opens the
    // goods list and the picked item's quantity comes next, Enter goes on cell by cell and
    // row by row, Escape in a cell drops only what was typed there, Tab and Ctrl+Tab leave.
    void gridByKeyboard() {
        // The goods are added out of alphabetical order, so the order check below depends on the
        // list's sorting.
        addGoods(QStringLiteral("Łańcuch"), 20);
        addGoods(QStringLiteral("Usługa"), 100);
        addGoods(QStringLiteral("Śruba"), 0.5);
        TFnowyRachunek editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        BillItemsModel* model = editor.itemsModel();
        const auto at = [&](int row, int column) { return model->index(row, column); };
        // Keys go to the focus widget inside an open popup when there is one, otherwise to the
        // application's focus widget.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            // An open drop-down list takes the keys, as on the desktop.
            QWidget* popup = QApplication::activePopupWidget();
            if (popup && popup->focusWidget())
                popup = popup->focusWidget();
            QTest::keyClick(popup ? popup : QApplication::focusWidget(), k, m);
        };
        // From the note field, two Tabs pass the two add buttons and the third enters the grid at
        // the name cell.
        editor.Mnotatka->setFocus();
        key(Qt::Key_Tab); // "Dodaj pozycję"
        key(Qt::Key_Tab); // "Dodaj pozycję z kartoteki"
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor.SG);
        QCOMPARE(editor.SG->currentIndex(), at(0, BillItemsModel::ColName));

        // Return opens a combo box editor on the name cell. Polish collation puts Ł after L and Ś
        // after S, while plain code-point order would put both after U.
        key(Qt::Key_Return);
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(list);
        // The goods list is in Polish order.
        QCOMPARE(list->itemText(1), QStringLiteral("Łańcuch"));
        QCOMPARE(list->itemText(2), QStringLiteral("Śruba"));
        QCOMPARE(list->itemText(3), QStringLiteral("Usługa"));
        // Two Down presses from index 0 reach index 2, Śruba. Picking it moves the current cell to
        // the quantity.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(cell(editor, 0, BillItemsModel::ColName), QStringLiteral("Śruba"));
        QCOMPARE(QApplication::focusWidget(), editor.SG);
        QCOMPARE(editor.SG->currentIndex(), at(0, BillItemsModel::ColQuantity));

        // keyClicks on the grid opens a cell editor holding "7". Escape closes only that cell
        // editor, so the dialog stays open and the quantity stays 1.
        QTest::keyClicks(editor.SG, QStringLiteral("7"));
        key(Qt::Key_Escape); // drops the typed 7, the editor stays open
        QVERIFY(editor.isVisible());
        QCOMPARE(cell(editor, 0, BillItemsModel::ColQuantity), QStringLiteral("1"));
        // Quantity 4 × price 0,5 gives 2,00 to pay. Each Return steps to the next editable cell,
        // and after the price it wraps to the name cell of the new-item row.
        QTest::keyClicks(editor.SG, QStringLiteral("4"));
        key(Qt::Key_Return);
        QCOMPARE(cell(editor, 0, BillItemsModel::ColQuantity), QStringLiteral("4"));
        QCOMPARE(editor.SG->currentIndex(), at(0, BillItemsModel::ColDiscount));
        key(Qt::Key_Return);
        QCOMPARE(editor.SG->currentIndex(), at(0, BillItemsModel::ColPrice));
        key(Qt::Key_Return); // the end of the row: the new-item row
        QCOMPARE(editor.SG->currentIndex(), at(1, BillItemsModel::ColName));
        QVERIFY(editor.isVisible());
        QCOMPARE(editor.EDoZaplaty->text(), QStringLiteral("2,00"));

        // Shift+Tab goes back cell by cell, Tab past the last editable cell leaves.
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(editor.SG->currentIndex(), at(0, BillItemsModel::ColPrice));
        key(Qt::Key_Tab);
        QCOMPARE(editor.SG->currentIndex(), at(1, BillItemsModel::ColName));
        key(Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != editor.SG);
        key(Qt::Key_Backtab, Qt::ShiftModifier); // comes back in at the last editable cell
        QCOMPARE(QApplication::focusWidget(), editor.SG);
        QCOMPARE(editor.SG->currentIndex(), at(1, BillItemsModel::ColName));
        // Ctrl+Tab leaves from any cell, also from an open cell editor.
        editor.SG->setCurrentIndex(at(0, BillItemsModel::ColQuantity));
        key(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != editor.SG);
        editor.SG->setFocus();
        editor.SG->setCurrentIndex(at(0, BillItemsModel::ColQuantity));
        QTest::keyClicks(editor.SG, QStringLiteral("5"));
        key(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(!editor.SG->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(QApplication::focusWidget() != editor.SG);
        QCOMPARE(cell(editor, 0, BillItemsModel::ColQuantity), QStringLiteral("5"));
    }

    // The preview shows the copy in the preview tables; "Zapisz" stores the document,
    // closes with OK and shows the stored document's printout, then offers the e-mail.
    void saveAndPreviewGoThroughTheActions() {
        // The preview prints the preview copy under LastSavedId with the last field true. Saving
        // prints the stored document with it false.
        const qint64 id = addStoredBill(storedProForma());
        RecordingActions actions;
        TFnowyRachunek editor(nullptr, actions);
        editor.DocumentId = id;
        editor.show();
        editor.previewDocument();
        using Print = RecordingActions::Print;
        QCOMPARE(actions.printed, QList<Print>({{DocumentLayout::Bill, editor.LastSavedId, true}}));
        // The queued yes answers the question about printing the saved document.
        prompter_->answers.enqueue(true); // print it now
        QVERIFY(editor.saveDocument());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Editing keeps the stored document's id, and this document kind never asks for cash.
        QCOMPARE(editor.DocumentId, id);
        QCOMPARE(actions.printed.last(), (Print{DocumentLayout::Bill, id, false}));
        QCOMPARE(actions.emailOffered, QList<qint64>{id});
        QVERIFY(actions.cashAskedFor.isEmpty());
    }

    // Pictures of the editor, kept in KW_SCREENSHOT_DIR when it names a folder (run under
    // a 1024x768 screen to look at them); the editor must fit that screen.
    void screenshot() {
        // The scratch folder serves when KW_SCREENSHOT_DIR is empty, and it is deleted when the
        // slot returns.
        QTemporaryDir scratch;
        QString dir = qEnvironmentVariable("KW_SCREENSHOT_DIR");
        if (dir.isEmpty())
            dir = scratch.path();
        addStoredBill(storedProForma());
        TFnowyRachunek editor;
        // Id 1 is the pro-forma just stored in this slot's fresh database.
        editor.DocumentId = 1;
        editor.show();
        // The short wait lets layout and painting settle before the size check and the grab.
        QTest::qWait(200);
        QVERIFY(editor.frameGeometry().width() <= 1024 && editor.frameGeometry().height() <= 768);
        QVERIFY(editor.grab().save(dir + QStringLiteral("/tfnowyrachunek.png")));
        TFnowyRachunek receipt;
        receipt.DocKind = QStringLiteral("PAR");
        receipt.show();
        QTest::qWait(200);
        QVERIFY(receipt.grab().save(dir + QStringLiteral("/tfnowyrachunek_par.png")));
    }

private:
    // Held in unique_ptr so init can build, and cleanup drop, a new instance for every slot.
    std::unique_ptr<LocalTestDatabase> data_;
    std::unique_ptr<FixedClock> clock_;
    std::unique_ptr<ScriptedPrompter> prompter_;
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TstBillEditor)
#include "tst_bill_editor.moc"
