/*
 * Checks the message helpers against a ScriptedPrompter. The prompter keeps each prompt shown,
 * with its kind, caption, text, size, mode and default answer, and takes answers from its answers
 * queue, so no dialog appears. Messages looked up by number are compared by their full text. A
 * number with no entry still shows exactly one prompt, with empty text. Questions return the
 * queued answer, and false once nothing is queued.
 */
#include "core/messages.h"

#include "support/scripted_prompter.h"

#include <QTest>

using namespace kw;
using kw::test::ScriptedPrompter;

namespace {
// Turns a UTF-8 literal into a QString, needed for the non-ASCII message text.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

class TstMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showInfoUsesTheGivenCaption() {
        ScriptedPrompter prompter;
        // ShowInfo takes the text first and the caption second.
        ShowInfo(s("Gotowe"), s("Informacja"));
        QCOMPARE(prompter.last().kind, s("message"));
        QCOMPARE(prompter.last().caption, s("Informacja"));
        QCOMPARE(prompter.last().text, s("Gotowe"));
    }

    void confirmWarningDefaultsToNo() {
        ScriptedPrompter prompter;
        // The queued true answers only the first call below.
        prompter.answers << true;
        QVERIFY(ConfirmWarning(s("Usunąć?")));
        QCOMPARE(prompter.last().kind, s("yesNo"));
        // A warning is a yes/no prompt with the fixed caption UWAGA, and No is its default answer.
        QCOMPARE(prompter.last().caption, s("UWAGA"));
        QCOMPARE(prompter.last().defaultYes, false);
        QVERIFY(!ConfirmWarning(s("Usunąć?"))); // no answer queued: the default, No
    }

    // Every numbered info message shows as a message captioned UWAGA. Number 10 has no entry and
    // still shows once, with empty text.
    void infoMessages_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << s("Podaj nazwę towaru");
        QTest::newRow("8") << 8 << s("Musisz dodać chociasz jedną pozycje do rachunku");
        QTest::newRow("40") << 40
                            << s("Należy wskazać rejestr, w jakim ma zostać zapisany rachunek");
        QTest::newRow("not in the catalogue") << 10 << s("");
    }
    void infoMessages() {
        QFETCH(int, number);
        QFETCH(QString, text);
        ScriptedPrompter prompter;
        // The int is cast to InfoMessage, which lets numbers outside the catalogue reach
        // ShowInfoMessage.
        ShowInfoMessage(InfoMessage(number));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, s("message"));
        QCOMPARE(prompter.last().caption, s("UWAGA"));
        QCOMPARE(prompter.last().text, text);
    }

    // Two texts fill a notice. In row 5 the name is escaped (&, < and > become entities) while the
    // notice's own markup stays. Row 70 keeps its trailing blank. Row 80 places the second text,
    // the date, before the first, the number.
    void notices_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 with a name")
            << 5 << s("PKO") << s("")
            << s("Konto bankowe o nazwie \"<B>PKO</B>\" już istnieje.<BR>Proszę wprowadzić inną "
                 "nazwę.");
        QTest::newRow("5 shows markup in a name as typed")
            << 5 << s("A&B <i>") << s("")
            << s("Konto bankowe o nazwie \"<B>A&amp;B &lt;i&gt;</B>\" już istnieje.<BR>Proszę "
                 "wprowadzić inną nazwę.");
        QTest::newRow("70 keeps its trailing blank")
            << 70 << s("") << s("")
            << s("Jeżeli nie masz potrzeby zaokrąglania innego niż 0.01, <B>nie zaleca się zmiany "
                 "na inne zaokrąglanie</B>. ");
        QTest::newRow("80 number and date")
            << 80 << s("KOR 1/2024") << s("2024-05-01")
            << s("Do tego rachunku została już wystawiona korekta dnia:<BR><B>2024-05-01</B> o "
                 "numerze:<B>KOR 1/2024</B>");
        QTest::newRow("not in the catalogue") << 999 << s("x") << s("y") << s("");
    }
    void notices() {
        QFETCH(int, number);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, text);
        ScriptedPrompter prompter;
        // Every notice, even one not in the catalogue, is an HTML info dialog of 370 by 230.
        ShowNoticeDialog(Notice(number), a, b);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, s("html"));
        QCOMPARE(prompter.last().mode, s("info"));
        QCOMPARE(prompter.last().size, QSize(370, 230));
        QCOMPARE(prompter.last().text, text);
    }

    // Question 4 is larger, 420 by 300; the others are 370 by 230. The inserted text is trimmed of
    // blanks, and question 10 inserts it twice.
    void questions_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2 << s("") << QSize(370, 230)
                           << s("<b>Rachunek został zapisany</b><BR><BR>Czy chcesz go teraz "
                                "wydrukować?");
        QTest::newRow("4 is larger")
            << 4 << s("") << QSize(420, 300)
            << s("<B><font color=\"#FF0505\">UWAGA!!!<B><BR><BR><B>Zmiana zaokrąglania cen jest "
                 "niebezpieczna</B>, ponieważ były już wystawiane rachunki z innym "
                 "zaokrągleniem. <B>Zmieniasz na własną odpowiedzialność</B>, należy się liczyć "
                 "z tym, że zapisane rachunki będą z niepoprawną ceną sprzedaży.</font>");
        QTest::newRow("5 trims the number")
            << 5 << s("  RA 7/2024 ") << QSize(370, 230)
            << s("Do tej proformy jest utworzony Rachunek o numerze: <B>RA 7/2024</B><BR>Czy "
                 "chcesz utworzyć kolejny Rachunek z tej proformy?");
        QTest::newRow("10 inserts the date twice")
            << 10 << s(" 2024-01-02 10:11 ") << QSize(370, 230)
            << s("Czy na pewno chcesz wczytać kopię utworzoną dnia: 2024-01-02 10:11? <BR><B>UWAGA "
                 "wszystkie dane zostaną <font color=\"clRed\">wyczyszczone</font> i przywrócone "
                 "do kopi zrobionej dnia: 2024-01-02 10:11");
        QTest::newRow("not in the catalogue") << 3 << s("") << QSize(370, 230) << s("");
    }
    void questions() {
        QFETCH(int, number);
        QFETCH(QString, a);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        ScriptedPrompter prompter;
        // Only one answer is queued, so of the two calls below only the first can get Yes.
        prompter.answers << true;
        QVERIFY(AskQuestion(Question(number), a));
        QVERIFY(!AskQuestion(Question(number), a)); // nothing queued: the dialog was cancelled
        QCOMPARE(prompter.last().kind, s("html"));
        QCOMPARE(prompter.last().mode, s("tak/nie"));
        QCOMPARE(prompter.last().size, size);
        QCOMPARE(prompter.last().text, text);
    }
};

// GUI-less main: the prompter stands between the code and any dialog.
QTEST_GUILESS_MAIN(TstMessages)
#include "tst_messages.moc"
