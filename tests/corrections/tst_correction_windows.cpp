/*
 * Qt Test suite that drives the correction editor, the correction line dialog and the register
 * window against a local test database. QtTest runs init before each test and cleanup after it:
 * init builds a fresh database, scripted prompter, fixed clock at kNow and the three-line bill,
 * and cleanup tears them down in the reverse order. The editor's askLine hook is replaced, so a
 * test supplies the line dialog's answer through answer_, and asked_ records what the editor
 * passed in. Yes/no questions are answered by enqueuing on the prompter before the call that asks
 * them. RecordingActions captures print requests instead of printing, so tests compare the
 * recorded layout, id and preview flag.
 */
#include "correction_fixture.h"

#include "core/clock.h"
#include "corrections/correction_store.h"
#include "corrections/tfdokument_korekta.h"
#include "corrections/tftowar_dodaj_do_korekty.h"
#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "support/local_test_database.h"
#include "support/recording_actions.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace kw;

namespace {

// The fixed clock returns this moment, so the proposed issue date and the RK/1/2026 number in the
// tests follow from it.
const QDateTime kNow(QDate(2026, 4, 14), QTime(10, 30));

// Returns an empty string when the grid has no item at that cell, so an unfilled row compares
// equal to QString().
QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Saves a picture of a window when KW_SCREENSHOT_DIR names a folder (for looking at it).
void keepScreenshot(QWidget& window, const QString& name) {
    // Without the variable the window is never shown, so ordinary runs stay headless.
    const QString dir = qEnvironmentVariable("KW_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // The window is shown and given 50 ms so it is painted before grab() takes the picture.
    window.show();
    QTest::qWait(50);
    window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TstCorrectionWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LocalTestDatabase> database_;
    // Queued answers are consumed by the questions the code asks, and last() gives the most recent
    // message it showed.
    std::unique_ptr<test::ScriptedPrompter> prompter_;
    // Installed with setClock in init and uninstalled in cleanup before the object is destroyed,
    // so the global clock never points at freed memory.
    std::unique_ptr<FixedClock> clock_;
    std::unique_ptr<TFdokument_Korekta> editor_;
    test::RecordingActions actions_;
    // Every state the editor passed to askLine, in call order.
    QList<CorrectionLineState> asked_;
    // Returned as is by the askLine hook; a test sets it before asking the editor to correct a
    // row.
    std::optional<CorrectionLineState> answer_;
    qint64 bill_ = -1;

private Q_SLOTS:
    // Runs before each test, so every test starts from an empty database with only the three-line
    // bill.
    void init() {
        database_ = std::make_unique<test::LocalTestDatabase>();
        prompter_ = std::make_unique<test::ScriptedPrompter>();
        clock_ = std::make_unique<FixedClock>(kNow);
        // The clock is installed before the editor is built and loaded, so the dates and number it
        // proposes come from kNow.
        setClock(clock_.get());
        bill_ = test::insertThreeLineBill(db());
        editor_ = std::make_unique<TFdokument_Korekta>(nullptr, actions_);
        // actions_ is a plain member that outlives each test, so prints recorded by an earlier
        // test must be cleared here.
        actions_.printed.clear();
        asked_.clear();
        // Replaces the line dialog so no modal window opens; the hook records the incoming state
        // and answers with answer_.
        editor_->askLine = [this](const CorrectionLineState& before) {
            asked_.append(before);
            return answer_;
        };
    }

    // The editor goes first, while the clock and database it uses still exist; the clock is unset
    // before its object is freed.
    void cleanup() {
        editor_.reset();
        setClock(nullptr);
        prompter_.reset();
        database_.reset();
    }

    void newCorrectionFromTheBill() {
        QVERIFY(editor_->loadNew(bill_));
        QCOMPARE(editor_->windowTitle(), QStringLiteral("Nowy Rachunek Korygujący"));
        QCOMPARE(
            editor_->infoLabel()->text(),
            QStringLiteral("Korekta do dokumentu: <B>R/5/2012</B> z dnia: <B>05.03.2012</B>r."));
        QCOMPARE(editor_->buyerNameField()->text(), QStringLiteral("Jan Kowalski"));
        QVERIFY(editor_->buyerNameField()->isReadOnly());
        QCOMPARE(editor_->registerList()->currentText(), QStringLiteral("RK"));
        QVERIFY(editor_->registerList()->isEnabled());
        QCOMPARE(editor_->numberField()->value(), 1);
        QCOMPARE(editor_->numberLabel()->text(), QStringLiteral("RK/1/2026"));
        QCOMPARE(editor_->issueDateField()->date(), kNow.date());
        QCOMPARE(editor_->reasonField()->maxLength(), 255);

        QTableWidget* source = editor_->sourceGrid();
        // The source grid is padded to kMinimumRows, so the row after the bill's three lines
        // exists but is empty.
        QCOMPARE(source->rowCount(), TFdokument_Korekta::kMinimumRows);
        QCOMPARE(cell(source, 1, TFdokument_Korekta::ColName), QStringLiteral("Nakrętka"));
        QCOMPARE(cell(source, 2, TFdokument_Korekta::ColValue), QStringLiteral("46,50"));
        QCOMPARE(cell(source, 0, TFdokument_Korekta::ColOptions), QStringLiteral("Koryguj"));
        QCOMPARE(cell(source, 3, TFdokument_Korekta::ColNumber), QString());

        // Corrects Nakrętka to 1 × 30,00 against the bill's 1 × 50,00.
        answer_ = CorrectionLineState{QStringLiteral("Nakrętka"), 1, 30, QString()};
        editor_->correctSourceRow(1);
        QCOMPARE(asked_.size(), 1);
        QCOMPARE(asked_.first().price, 50.0);
        QTableWidget* corrected = editor_->correctionGrid();
        QCOMPARE(cell(corrected, 0, TFdokument_Korekta::ColNumber), QStringLiteral("1"));
        QCOMPARE(cell(corrected, 0, TFdokument_Korekta::ColName), QStringLiteral("Nakrętka"));
        QCOMPARE(cell(corrected, 0, TFdokument_Korekta::ColPrice), QStringLiteral("30,00"));
        QCOMPARE(cell(corrected, 0, TFdokument_Korekta::ColOptions), QStringLiteral("Usuń"));
        // The total is the difference between the corrected and the original line: 1 × 30,00 − 1 ×
        // 50,00 = -20,00.
        QCOMPARE(editor_->valueField()->text(), QStringLiteral("-20,00"));

        // A row already in the correction is not offered again: askLine is not called and the
        // prompter shows a warning.
        editor_->correctSourceRow(1);
        QCOMPARE(asked_.size(), 1);
        QCOMPARE(prompter_->last().text, QStringLiteral("Ta pozycja jest już dodana do korekty"));

        // Quantity edited in place: the value and the total follow.
        corrected->item(0, TFdokument_Korekta::ColQuantity)->setText(QStringLiteral("2"));
        // Editing the quantity recomputes the line: 2 × 30,00 = 60,00, and the total becomes 60,00
        // − 50,00 = 10,00.
        QCOMPARE(cell(corrected, 0, TFdokument_Korekta::ColValue), QStringLiteral("60,00"));
        QCOMPARE(editor_->valueField()->text(), QStringLiteral("10,00"));
        // A price of 0 is refused and the cell shows the line's price again.
        corrected->item(0, TFdokument_Korekta::ColPrice)->setText(QStringLiteral("0"));
        QCOMPARE(cell(corrected, 0, TFdokument_Korekta::ColPrice), QStringLiteral("30,00"));

        editor_->reasonField()->setText(QStringLiteral("Zwrot części towaru"));
        keepScreenshot(*editor_, QStringLiteral("tfdokument_korekta"));
        // Answers the question asked after saving; true makes the editor print the stored
        // correction.
        prompter_->answers.enqueue(true); // print it now
        QVERIFY(editor_->saveCorrection());
        QCOMPARE(editor_->result(), int(QDialog::Accepted));
        const qint64 id = editor_->document().id;
        QVERIFY(id > 0);
        // The print is of the stored document, so previewCopy is false and the id is the new row
        // in rachunki.
        QCOMPARE(actions_.printed,
                 QList<test::RecordingActions::Print>({{DocumentLayout::Correction, id, false}}));
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT wartosc FROM rachunki WHERE ID=?"), {id}).toDouble(),
            10.0);
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT korekta_przyczyna FROM rachunki WHERE ID=?"), {id})
                .toString(),
            QStringLiteral("Zwrot części towaru"));
    }

    void storedCorrectionOpensAgain() {
        QVERIFY(editor_->loadNew(bill_));
        // Corrects Montaż from 3 to 2 at the same price, so the value is 2 × 15,50 − 3 × 15,50 =
        // -15,50.
        answer_ = CorrectionLineState{QStringLiteral("Montaż"), 2, 15.5, QString()};
        editor_->correctSourceRow(2);
        // Declines printing after the save.
        prompter_->answers.enqueue(false);
        QVERIFY(editor_->saveCorrection());
        const qint64 id = editor_->document().id;

        // Reopening a stored correction locks the register and number, which were fixed when it
        // was first saved.
        QVERIFY(editor_->loadStored(id, QStringLiteral("KOR")));
        QCOMPARE(editor_->windowTitle(), QStringLiteral("Edycja Rachunku Korygującego"));
        QVERIFY(!editor_->registerList()->isEnabled());
        QVERIFY(!editor_->numberField()->isEnabled());
        QCOMPARE(editor_->numberLabel()->text(), QStringLiteral("RK/1/2026"));
        QCOMPARE(cell(editor_->correctionGrid(), 0, TFdokument_Korekta::ColName),
                 QStringLiteral("Montaż"));
        QCOMPARE(editor_->valueField()->text(), QStringLiteral("-15,50"));
        keepScreenshot(*editor_, QStringLiteral("tfdokument_korekta_edycja"));

        // Confirms the removal question asked by removeLine.
        prompter_->answers.enqueue(true); // remove the line
        editor_->removeLine(0);
        QCOMPARE(cell(editor_->correctionGrid(), 0, TFdokument_Korekta::ColName), QString());
        // With no correction lines left the total is zero.
        QCOMPARE(editor_->valueField()->text(), QStringLiteral("0,00"));
        prompter_->answers.enqueue(false);
        QVERIFY(editor_->saveCorrection());
        // Saving a reopened correction updates the same row instead of inserting a new one.
        QCOMPARE(editor_->document().id, id);
        QVERIFY(actions_.printed.isEmpty());
        // The removed line is deleted from the stored lines too, so no rows remain for this
        // correction.
        QVERIFY(!db().scalar(QStringLiteral("SELECT ID FROM rachunki_pozycje WHERE ID_rachunki=?"),
                             {id})
                     .isValid());
    }

    void previewLeavesTheStoredTablesAlone() {
        QVERIFY(editor_->loadNew(bill_));
        // Corrects Śruba M6 from 2 to 3 pieces at 10,00.
        answer_ = CorrectionLineState{QStringLiteral("Śruba M6"), 3, 10, QString()};
        editor_->correctSourceRow(0);
        // A preview writes to the rachunki_tmp tables and prints a preview copy, leaving rachunki
        // without any KOR document.
        editor_->previewCorrection();
        QCOMPARE(actions_.printed.size(), 1);
        QCOMPARE(actions_.printed.first().layout, DocumentLayout::Correction);
        QVERIFY(actions_.printed.first().previewCopy);
        QVERIFY(
            !db().scalar(QStringLiteral("SELECT ID FROM rachunki WHERE TypDok='KOR'")).isValid());
        // The id sent to the printer is the row in rachunki_tmp.
        QVERIFY(db().scalar(QStringLiteral("SELECT ID FROM rachunki_tmp WHERE ID=?"),
                            {actions_.printed.first().documentId})
                    .isValid());
    }

    void datesFollowTheIssueDateAndDays() {
        QVERIFY(editor_->loadNew(bill_));
        editor_->daysField()->setText(QStringLiteral("14"));
        // setText alone does not emit textEdited, which Qt emits only for user edits, so the
        // signal is raised by hand to trigger the recalculation.
        emit editor_->daysField()->textEdited(QStringLiteral("14"));
        QCOMPARE(editor_->paymentDateField()->date(), kNow.date().addDays(14));
        editor_->issueDateField()->setDate(QDate(2026, 5, 2));
        // The payment date moves with the issue date: 2 May + 14 days = 16 May.
        QCOMPARE(editor_->paymentDateField()->date(), QDate(2026, 5, 16));
        // The proposed number stays when the issue date moves to another month.
        QCOMPARE(editor_->numberField()->value(), 1);
        editor_->paymentDateField()->setDate(QDate(2026, 5, 9));
        // Changing the payment date rewrites the days: 9 May − 2 May = 7.
        QCOMPARE(editor_->daysField()->text(), QStringLiteral("7"));
    }

    void lineDialog() {
        TFTowarDodajDoKorekty dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dodawanie pozycji do korekty"));
        QCOMPARE(dialog.pkwiuField()->maxLength(), 20);
        dialog.setLine({QStringLiteral("Śruba M6"), 2, 10, QStringLiteral("25.94")});
        // A whole quantity of 2 is shown with no decimals.
        QCOMPARE(dialog.quantityDecimals(), 0);
        QCOMPARE(dialog.priceField()->text(), QStringLiteral("10,00"));
        dialog.quantityField()->setFocus();
        // Puts the cursor after the existing text without selecting it, so typing appends.
        dialog.quantityField()->end(false);
        QTest::keyClicks(dialog.quantityField(), QStringLiteral(".25"));
        QCOMPARE(dialog.quantityDecimals(), 3);
        // The typed dot is shown as a decimal comma, and a fractional quantity switches the field
        // to three decimals.
        QCOMPARE(dialog.quantityField()->text(), QStringLiteral("2,25"));
        dialog.save();
        QVERIFY(dialog.acceptedLine());
        QCOMPARE(dialog.acceptedLine()->quantity, 2.25);
        QCOMPARE(dialog.acceptedLine()->pkwiu, QStringLiteral("25.94"));

        dialog.setLine({QStringLiteral("Śruba"), 1.5, 10, QString()});
        // A fractional quantity passed in also gives three decimals.
        QCOMPARE(dialog.quantityDecimals(), 3);
        keepScreenshot(dialog, QStringLiteral("tftowar_dodaj_do_korekty"));
        dialog.nameField()->clear();
        dialog.save();
        // With an empty name the save is refused, no line is accepted and the prompter shows the
        // message.
        QVERIFY(!dialog.acceptedLine());
        QCOMPARE(prompter_->last().text, QStringLiteral("Podaj nazwę towaru"));
    }

    void registerStartsCorrectionsByItsRule() {
        // Both documents are dated and filed in 2026, the year of the fixed clock.
        const QVariantMap thisYear{{QStringLiteral("data_wystawienia"), QDate(2026, 4, 1)},
                                   {QStringLiteral("Rok"), QStringLiteral("2026")}};
        QVariantMap receiptColumns = thisYear;
        receiptColumns.insert(QStringLiteral("TypDok"), QStringLiteral("PAR"));
        const qint64 receipt = test::insertDocument(db(), receiptColumns);
        const qint64 bill = test::insertThreeLineBill(db(), thisYear);
        TFrachunek window;
        // Loads the register from the open database, so the receipt and the bill appear as rows.
        window.afterDatabaseOpened();
        // Selects the register row holding the document id; if the id is not in the rows nothing
        // is selected.
        auto select = [&window](qint64 id) {
            const RegisterRowsInOrder rows = window.registerModel()->rows();
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].id == id)
                    window.selectRow(int(i));
        };
        QStringList calls;
        // Records each request to open the correction editor; returning false reports that nothing
        // was saved.
        window.commands().correctionEditor = [&](qint64 billId, qint64 correctionId,
                                                 const QString& kind) {
            calls << QStringLiteral("editor %1 %2 %3").arg(billId).arg(correctionId).arg(kind);
            return false;
        };
        window.commands().showPrint = [&](DocumentLayout layout, qint64 id) {
            if (layout == DocumentLayout::Correction)
                calls << QStringLiteral("print %1").arg(id);
        };

        select(receipt);
        window.runAnchor(QStringLiteral("RAKOR"));
        // A receipt (TypDok PAR) cannot be corrected: the editor is not opened and a message
        // explains why.
        QVERIFY(calls.isEmpty());
        QVERIFY(prompter_->last().text.startsWith(QStringLiteral("Rachunek korygujący można")));

        select(bill);
        window.newCorrection();
        // A new correction is opened with correction id -1 and the kind KOR.
        QCOMPARE(calls, QStringList{QStringLiteral("editor %1 -1 KOR").arg(bill)});

        CorrectionDocument doc;
        doc.correctedBillId = bill;
        LoadCorrection(db(), companySettings(), doc, kNow.date());
        doc.registerSymbol = QStringLiteral("RK");
        // Saves a correction for the bill directly through the store, numbered by the pattern
        // [rej]/[nr]/[rok] to RK/1/2026.
        QVERIFY(SaveCorrection(db(), doc, DocumentTables::Stored, companySettings(),
                               {QStringLiteral("[rej]/[nr]/[rok]"), QString(), false}, kNow));
        // Reloads the register so the stored correction becomes a selectable row.
        window.LoadRegister();
        calls.clear();
        select(bill);
        window.newCorrection();
        // A bill that already has a correction gets no second one; the message names the existing
        // correction's number.
        QVERIFY(calls.isEmpty());
        QVERIFY(prompter_->last().text.contains(QStringLiteral("o numerze:<B>RK/1/2026</B>")));

        select(doc.id);
        window.showDocument();
        window.runAnchor(QStringLiteral("SHOW"));
        window.editDocument();
        // Showing the correction, from the command or the SHOW anchor, prints it, and editing
        // opens the editor with bill id -1 and the correction's id.
        QCOMPARE(calls, (QStringList{QStringLiteral("print %1").arg(doc.id),
                                     QStringLiteral("print %1").arg(doc.id),
                                     QStringLiteral("editor -1 %1 KOR").arg(doc.id)}));
    }
};

// Generates main, which creates the application object and runs every private slot of the test
// class.
QTEST_MAIN(TstCorrectionWindows)
#include "tst_correction_windows.moc"
