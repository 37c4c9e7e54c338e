/*
 * Checks when a save prints a fiscal receipt and what the program sends to the printer, using a
 * simulator run by PrinterRig that records each frame. The settings-only checks call
 * AsksForTillCash and PrintsFiscalReceipt directly. The other tests start the rig with a fixture
 * per model, point fiscal_.port at it, and compare the recorded frames with lists built by sent(),
 * fixed() and openingFrames(). The fiscal link is reached through free functions, so cleanup
 * closes it before the rig goes, and a link already open is reused. ScriptedPrompter collects the
 * prompts.
 */
#include "documents/fiscal_receipt.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_protocol.h"
#include "fiscal/fiscal_settings.h"
#include "printer_rig.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QTest>

using namespace kw;
using kw::test::PrinterRig;

namespace {
// Upper bound, in milliseconds, on waiting for the link or the recorded frames.
constexpr int kWaitMs = 10000;

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The line the rig records for a frame built from body by FrameOf, with OK as its status text.
QString sent(const QByteArray& body) {
    return test::recordLineOf(FrameOf(body), QStringLiteral("OK"));
}
// A recorded line given as plain text followed by a tab and FIXED; the status replies and the
// drawer line take this form.
QString fixed(const char* body) {
    return QString::fromLatin1(body) + QStringLiteral("\tFIXED");
}

// What opening the link sends for a model.
QStringList openingFrames(const QString& statusLine) {
    // Every link opening records these three lines first; only the middle one depends on the
    // model.
    return {sent("1#e"), statusLine, sent("#v")};
}

// Two lines: a Polish name at 12,50 × 2, and a price of four decimals sent as 1.23.
const QVector<ReceiptItem> kTwoLines{{s("Ćwiczenie"), 12.5, 2}, {s("Łopata"), 1.2345, 3}};
} // namespace

class TstFiscalReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Settings start from defaults with the printer enabled; each test sets the model and port
    // itself.
    void init() {
        data_ = std::make_unique<test::TempDataDir>();
        fiscal_ = FiscalSettings();
        fiscal_.enabled = true;
    }
    // The link closes while the rig still runs, then the rig and the data folder go.
    void cleanup() {
        CloseFiscalLink();
        rig_.reset();
        data_.reset();
    }

    void whichSavesPrint_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("everyBill");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asksCash");
        // A receipt prints whenever the printer is enabled.
        QTest::newRow("receipt") << true << QString() << false << "PAR" << true;
        QTest::newRow("bill") << true << QString() << false << "RA" << false;
        QTest::newRow("bill, receipt for every bill") << true << QString() << true << "RA" << true;
        // A pro-forma never prints, even with a receipt for every bill.
        QTest::newRow("pro-forma, receipt for every bill")
            << true << QString() << true << "RAPRO" << false;
        QTest::newRow("receipt, printer not used") << false << QString() << true << "PAR" << false;
        // A chosen model counts as using the printer even with enabled false.
        QTest::newRow("receipt, printer chosen but left unconnected")
            << false << kPosNet << false << "PAR" << true;
        QTest::newRow("bill, printer chosen, receipt for every bill")
            << false << kInnovaProfit << true << "RA" << true;
        // The placeholder choice counts as no printer.
        QTest::newRow("receipt, no printer chosen")
            << false << s("Wybierz drukarkę") << false << "PAR" << false;
    }
    void whichSavesPrint() {
        QFETCH(bool, enabled);
        QFETCH(QString, model);
        QFETCH(bool, everyBill);
        QFETCH(QString, kind);
        QFETCH(bool, asksCash);
        FiscalSettings settings;
        settings.enabled = enabled;
        settings.model = model;
        settings.receiptForEveryBill = everyBill;
        QCOMPARE(AsksForTillCash(settings, kind), asksCash);
        // Asking for till cash and printing on a new save follow the same rule in every row.
        QCOMPARE(PrintsFiscalReceipt(settings, kind, true), asksCash);
        QVERIFY(!PrintsFiscalReceipt(settings, kind, false)); // an edit prints nothing
    }

    // Before a receipt is saved: a printer that answers within the wait is used without a
    // question; one that does not makes the user choose, No being the default.
    void readinessBeforeTheSave_data() {
        // answer is what the user picks if asked; goesOn is whether the save may proceed, and
        // print is whether the receipt will be printed.
        QTest::addColumn<QStringList>("simulator");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("print");
        QTest::newRow("printer answers") << QStringList() << false << true << true;
        const QStringList silent{QStringLiteral("--mode"), QStringLiteral("silent")};
        // A silent printer plus No stops the save; Yes lets it through without a receipt.
        QTest::newRow("silent printer, not saved") << silent << false << false << false;
        QTest::newRow("silent printer, saved anyway") << silent << true << true << false;
    }
    void readinessBeforeTheSave() {
        QFETCH(QStringList, simulator);
        QFETCH(bool, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, print);
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"), simulator);
        fiscal_.model = kPosNet;
        fiscal_.port = rig_->linkPort();
        test::ScriptedPrompter prompter;
        // One queued answer for the single yes/no question.
        prompter.answers << answer;
        // The link is closed, so ReadyForFiscalReceipt has to open it and wait for an answer
        // itself.
        QVERIFY(!fiscalLink().isConnected());
        // Starts opposite to the expected value, so the check proves the function wrote it.
        bool printed = !print;
        QCOMPARE(ReadyForFiscalReceipt(fiscal_, &printed), goesOn);
        QCOMPARE(printed, print);
        if (print) {
            QVERIFY(prompter.shown.isEmpty());
            return;
        }
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, s("yesNo"));
        QCOMPARE(prompter.last().caption, s("UWAGA"));
        QCOMPARE(prompter.last().text,
                 s("Drukarka fiskalna nie jest podłączona. Paragon nie zostanie wydrukowany na "
                   "drukarce fiskalnej. Zapisać dokument mimo to?"));
        // No is the default answer.
        QVERIFY(!prompter.last().defaultYes);
    }

    void receiptRun_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("simulator");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("message");

        const QString posNetStatus = fixed("23#s");
        const QStringList posNetOpening = openingFrames(posNetStatus);
        // Item lines carry the price and the line total: 12.50 × 2 = 25.00, and 1.2345 goes out as
        // 1.23, so 1.23 × 3 = 3.69. The closing frame carries the 100 passed to PrintFiscalReceipt
        // as 100.00, then the sum 28.69.
        const QStringList posNetReceipt{sent("1#e"),
                                        posNetStatus,
                                        sent("0$h"),
                                        sent("1$l\x95wiczenie\r2\rG/12.50/25.00/"),
                                        sent("2$l\x9copata\r3\rG/1.23/3.69/"),
                                        sent("1;0;0;0$e001\r100.00/28.69/"),
                                        posNetStatus};
        // The link is closed at the start, so the opening frames come before the receipt.
        QTest::newRow("PosNet answers within the wait")
            << "posnet.txt" << kPosNet << QStringList() << false << int(ReceiptOutcome::Printed)
            << posNetOpening + posNetReceipt << QString();
        // With openDrawer the only change is one more line at the end.
        QTest::newRow("PosNet with the drawer")
            << "posnet.txt" << kPosNet << QStringList() << true << int(ReceiptOutcome::Printed)
            << posNetOpening + posNetReceipt + QStringList{fixed("1$d")} << QString();
        // A silent printer gets only the opening frames; no receipt line is sent, and the user is
        // told.
        QTest::newRow("printer does not answer")
            << "posnet.txt" << kPosNet
            << QStringList{QStringLiteral("--mode"), QStringLiteral("silent")} << true
            << int(ReceiptOutcome::Unreachable) << posNetOpening
            << s("Wystąpił problem z fiskalizacją paragonu");

        const QString innovaStatus = fixed("0#s");
        // This fixture lacks the exempt rate. The items go out with "-" where PosNet had "G", the
        // closing frame differs, and the run ends Abandoned with a message naming the missing rate
        // twice.
        QTest::newRow("no exempt rate: receipt abandoned")
            << "innova_no_exempt.txt" << kInnovaProfit << QStringList() << false
            << int(ReceiptOutcome::Abandoned)
            << openingFrames(innovaStatus) + QStringList{sent("1#e"),
                                                         innovaStatus,
                                                         sent("0$h"),
                                                         sent("1$l\x95wiczenie\r2\r-/12.50/25.00/"),
                                                         sent("2$l\x9copata\r3\r-/1.23/3.69/"),
                                                         sent("0;0;0;0$e666\r0.00/28.69/"),
                                                         innovaStatus}
            << s("Wystąpił problem z fiskalizacją paragonu!\nBrak stawki VAT: ZW%\n"
                 "Brak stawki VAT: ZW%\n");
    }
    void receiptRun() {
        QFETCH(QString, fixture);
        QFETCH(QString, model);
        QFETCH(QStringList, simulator);
        QFETCH(bool, drawer);
        QFETCH(int, outcome);
        QFETCH(QStringList, frames);
        QFETCH(QString, message);
        KW_START_PRINTER_RIG(rig_, fixture, simulator);
        fiscal_.model = model;
        fiscal_.port = rig_->linkPort();
        fiscal_.openDrawer = drawer;
        test::ScriptedPrompter prompter;

        // 100 is the amount passed with the two lines and shows up as 100.00 in the closing frame.
        QCOMPARE(int(PrintFiscalReceipt(fiscal_, kTwoLines, 100)), outcome);
        // Waits up to kWaitMs for the expected number of recorded lines.
        QTRY_COMPARE_WITH_TIMEOUT(rig_->recordedFrames().size(), frames.size(), kWaitMs);
        QTest::qWait(200); // nothing more follows
        // The whole recording must match line for line, in order.
        QCOMPARE(rig_->recordedFrames(), frames);
        if (message.isEmpty()) {
            QVERIFY(prompter.shown.isEmpty());
        } else {
            QCOMPARE(prompter.shown.size(), 1);
            QCOMPARE(prompter.last().text, message);
        }
    }

    void connectedPrinterIsNotOpenedAgain() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
        fiscal_.model = kPosNet;
        fiscal_.port = rig_->linkPort();
        // The link is opened and connected before the receipt, as after an earlier print.
        QVERIFY(OpenFiscalLink(fiscal_.port, fiscal_.model));
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().isConnected(), kWaitMs);
        QCOMPARE(PrintFiscalReceipt(fiscal_, kTwoLines.mid(0, 1), 25), ReceiptOutcome::Printed);
        // Three opening lines come from the explicit open, then six for a one-line receipt.
        QTRY_COMPARE_WITH_TIMEOUT(rig_->recordedFrames().size(), 3 + 6, kWaitMs);
        // The receipt starts at index 3 without a second opening, so the open link was reused.
        QCOMPARE(rig_->recordedFrames().mid(3, 3),
                 (QStringList{sent("1#e"), fixed("23#s"), sent("0$h")}));
        // With a single line of 25 and an amount of 25, both closing figures are 25.00.
        QCOMPARE(rig_->recordedFrames().at(7), sent("1;0;0;0$e001\r25.00/25.00/"));
    }

private:
    FiscalSettings fiscal_; // the fiscal printer settings the receipts are printed with
    std::unique_ptr<test::TempDataDir> data_;
    // Started per test by KW_START_PRINTER_RIG and reset in cleanup.
    std::unique_ptr<PrinterRig> rig_;
};

QTEST_MAIN(TstFiscalReceipt)
#include "tst_fiscal_receipt.moc"
