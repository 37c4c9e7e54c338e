/*
 * Checks ClearFormFields on a window that holds line edits (two of them with a display format), an
 * editable combo box, a spin box, and plain and rich text edits. The two flags choose which fields
 * are cleared, and each of the four combinations is one data row.
 */
#include "ui/form_fields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

using namespace kw;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

struct Form {
    QWidget window;
    // The fields are children of window, so they are deleted with it; each starts with a non-empty
    // value, so a clear can be seen.
    QLineEdit* name = new QLineEdit(s("Kowalski"), &window);
    QLineEdit* price = new QLineEdit(s("12,50"), &window);
    QLineEdit* percent = new QLineEdit(s("2,5"), &window);
    QComboBox* unit = new QComboBox(&window);
    QSpinBox* copies = new QSpinBox(&window);
    QPlainTextEdit* notes = new QPlainTextEdit(s("uwagi"), &window);
    QTextEdit* rich = new QTextEdit(s("opis"), &window);

    Form() {
        SetDisplayFormat(price, kMoneyDisplayFormat);
        SetDisplayFormat(percent, kOneDecimalDisplayFormat);
        unit->setEditable(true);
        unit->setEditText(s("szt."));
        copies->setValue(3);
    }
};
} // namespace

class TstFormFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clears_data() {
        QTest::addColumn<bool>("edits");
        QTest::addColumn<bool>("notes");
        QTest::newRow("edits only") << true << false;
        QTest::newRow("notes only") << false << true;
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
    }
    void clears() {
        QFETCH(bool, edits);
        QFETCH(bool, notes);
        Form form;
        ClearFormFields(&form.window, edits, notes);
        QCOMPARE(form.name->text(), edits ? s("") : s("Kowalski"));
        // A cleared formatted edit shows its format's zero rather than an empty text: "0,00" for
        // kMoneyDisplayFormat and "0" for kOneDecimalDisplayFormat.
        QCOMPARE(form.price->text(), edits ? s("0,00") : s("12,50"));
        QCOMPARE(form.percent->text(), edits ? s("0") : s("2,5"));
        QCOMPARE(form.notes->toPlainText(), notes ? s("") : s("uwagi"));
        QCOMPARE(form.rich->toPlainText(), notes ? s("") : s("opis"));
        // The combo box text and the spin box value stay as set in every row.
        QCOMPARE(form.unit->currentText(), s("szt."));
        QCOMPARE(form.copies->value(), 3);
    }
};

QTEST_MAIN(TstFormFields)
#include "tst_form_fields.moc"
