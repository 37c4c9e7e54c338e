/*
 * Tests payment handling: the RemainingToPay and CashChange helpers, SavePayment, the TFwplata
 * dialog that records the amount paid on a stored document, and the TFparagon_kasa dialog that
 * takes the cash given for an amount due. init gives each test its own LocalTestDatabase, reached
 * through db(). The dialog tests find widgets by object name and type into them key by key with
 * retype. A ScriptedPrompter records which messages were shown.
 */
#include "core/values.h"
#include "db/database.h"
#include "documents/payment.h"
#include "documents/tfparagon_kasa.h"
#include "documents/tfwplata.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kw;

namespace {
// Turns UTF-8 literals holding Polish letters into QString.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Stores document RA 5 of 2026 with the template "[rej]/[nr]/[rok]", so the payment window's label
// reads "RA/5/2026". Returns the new ID.
qint64 storeDocument(double value, double paid) {
    return db().insert(QStringLiteral("INSERT INTO rachunki (TypDok, Rej, Nr, Rok, mc, Rej_uklad, "
                                      "wartosc, wplacono) VALUES ('RA','RA',5,'2026','',"
                                      "'[rej]/[nr]/[rok]',?,?)"),
                       {value, paid});
}

// A missing row gives an invalid QVariant, which reads as 0.
double storedPaid(qint64 id) {
    return db().scalar(QStringLiteral("SELECT wplacono FROM rachunki WHERE ID=?"), {id}).toDouble();
}

QString fieldText(QWidget* window, const char* name) {
    return window->findChild<QLineEdit*>(QLatin1String(name))->text();
}

// Replaces the text of an edit field as typed keys, so the window reacts as to typing.
void retype(QWidget* window, const char* name, const QString& text) {
    // Selecting all and pressing Backspace empties the field first; then each character is sent as
    // a separate key.
    auto* edit = window->findChild<QLineEdit*>(QLatin1String(name));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}
} // namespace

class TstPayment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { data_ = std::make_unique<test::LocalTestDatabase>(); }
    void cleanup() { data_.reset(); }

    // Remaining is value minus paid and goes negative on overpayment. Change is paid minus value
    // but never below zero, e.g. 50 cash for 47.30 gives -2.70 remaining and 2.70 change. Results
    // are rounded to two places with halves away from zero, so 10.005 gives 10.01. QCOMPARE on
    // doubles compares fuzzily, so binary rounding noise does not fail these rows.
    void remainingAndChange_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("change");
        QTest::newRow("paid in full") << 100.0 << 100.0 << 0.0 << 0.0;
        QTest::newRow("part paid") << 100.0 << 30.0 << 70.0 << 0.0;
        QTest::newRow("paid more") << 100.0 << 120.0 << -20.0 << 20.0;
        QTest::newRow("cash above the total") << 47.30 << 50.0 << -2.70 << 2.70;
        QTest::newRow("halves rounded away from zero") << 10.005 << 0.0 << 10.01 << 0.0;
    }
    void remainingAndChange() {
        QFETCH(double, value);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(double, change);
        QCOMPARE(RemainingToPay(value, paid), remaining);
        QCOMPARE(CashChange(value, paid), change);
    }

    void savePaymentReplacesTheAmountPaid() {
        const qint64 id = storeDocument(100, 40);
        // 30.004 is stored as 30.0 and replaces the 40 already paid instead of adding to it. An ID
        // with no row makes SavePayment return false.
        QVERIFY(SavePayment(db(), id, 30.004));
        QCOMPARE(storedPaid(id), 30.0);
        QVERIFY(!SavePayment(db(), id + 1, 10));
    }

    // Ewplata starts at the full value 100,00, not the 40 already stored, so saving untouched
    // stores 100. Typed text may use points between thousands ("1.234,50") or a point as the
    // decimal separator ("99.99"). The remaining amount is shown with a comma and a blank between
    // thousands, e.g. 100 − 1234.50 gives "-1 134,50".
    void paymentWindow_data() {
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<double>("stored");
        QTest::newRow("whole value offered") << QString() << s("0,00") << 100.0;
        QTest::newRow("part paid") << s("30") << s("70,00") << 30.0;
        QTest::newRow("more than the value") << s("120") << s("-20,00") << 120.0;
        QTest::newRow("points between thousands") << s("1.234,50") << s("-1 134,50") << 1234.5;
        QTest::newRow("decimal point") << s("99.99") << s("0,01") << 99.99;
    }
    void paymentWindow() {
        QFETCH(QString, typed);
        QFETCH(QString, remaining);
        QFETCH(double, stored);
        test::ScriptedPrompter prompter;
        const qint64 id = storeDocument(100, 40);
        TFwplata window;
        window.setPaymentDocumentId(id);
        window.show();
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Ldok"))->text(), s("RA/5/2026"));
        QCOMPARE(fieldText(&window, "Ewartosc"), s("100,00"));
        QCOMPARE(fieldText(&window, "Ewplata"), s("100,00"));
        if (!typed.isEmpty())
            retype(&window, "Ewplata", typed);
        // The remaining amount is checked right after typing, before saving.
        QCOMPARE(fieldText(&window, "EDoZaplaty"), remaining);
        window.findChild<QPushButton*>(QStringLiteral("Bzapisz"))->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(storedPaid(id), stored);
        // A valid amount saves without any message.
        QVERIFY(prompter.shown.isEmpty());
    }

    // Text that is not an amount blanks the remaining field. Saving then keeps the window open and
    // shows a warning naming the field label and the text. The text stays as typed and the stored
    // 40 is kept.
    void paymentWindowRefusesTextThatIsNoAmount() {
        test::ScriptedPrompter prompter;
        const qint64 id = storeDocument(100, 40);
        TFwplata window;
        window.setPaymentDocumentId(id);
        window.show();
        retype(&window, "Ewplata", s("1.2,3"));
        QCOMPARE(fieldText(&window, "EDoZaplaty"), QString());
        window.findChild<QPushButton*>(QStringLiteral("Bzapisz"))->click();
        QVERIFY(window.isVisible());
        QCOMPARE(prompter.last().caption, s("UWAGA"));
        QCOMPARE(prompter.last().text, NotAnAmountMessage(s("Wpłata:"), s("1.2,3")));
        QCOMPARE(fieldText(&window, "Ewplata"), s("1.2,3"));
        QCOMPARE(storedPaid(id), 40.0);
    }

    // For an ID with no document, the fields show zero. Saving still accepts the window and leaves
    // the stored document at 40.
    void paymentWindowOfAMissingDocument() {
        test::ScriptedPrompter prompter;
        const qint64 id = storeDocument(100, 40);
        TFwplata window;
        window.setPaymentDocumentId(id + 7);
        window.show();
        QCOMPARE(fieldText(&window, "Ewartosc"), s("0,00"));
        QCOMPARE(fieldText(&window, "Ewplata"), s("0,00"));
        window.findChild<QPushButton*>(QStringLiteral("Bzapisz"))->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(storedPaid(id), 40.0);
    }

    // The amount due is 47.30 and Ewplacono starts at that value. Change is cash minus 47.30 and
    // stays 0,00 when less is given; "1 000,00" gives 952,70.
    void cashWindow_data() {
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("cash");
        QTest::newRow("exact cash offered") << QString() << s("0,00") << 47.30;
        QTest::newRow("fifty") << s("50") << s("2,70") << 50.0;
        QTest::newRow("less than the total") << s("40") << s("0,00") << 40.0;
        QTest::newRow("blank between thousands") << s("1 000,00") << s("952,70") << 1000.0;
    }
    void cashWindow() {
        QFETCH(QString, typed);
        QFETCH(QString, change);
        QFETCH(double, cash);
        test::ScriptedPrompter prompter;
        TFparagon_kasa window;
        window.setAmountDue(47.3);
        window.show();
        QCOMPARE(fieldText(&window, "Ewplacono"), s("47,30"));
        if (!typed.isEmpty())
            retype(&window, "Ewplacono", typed);
        QCOMPARE(fieldText(&window, "Ereszta"), change);
        // Return in the cash field accepts the window, and cashPaid then gives the parsed cash.
        QTest::keyClick(window.findChild<QLineEdit*>(QStringLiteral("Ewplacono")), Qt::Key_Return);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.cashPaid(), cash);
        QVERIFY(prompter.shown.isEmpty());
    }

    // A non-amount followed by Return keeps the window open with the warning; Escape then rejects
    // it.
    void cashWindowRefusesTextThatIsNoAmountAndCancelsOnEscape() {
        test::ScriptedPrompter prompter;
        TFparagon_kasa window;
        window.setAmountDue(47.3);
        window.show();
        retype(&window, "Ewplacono", s("piecdziesiat"));
        auto* cash = window.findChild<QLineEdit*>(QStringLiteral("Ewplacono"));
        QTest::keyClick(cash, Qt::Key_Return);
        QVERIFY(window.isVisible());
        QCOMPARE(prompter.last().text, NotAnAmountMessage(s("Kwota wpłacona:"), s("piecdziesiat")));
        QTest::keyClick(cash, Qt::Key_Escape);
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

private:
    std::unique_ptr<test::LocalTestDatabase> data_;
};

// QTEST_MAIN provides the application object the dialogs need.
QTEST_MAIN(TstPayment)
#include "tst_payment.moc"
