/*
 * Tests the message dialog alone and behind the program's widget prompter. showMessage runs the
 * dialog modally and returns only when it closes, so whenShown queues a zero-delay timer that
 * fires inside that modal loop: it copies what is on screen into a Seen, sends the keys, and
 * rejects the dialog if it is still open. Each timer fires once, so whenShown has to be called
 * before every showMessage. The rows check which keys close each mode, what each mode puts on the
 * buttons, that an unknown mode keeps the previous buttons, and that the prompter's question
 * dialog is larger only while it is shown.
 */
#include "ui/tfkomunikat.h"

#include "core/messages.h"
#include "core/prompter.h"
#include "ui/widget_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kw;

namespace {
// Literals are read as UTF-8 so the Polish letters in expected texts match.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Pseudo key: close the dialog with its close box.
constexpr int kCloseBox = -1;

// What the dialog looked like while it was shown.
struct Seen {
    QSize size;
    QString confirmCaption;
    QString cancelCaption;
    bool cancelVisible = false;
    QString label;
    bool leftOpen = false; // the keys did not close it
};

// Lets `act` run once the modal dialog is up: it records what is shown, then sends the
// keys. A dialog the keys left open is rejected, so a failing test never hangs.
void whenShown(TFkomunikat& dialog, QList<int> keys, Seen* seen) {
    // With the dialog as context object the lambda is dropped if the dialog is destroyed before
    // the timer fires.
    QTimer::singleShot(0, &dialog, [&dialog, keys, seen] {
        seen->size = dialog.size();
        seen->confirmCaption = dialog.confirmButton()->text();
        seen->cancelCaption = dialog.cancelButton()->text();
        seen->cancelVisible = dialog.cancelButton()->isVisible();
        seen->label = dialog.messageLabel()->text();
        for (int key : keys) {
            if (key == kCloseBox) {
                dialog.close();
                continue;
            }
            // Keys go to the focused widget, as typed keys would, or to the dialog when nothing
            // has focus.
            QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QTest::keyClick(target, static_cast<Qt::Key>(key));
        }
        // Recorded before the fallback reject, so a test can tell keys that closed the dialog from
        // the reject that ends it.
        seen->leftOpen = dialog.isVisible();
        if (seen->leftOpen)
            dialog.reject();
    });
}
} // namespace

class TstTFkomunikat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The state before any showMessage: size, heading text and colour, the cancel caption and the
    // default button.
    void startsWithHeadingAndUsualSize() {
        TFkomunikat dialog;
        QCOMPARE(dialog.size(), QSize(370, 230));
        auto* title = dialog.findChild<QLabel*>(s("LTytul"));
        QVERIFY(title);
        QCOMPARE(title->text(), s("Komunikat"));
        auto* band = dialog.findChild<QWidget*>(s("PNaglowek"));
        QVERIFY(band);
        QCOMPARE(band->palette().color(QPalette::Window), QColor(30, 66, 84));
        QCOMPARE(dialog.cancelButton()->text(), s("Anuluj"));
        QVERIFY(dialog.confirmButton()->isDefault());
    }

    void modesAndKeys_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("leftOpen");
        QTest::addColumn<QString>("confirmCaption");
        QTest::addColumn<bool>("cancelVisible");
        QTest::newRow("info, Enter")
            << s("info") << QList<int>{Qt::Key_Return} << true << false << s("OK") << false;
        QTest::newRow("info, keypad Enter")
            << s("info") << QList<int>{Qt::Key_Enter} << true << false << s("OK") << false;
        // Escape is ignored in info mode, so the dialog stays open until whenShown rejects it, and
        // that reject gives the false result.
        QTest::newRow("info, Escape does nothing")
            << s("info") << QList<int>{Qt::Key_Escape} << false << true << s("OK") << false;
        QTest::newRow("info, close box")
            << s("info") << QList<int>{kCloseBox} << false << false << s("OK") << false;
        QTest::newRow("yes/no, Enter")
            << s("tak/nie") << QList<int>{Qt::Key_Return} << true << false << s("TAK") << true;
        QTest::newRow("yes/no, Escape")
            << s("tak/nie") << QList<int>{Qt::Key_Escape} << false << false << s("TAK") << true;
        QTest::newRow("yes/no, close box")
            << s("tak/nie") << QList<int>{kCloseBox} << false << false << s("TAK") << true;
    }
    void modesAndKeys() {
        QFETCH(QString, mode);
        QFETCH(QList<int>, keys);
        QFETCH(bool, result);
        QFETCH(bool, leftOpen);
        QFETCH(QString, confirmCaption);
        QFETCH(bool, cancelVisible);
        TFkomunikat dialog;
        Seen seen;
        whenShown(dialog, keys, &seen);
        // Returns only after the dialog is closed; the label keeps the HTML text as given.
        QCOMPARE(dialog.showMessage(s("<b>Treść</b>"), mode, QSize(370, 230)), result);
        QCOMPARE(seen.leftOpen, leftOpen);
        QCOMPARE(seen.confirmCaption, confirmCaption);
        QCOMPARE(seen.cancelVisible, cancelVisible);
        if (cancelVisible)
            QCOMPARE(seen.cancelCaption, s("NIE"));
        QCOMPARE(seen.label, s("<b>Treść</b>"));
    }

    // The first call sets the yes/no buttons; the second, with the unknown mode, shows them
    // unchanged, and Escape then closes the dialog with false.
    void otherModeKeepsTheButtons() {
        TFkomunikat dialog;
        Seen seen;
        whenShown(dialog, {Qt::Key_Escape}, &seen);
        dialog.showMessage(s("a"), s("tak/nie"), QSize(370, 230));
        // A second whenShown is needed because the first timer has already fired.
        whenShown(dialog, {Qt::Key_Escape}, &seen);
        QCOMPARE(dialog.showMessage(s("b"), s("inny"), QSize(370, 230)), false);
        QVERIFY(!seen.leftOpen);
        QCOMPARE(seen.confirmCaption, s("TAK"));
        QCOMPARE(seen.cancelCaption, s("NIE"));
        QVERIFY(seen.cancelVisible);
    }

    // The colour name clRed in a question's text is turned into a font tag with the hex colour.
    void redColourNameIsRendered() {
        const QString html =
            MessageHtmlForLabel(QuestionText(Question::RestoreBackup, s("2024-01-02")));
        QVERIFY(!html.contains(s("clRed")));
        QVERIFY(html.contains(s("<font color=\"#FF0000\">wyczyszczone</font>")));
    }

    // The real prompter with the dialog installed, as at program start.
    void questionFourIsLargerUntilItCloses() {
        TFkomunikat dialog;
        WidgetPrompter widgets;
        // Routes the prompter's HTML dialog requests to this dialog, so AskQuestion and
        // ShowNoticeDialog go through showMessage.
        widgets.setHtmlDialog([&dialog](const QString& html, const QString& mode, QSize size) {
            return dialog.showMessage(html, mode, size);
        });
        // The prompter is set for the whole program, so it is cleared at the end, before widgets
        // is destroyed.
        setPrompter(&widgets);

        Seen question;
        whenShown(dialog, {Qt::Key_Return}, &question);
        QVERIFY(AskQuestion(Question::RoundingChangeRisk));
        // This question is shown at 420 by 300, and the dialog is back at its usual 370 by 230
        // once it closes.
        QCOMPARE(question.size, QSize(420, 300));
        QCOMPARE(question.confirmCaption, s("TAK"));
        QCOMPARE(dialog.size(), QSize(370, 230));

        Seen closedByBox;
        whenShown(dialog, {kCloseBox}, &closedByBox);
        // Closing with the close box answers no, and the size is restored in that case too.
        QVERIFY(!AskQuestion(Question::RoundingChangeRisk));
        QCOMPARE(dialog.size(), QSize(370, 230));

        Seen notice;
        whenShown(dialog, {Qt::Key_Return}, &notice);
        // Notice 999 is shown at the usual size with an empty label and an OK button only.
        ShowNoticeDialog(Notice(999));
        QCOMPARE(notice.size, QSize(370, 230));
        QCOMPARE(notice.label, s(""));
        QCOMPARE(notice.confirmCaption, s("OK"));
        QVERIFY(!notice.cancelVisible);

        setPrompter(nullptr);
    }
};

QTEST_MAIN(TstTFkomunikat)
#include "tst_tfkomunikat.moc"
