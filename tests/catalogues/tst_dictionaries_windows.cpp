/*
 * Drives the dictionary dialogs, the dictionaries window and the combo helper against a local test
 * database and checks what each stores and shows. A scripted prompter records every message so the
 * tests can read its text, caption and kind, and it answers confirmations from a queue. The editor
 * dialogs are filled and saved through the object names of their widgets. When a call blocks on a
 * modal dialog, the test arms whenModalOpens first, so its action runs inside that dialog's event
 * loop. init gives each test a new database with slowniki emptied, and cleanup releases it.
 */
#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_combo.h"
#include "catalogues/dictionaries_editor.h"
#include "catalogues/tfkonban_add.h"
#include "catalogues/tfslownikadd.h"
#include "catalogues/tfslowniki.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kw;

namespace {

// Runs `act` on the modal window that the next statement opens.
void whenModalOpens(std::function<void(QWidget*)> act) {
    // A zero-delay timer fires only once an event loop runs, which is the modal dialog's own loop
    // started by the next statement. Calling act directly would run before any modal exists.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        // QVERIFY inside the lambda returns from the lambda, not from the test, so a missing modal
        // records a failure and skips act.
        QVERIFY(modal);
        act(modal);
    });
}

// The object names must exist in the dialog, because findChild results are used without a check.
// An empty field2Name leaves only the name field filled, as the unit and payment-method editors
// have.
void typeAndSave(QWidget* editor, const QString& name, const QString& field2Name = QString(),
                 const QString& field2 = QString()) {
    editor->findChild<QLineEdit*>(QStringLiteral("Enazwa"))->setText(name);
    // Only the bank-account editor is given a second field here: its number, named "Enr".
    if (!field2Name.isEmpty())
        editor->findChild<QLineEdit*>(field2Name)->setText(field2);
    editor->findChild<QPushButton*>(QStringLiteral("Bzapisz"))->click();
}

// Takes the first QLabel in child order as the dialog's heading, or an empty string when there is
// no label.
QString headingOf(QWidget* window) {
    const auto labels = window->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

} // namespace

class TstDictionariesWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Emptying slowniki means every test starts with no dictionary entries, so row counts and the
    // default mark depend only on what the test saves.
    void init() {
        data_ = std::make_unique<test::LocalTestDatabase>();
        QVERIFY(db().ExecuteSql(QStringLiteral("DELETE FROM slowniki")));
    }
    void cleanup() { data_.reset(); }

    void entryEditorAsksForANameAndSavesTheEntry() {
        test::ScriptedPrompter prompter;
        TFslownikAdd editor;
        editor.setKind(dict::kPaymentMethods);
        editor.setEntryId(-1);
        editor.show();
        QCOMPARE(headingOf(&editor), QStringLiteral("Dodawanie - sposobu płatności"));
        QVERIFY(editor.findChild<QSpinBox*>(QStringLiteral("Edni"))->isVisible());

        // A name of blanks only counts as empty. The test expects a warning, and the dialog stays
        // open for another try.
        typeAndSave(&editor, QStringLiteral("   "));
        QCOMPARE(prompter.last().text, QStringLiteral("Podaj nazwę"));
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QVERIFY(editor.isVisible());

        editor.findChild<QSpinBox*>(QStringLiteral("Edni"))->setValue(500);
        // Surrounding blanks are trimmed, while the inner quotes, percent sign and Polish letter
        // are kept in the stored name.
        typeAndSave(&editor, QStringLiteral(" Przelew \"30%\" ż "));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(DictionaryNameById(db(), editor.entryId()), QStringLiteral("Przelew \"30%\" ż"));
        QCOMPARE(PaymentDaysByName(db(), QStringLiteral("Przelew \"30%\" ż")), kMaxPaymentDays);
    }

    void unitEditorHidesTheDaysAndLimitsTheName() {
        TFslownikAdd editor;
        editor.setKind(dict::kUnits);
        // 12345 names no stored entry. The test expects the id to fall back to -1, while the
        // heading still shows the editing form for units.
        editor.setEntryId(12345);
        editor.show();
        QCOMPARE(editor.entryId(), qint64(-1));
        QCOMPARE(headingOf(&editor), QStringLiteral("Edytowanie - jednostki miary"));
        QVERIFY(!editor.findChild<QSpinBox*>(QStringLiteral("Edni"))->isVisible());
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("Enazwa"))->maxLength(), 10);
    }

    void bankAccountEditorRefusesEmptyFieldsAndDuplicateNames() {
        test::ScriptedPrompter prompter;
        // The stored account makes the later name, once its blanks are trimmed, a duplicate.
        SaveBankAccount(db(), -1, QStringLiteral("PKO \"Śląski\""), QStringLiteral("22"));
        TFKonBan_Add editor;
        editor.setAccountId(-1);
        editor.show();
        QCOMPARE(headingOf(&editor), QStringLiteral("Dodawanie konta bankowego"));

        // A number of blanks only is refused like an empty one.
        typeAndSave(&editor, QStringLiteral("ING"), QStringLiteral("Enr"), QStringLiteral(" "));
        QCOMPARE(prompter.last().text, QStringLiteral("Podaj numer konta bankowego"));

        // The duplicate check runs on the trimmed name, and its message comes in the prompter's
        // html kind.
        typeAndSave(&editor, QStringLiteral(" PKO \"Śląski\" "), QStringLiteral("Enr"),
                    QStringLiteral("33"));
        QCOMPARE(prompter.last().kind, QStringLiteral("html"));
        QVERIFY(prompter.last().text.contains(QStringLiteral("już istnieje")));
        QVERIFY(editor.isVisible());

        // The account number is trimmed too: " 11 2222 " becomes "11 2222".
        typeAndSave(&editor, QStringLiteral("ING"), QStringLiteral("Enr"),
                    QStringLiteral(" 11 2222 "));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(editor.accountNumber(), QStringLiteral("11 2222"));
        QCOMPARE(DictionaryIdByTypeAndName(db(), QStringLiteral("ING"), dict::kBankAccounts),
                 editor.accountId());
    }

    void windowTogglesTheDefaultMark() {
        SaveDictionaryEntry(db(), {-1, dict::kUnits, QStringLiteral("kg")});
        const qint64 szt = SaveDictionaryEntry(db(), {-1, dict::kUnits, QStringLiteral("szt")});
        // Clears every default flag, whatever the saves set, so no unit starts marked.
        db().ExecuteSql(QStringLiteral("UPDATE slowniki SET domyslny=0"));
        TFslowniki window;
        window.show();
        // A new window opens on the registers view before any view is chosen.
        QCOMPARE(window.currentKind(), dict::kRegisters);
        window.showView(QStringLiteral("JedMia"));
        QCOMPARE(window.grid()->rowCount(), 2);
        window.cellClicked(1, 1); // "szt", the default column of units
        QCOMPARE(UnitItems(db(), -1).current()->id, szt);
        QCOMPARE(window.grid()->item(1, 1)->checkState(), Qt::Checked);
        window.cellClicked(1, 0); // another column: nothing
        QCOMPARE(UnitItems(db(), -1).current()->id, szt);
        // A second click on the same default cell removes the mark, so UnitItems reports no
        // selection as -1.
        window.cellClicked(1, 1);
        QCOMPARE(UnitItems(db(), -1).selected, -1);
    }

    void windowDeletesAfterConfirmation() {
        test::ScriptedPrompter prompter;
        const qint64 id = SaveDictionaryEntry(db(), {-1, dict::kUnits, QStringLiteral("kg")});
        TFslowniki window;
        window.show();
        window.showView(dict::kUnits);
        // Answers are taken in order: the first, false, declines and the entry stays. The second,
        // true, deletes it, and the grid is refilled with no rows.
        prompter.answers.enqueue(false);
        window.deleteEntry();
        QCOMPARE(prompter.last().text, QStringLiteral("Usunąć wybraną pozycję ?"));
        QCOMPARE(DictionaryNameById(db(), id), QStringLiteral("kg"));
        prompter.answers.enqueue(true);
        window.deleteEntry();
        QCOMPARE(DictionaryNameById(db(), id), QString());
        QCOMPARE(window.grid()->rowCount(), 0);
    }

    void editOnAnEmptyGridSavesANewEntry() {
        TFslowniki window;
        window.show();
        window.showView(dict::kRegisters);
        QString heading;
        // The action must be armed before editEntry, which does not return until the editor
        // closes.
        whenModalOpens([&](QWidget* editor) {
            heading = headingOf(editor);
            typeAndSave(editor, QStringLiteral("FV"));
        });
        // On an empty grid the editor opens with the editing heading, yet saving creates a new
        // entry. The grid is then refilled with its kind in column 0 and its name in column 1.
        window.editEntry();
        QCOMPARE(heading, QStringLiteral("Edytowanie - rejestru"));
        QCOMPARE(window.grid()->rowCount(), 1);
        QCOMPARE(window.grid()->item(0, 1)->text(), QStringLiteral("FV"));
        QCOMPARE(window.grid()->item(0, 0)->text(), QStringLiteral("Rejestr rachunku"));
    }

    void addingFromAnEditorRefillsTheList() {
        QComboBox combo;
        FillPaymentMethodCombo(&combo, -1);
        whenModalOpens([](QWidget* editor) { typeAndSave(editor, QStringLiteral("czek")); });
        // A saved editor makes the helper return true, refill the combo and select the new entry.
        // For bank accounts, the number is then available through CurrentAccountNumber.
        QVERIFY(AddDictionaryEntryFromEditor(&combo, dict::kPaymentMethods));
        QCOMPARE(combo.currentText(), QStringLiteral("czek"));

        whenModalOpens([](QWidget* editor) {
            typeAndSave(editor, QStringLiteral("mBank"), QStringLiteral("Enr"),
                        QStringLiteral("99 0000"));
        });
        QVERIFY(AddDictionaryEntryFromEditor(&combo, dict::kBankAccounts));
        QCOMPARE(combo.currentText(), QStringLiteral("mBank"));
        QCOMPARE(CurrentAccountNumber(&combo), QStringLiteral("99 0000"));

        whenModalOpens([](QWidget* editor) {
            editor->findChild<QPushButton*>(QStringLiteral("Banuluj"))->click();
        });
        // A cancelled editor returns false and leaves the combo's current entry unchanged.
        QVERIFY(!AddDictionaryEntryFromEditor(&combo, dict::kUnits));
        QCOMPARE(combo.currentText(), QStringLiteral("mBank"));
    }

private:
    // Recreated in init and released in cleanup, so no data passes from one test to the next.
    std::unique_ptr<test::LocalTestDatabase> data_;
};

QTEST_MAIN(TstDictionariesWindows)
#include "tst_dictionaries_windows.moc"
