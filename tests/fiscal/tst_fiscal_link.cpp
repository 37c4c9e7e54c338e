/*
 * Tests the fiscal link against the printer simulator through PrinterRig. They cover the frames
 * sent on opening, the parsing of PosNet and Innova Profit status and version replies, replies
 * that are merged, split, short or preceded by noise, closing, logging, explained open failures,
 * unplugging and plugging back in, and settings. init gives each test a fresh temporary data
 * folder. cleanup closes the shared link, turns its reply timer back on and stops the rig. Tests
 * that switch the reply timer off wait for bytes in bufferedBytes and then call handleOneReply to
 * process one reply at a time.
 */
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_log.h"
#include "fiscal/fiscal_protocol.h"
#include "printer_rig.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

using namespace kw;
using kw::test::PrinterRig;

namespace {
// The QTRY macros stop waiting as soon as their condition holds, so this bound only matters when a
// test fails.
constexpr int kWaitMs = 10000;

// Only "posnet.txt" gives kPosNet; any other fixture name gives kInnovaProfit.
QString fixtureModel(const QString& fixture) {
    return fixture == QLatin1String("posnet.txt") ? kPosNet : kInnovaProfit;
}

// Used to count frame ends (ESC backslash) in the link's buffer.
int countOf(const QByteArray& bytes, const QByteArray& what) {
    return int(bytes.count(what));
}

// The processor time the link's port thread ("fiscal port") has used so far, in
// milliseconds, read from /proc; -1 when there is no such thread.
qint64 portThreadCpuMs() {
    // Linux only: each thread of this process has a folder under /proc/self/task, and the comm
    // file in it holds the thread's name.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "fiscal port")
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // The fields after the command's closing bracket start with the state (field 3);
        // user and system time are fields 14 and 15, in clock ticks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
        // Missing fields count as 0. For example, 25 ticks at 100 ticks per second give 250 ms.
        return ticks * 1000 / sysconf(_SC_CLK_TCK);
    }
    return -1;
}
} // namespace

class TstFiscalLink : public QObject {
    Q_OBJECT
private slots:
    // fiscalLink() is shared by all tests, so the timer is switched on here and again in cleanup,
    // in case an earlier test left it off.
    void init() {
        data_ = std::make_unique<test::TempDataDir>();
        fiscalLink().setReplyTimerActive(true);
    }
    void cleanup() {
        // The link is closed before the rig's processes stop, and the data folder is dropped last.
        CloseFiscalLink();
        fiscalLink().setReplyTimerActive(true);
        rig_.reset();
        data_.reset();
    }

    void openAsksForStatusAndVersion_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("statusLine");
        QTest::newRow("PosNet") << "posnet.txt"
                                << "23#s\tFIXED";
        QTest::newRow("Innova Profit") << "innova.txt"
                                       << "0#s\tFIXED";
    }
    void openAsksForStatusAndVersion() {
        QFETCH(QString, fixture);
        QFETCH(QString, statusLine);
        // In silent mode the simulator records frames but never answers. The record then holds
        // exactly what opening sends, in this order: the error mode command, the model's fixed
        // status request and the version request.
        KW_START_PRINTER_RIG(rig_, fixture, {QStringLiteral("--mode"), QStringLiteral("silent")});
        QVERIFY(OpenFiscalLink(rig_->linkPort(), fixtureModel(fixture)));
        QVERIFY(fiscalLink().isPortOpen());
        const QStringList expected{test::recordLineOf(ErrorModeCommand(1), "OK"), statusLine,
                                   test::recordLineOf(VersionRequest(), "OK")};
        QTRY_COMPARE_WITH_TIMEOUT(rig_->recordedFrames(), expected, kWaitMs);
        // A printer that never answers leaves the link unconnected.
        fiscalLink().handleOneReply();
        QVERIFY(!fiscalLink().isConnected());
    }

    void posNetRepliesFillTheStatus() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kPosNet));
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().firmwareVersion, QStringLiteral("3.01"),
                                  kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().fiscalState, QStringLiteral("fiskalny"),
                                  kWaitMs);
        const PrinterStatus& status = fiscalLink().status();
        QVERIFY(status.connected);
        QCOMPARE(status.printerName, QStringLiteral("PosNet Thermal HD"));
        QVERIFY(status.serialNumber.startsWith(QStringLiteral("ABC12345678")));
        // The PosNet reply puts 100 after the fixture's rates, which gives the seventh entry;
        // totals are shown with a space between thousands.
        const std::array<QString, 7> rates{"23.00", "8.00", "5.00", "0.00", "22.00", "7.00", "100"};
        const std::array<QString, 7> totals{"1 234.50", "200.00", "0.00", "0.00",
                                            "0.00",     "0.00",   "0.00"};
        QCOMPARE(status.rates, rates);
        QCOMPARE(status.totals, totals);
        QCOMPARE(VatLetterFor(QStringLiteral("ZW")), QStringLiteral("G"));
    }

    void innovaRepliesFillTheStatus() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("innova.txt"));
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kInnovaProfit));
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().printerName,
                                  QStringLiteral("Innova Profit 451"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().serialNumber,
                                  QStringLiteral("IN2024000123"), kWaitMs);
        const PrinterStatus& status = fiscalLink().status();
        QCOMPARE(status.firmwareVersion, QStringLiteral("1.07"));
        QCOMPARE(status.fiscalState, QStringLiteral("niefiskalny"));
        const std::array<QString, 7> rates{"23.00",  "8.00",   "5.00",  "0.00",
                                           "101.00", "101.00", "100.00"};
        const std::array<QString, 7> totals{"10.50", "20.00", "30.00",   "0.00",
                                            "0.00",  "0.00",  "4 567.89"};
        QCOMPARE(status.rates, rates);
        QCOMPARE(status.totals, totals);
    }

    void twoRepliesInOneWriteTakeTwoTicks() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"),
                             {QStringLiteral("--mode"), QStringLiteral("together")});
        // With the timer off, replies stay in the buffer. Together mode writes the status and
        // version replies in one write, in the order the requests came, so the test waits for two
        // frame ends. The first call then fills only the status, and the name stays "-" until the
        // second call.
        fiscalLink().setReplyTimerActive(false);
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kPosNet));
        QTRY_COMPARE_WITH_TIMEOUT(countOf(fiscalLink().bufferedBytes(), "\x1b\\"), 2, kWaitMs);
        fiscalLink().handleOneReply();
        QCOMPARE(fiscalLink().status().fiscalState, QStringLiteral("fiskalny"));
        QCOMPARE(fiscalLink().status().printerName, QStringLiteral("-"));
        fiscalLink().handleOneReply();
        QCOMPARE(fiscalLink().status().printerName, QStringLiteral("PosNet Thermal HD"));
    }

    void replySplitOverTwoWrites() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("innova.txt"),
                             {QStringLiteral("--mode"), QStringLiteral("split")});
        // Split mode holds back the final backslash of the status reply. A frame without its end
        // does not connect the link. The drawer command makes the simulator send that backslash
        // and then the version reply, again without its last byte. The second call completes the
        // status reply.
        fiscalLink().setReplyTimerActive(false);
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kInnovaProfit));
        // The status reply arrives up to the ESC of its end, the backslash held back.
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().bufferedBytes().endsWith("\x1b"), kWaitMs);
        fiscalLink().handleOneReply();
        QVERIFY(!fiscalLink().isConnected());
        SendFrame(DrawerOpen()); // makes the simulator send the rest
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().bufferedBytes().contains("\x1b\\"), kWaitMs);
        fiscalLink().handleOneReply();
        QVERIFY(fiscalLink().isConnected());
        QCOMPARE(fiscalLink().status().serialNumber, QStringLiteral("IN2024000123"));
    }

    void shortInnovaReplyIsAskedAgain() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("innova.txt"),
                             {QStringLiteral("--mode"), QStringLiteral("short")});
        // Short mode answers the first Innova status request with a short reply. Two recorded
        // status requests show that the link asked again, and the second, full reply supplies the
        // serial number.
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kInnovaProfit));
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().serialNumber,
                                  QStringLiteral("IN2024000123"), kWaitMs);
        QCOMPARE(rig_->recordedFrames().count(QStringLiteral("0#s\tFIXED")), 2);
    }

    void noiseDoesNotHideReplies_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("garbage before every reply")
            << QStringList{QStringLiteral("--mode"), QStringLiteral("garbage")};
        QTest::newRow("a megabyte of noise first")
            << QStringList{QStringLiteral("--noise"), QString::number(1 << 20)};
    }
    void noiseDoesNotHideReplies() {
        QFETCH(QStringList, arguments);
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"), arguments);
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kPosNet));
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().printerName,
                                  QStringLiteral("PosNet Thermal HD"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().fiscalState, QStringLiteral("fiskalny"),
                                  kWaitMs);
        QCOMPARE(fiscalLink().status().rates[0], QStringLiteral("23.00"));
    }

    void closeResetsEveryField() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("innova.txt"));
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kInnovaProfit));
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().status().serialNumber != QStringLiteral("-"),
                                 kWaitMs);
        CloseFiscalLink();
        const PrinterStatus& status = fiscalLink().status();
        QVERIFY(!fiscalLink().isPortOpen());
        QVERIFY(!status.connected);
        for (const QString& text :
             {status.printerName, status.firmwareVersion, status.fiscalState, status.serialNumber})
            QCOMPARE(text, QStringLiteral("-"));
        // Every one of the kLetters rates and totals must read "-" after close, not just the ones
        // the fixture filled.
        for (int i = 0; i < PrinterStatus::kLetters; ++i) {
            QCOMPARE(status.rates[i], QStringLiteral("-"));
            QCOMPARE(status.totals[i], QStringLiteral("-"));
        }
        QCOMPARE(VatLetterFor(QStringLiteral("ZW")), QStringLiteral("-"));
    }

    void receivedBlocksAreLogged() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kPosNet));
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().isConnected(), kWaitMs);
        QFile log(FiscalLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The log entry opens with two CRLFs and the marker line, followed by the received bytes.
        // PosNet replies start with ESC P "1#".
        QVERIFY(text.startsWith("\r\n\r\n--- ODCZYT BUFOR ---\r\n\x1bP1#"));
        QVERIFY(text.contains("\r\n--- KONIEC BUFOR ---\r\n\r\n"));
    }

    void portThatCannotBeOpened() {
        // Replies left over from an earlier port are dropped when it closes.
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
        // With the timer off, replies stay in the buffer unprocessed, and closing must empty it.
        // Afterwards, sending and handling replies on a port that failed to open change nothing.
        fiscalLink().setReplyTimerActive(false);
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kPosNet));
        QTRY_VERIFY_WITH_TIMEOUT(!fiscalLink().bufferedBytes().isEmpty(), kWaitMs);
        CloseFiscalLink();
        QVERIFY(fiscalLink().bufferedBytes().isEmpty());

        QVERIFY(!OpenFiscalLink(QStringLiteral("/nonexistent/ttyKW0"), kPosNet));
        QVERIFY(!fiscalLink().isPortOpen());
        QVERIFY(!fiscalLink().isConnected());
        SendFrame(VersionRequest()); // writes nothing, fails nothing
        QVERIFY(!fiscalLink().isPortOpen());
        QVERIFY(fiscalLink().bufferedBytes().isEmpty());
        fiscalLink().handleOneReply();
        QVERIFY(!fiscalLink().isConnected());
    }

    // "Podłącz" on a port that cannot be opened tells why, in the user's words first and
    // the system's own text after them.
    void openFailureIsExplained_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such port")
            << QStringLiteral("/nonexistent/ttyKW0") << QStringLiteral(": nie ma takiego portu");
        QTest::newRow("not a serial port")
            << QStringLiteral("regular") << QStringLiteral(": to urządzenie nie jest portem");
        QTest::newRow("used by another program")
            << QStringLiteral("held") << QStringLiteral(": port jest zajęty przez inny program");
        QTest::newRow("no port chosen") << QString() << QStringLiteral("Nie wybrano portu");
    }
    void openFailureIsExplained() {
        QFETCH(QString, port);
        QFETCH(QString, reason);
        QSerialPort holder;
        // The row values "regular" and "held" choose a setup. "regular" uses a plain file written
        // in the data folder. "held" uses end A of a rig that a second QSerialPort already holds
        // open.
        if (port == QLatin1String("regular")) {
            port = data_->file(QStringLiteral("zwykly_plik"));
            QFile file(port);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("nie port");
        } else if (port == QLatin1String("held")) {
            KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
            port = rig_->linkPort();
            holder.setPortName(port);
            QVERIFY(holder.open(QIODevice::ReadWrite));
        }
        QVERIFY(!OpenFiscalLink(port, kPosNet));
        const QString problem = fiscalLink().openProblem();
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        // With no port chosen, only the reason text is checked. Otherwise the message must name
        // the port and contain the system's details section.
        if (!port.isEmpty()) {
            QVERIFY(problem.startsWith(QStringLiteral("Nie można otworzyć portu ") + port));
            QVERIFY2(problem.contains(QStringLiteral("\n\nSzczegóły: ")), qPrintable(problem));
        }
        // Only the "held" row reaches this branch. Once the holder closes, opening succeeds and
        // openProblem is cleared.
        if (holder.isOpen()) { // once the other program lets go, the port opens
            holder.close();
            QVERIFY(OpenFiscalLink(port, kPosNet));
            QCOMPARE(fiscalLink().openProblem(), QString());
        }
    }

    // An adapter pulled out while the link is open: the port thread closes the port
    // instead of reading nothing again and again, the status says "not connected", and
    // the link comes back by itself when the port returns.
    void unpluggedPortIsClosedAndReopenedCalmly() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
        QVERIFY(OpenFiscalLink(rig_->linkPort(), kPosNet));
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().isConnected(), kWaitMs);
        QSignalSpy statusChanges(&fiscalLink(), &FiscalLink::statusChanged);

        rig_->unplug();
        // The test gives the link 300 ms to notice the lost port, then measures the "fiscal port"
        // thread over 2 s. Less than 100 ms of processor time means the thread is not busy reading
        // the vanished port. cpuBefore is -1 when no thread has that name.
        QTest::qWait(300);
        const qint64 cpuBefore = portThreadCpuMs();
        QVERIFY(cpuBefore >= 0);
        QTest::qWait(2000);
        const qint64 cpuUsed = portThreadCpuMs() - cpuBefore;
        QVERIFY2(cpuUsed < 100, qPrintable(QStringLiteral("the port thread used %1 ms of "
                                                          "processor time in 2 s")
                                               .arg(cpuUsed)));
        QVERIFY(!fiscalLink().isPortOpen());
        QVERIFY(!fiscalLink().isConnected());
        QCOMPARE(fiscalLink().status().printerName, QStringLiteral("-"));
        // At least one statusChanged signal must have been emitted while the port was gone.
        QVERIFY(!statusChanges.isEmpty());

        // The pair comes back under the same names. The link must reconnect and refill the name
        // without another OpenFiscalLink call.
        QVERIFY2(rig_->plugBackIn(), qPrintable(rig_->problem()));
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().isConnected(), kWaitMs);
        QVERIFY(fiscalLink().isPortOpen());
        QTRY_COMPARE_WITH_TIMEOUT(fiscalLink().status().printerName,
                                  QStringLiteral("PosNet Thermal HD"), kWaitMs);
    }

    void reloadOpensOnlyWhenSwitchedOn() {
        KW_START_PRINTER_RIG(rig_, QStringLiteral("posnet.txt"));
        FiscalSettings settings;
        settings.model = kPosNet;
        settings.port = rig_->linkPort();
        // While disabled, reloading fills `loaded` with the saved port but leaves the link closed.
        // After enabling, the same reload opens the port and connects.
        settings.enabled = false;
        QVERIFY(WriteFiscalSettings(app().settings(), settings));
        FiscalSettings loaded;
        ReloadFiscalLink(app().settings(), loaded);
        QVERIFY(!fiscalLink().isPortOpen());
        QCOMPARE(loaded.port, rig_->linkPort());
        settings.enabled = true;
        QVERIFY(WriteFiscalSettings(app().settings(), settings));
        ReloadFiscalLink(app().settings(), loaded);
        QVERIFY(fiscalLink().isPortOpen());
        QTRY_VERIFY_WITH_TIMEOUT(fiscalLink().isConnected(), kWaitMs);
    }

    void settingsDefaults() {
        // The values come from the fresh settings in this test's temporary data folder.
        const FiscalSettings settings = ReadFiscalSettings(app().settings());
        QCOMPARE(settings.port, DefaultFiscalPort());
        QCOMPARE(settings.model, QString());
        QVERIFY(!settings.enabled && !settings.usb && !settings.openDrawer &&
                !settings.receiptForEveryBill);
    }

private:
    std::unique_ptr<test::TempDataDir> data_;
    std::unique_ptr<PrinterRig> rig_;
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_GUILESS_MAIN(TstFiscalLink)
#include "tst_fiscal_link.moc"
