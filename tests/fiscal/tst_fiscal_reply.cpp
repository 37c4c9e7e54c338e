/*
 * Checks how raw bytes from the printer are cut into replies, and how each reply updates a
 * PrinterStatus. ReplyBuffer takes chunks through append and hands out complete replies through
 * takeReply, keeping in bytes only what may still become a frame. ApplyReply then reads one
 * reply's text and reports whether it was applied, ignored, or means the status must be asked for
 * again. The helpers build reply texts in the shape each printer model sends.
 */
#include "fiscal/fiscal_reply.h"

#include <QTest>

using namespace kw;

namespace {
// A reply frame as a printer sends it: ESC, the text (starting with the "P" of the
// frame start), checksum characters that are not checked, ESC "\".
QByteArray replyFrame(const QByteArray& text) {
    // The buffer hands back text and checksum without the escape bytes, as in "P1#Ra/b/5A".
    return "\x1b" + text + "5A\x1b\\";
}

// Takes every complete reply now held, each followed by "|", so one comparison shows both the
// order of the replies and where they split.
QByteArray takeAll(ReplyBuffer& buffer) {
    QByteArray replies;
    while (const auto reply = buffer.takeReply())
        replies += *reply + '|';
    return replies;
}

// PosNet status text with `rateCount` rates: 9 leading pieces, the rates, the exempt
// rate, the totals, one more piece and the serial number.
QByteArray posNetStatus(int rateCount) {
    // Rates count up from 20, and totals are 1000.5, 2000.5 and so on, which lets the tests check
    // two-place and thousands formatting.
    QByteArrayList rates, totals;
    for (int i = 0; i < rateCount; ++i) {
        rates << QByteArray::number(20 + i);
        totals << QByteArray::number(1000 * (i + 1) + 0.5);
    }
    return "P1#X0;1;0;0;0;0;0;0;0/" + rates.join('/') + "/100/" + totals.join('/') + "/0/SN77";
}

QByteArray innovaStatus() {
    // Innova sends its status in CRLF-separated lines, with fewer decimals than the parsed status
    // shows.
    return "P2#X0;0;0;0;0;0;0;0;0\r\n23/8/5/0/101/101/100/0\r\n1.5/2/3/0/0/0/4567.89/0/IN12";
}
} // namespace

class TstFiscalReply : public QObject {
    Q_OBJECT
private slots:
    void buffer_data() {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QByteArray>("left");
        const QByteArray a = replyFrame("P1#Ra/b/");
        const QByteArray b = replyFrame("P1#Xc");
        // Each row feeds its chunks one at a time, then compares the replies taken and the bytes
        // still held. A frame cut anywhere, even between ESC and "\" or between ESC and "P", is
        // held until it completes. Bytes that cannot start a frame are dropped, and a new frame
        // start drops an older unfinished frame. DC1 bytes are removed wherever they appear.
        QTest::newRow("one reply")
            << QByteArrayList{a} << QByteArray("P1#Ra/b/5A|") << QByteArray();
        QTest::newRow("two replies in one chunk")
            << QByteArrayList{a + b} << QByteArray("P1#Ra/b/5A|P1#Xc5A|") << QByteArray();
        QTest::newRow("split inside the end")
            << QByteArrayList{a.chopped(1)} << QByteArray() << a.chopped(1);
        QTest::newRow("split inside the end, completed")
            << QByteArrayList{a.chopped(1), "\\"} << QByteArray("P1#Ra/b/5A|") << QByteArray();
        QTest::newRow("next reply split inside its start")
            << QByteArrayList{a + "\x1b", b.mid(1)} << QByteArray("P1#Ra/b/5A|P1#Xc5A|")
            << QByteArray();
        QTest::newRow("lone ESC left after a reply")
            << QByteArrayList{a + "\x1b"} << QByteArray("P1#Ra/b/5A|") << QByteArray("\x1b");
        QTest::newRow("noise after a reply is dropped")
            << QByteArrayList{a + "noise"} << QByteArray("P1#Ra/b/5A|") << QByteArray();
        QTest::newRow("an unfinished frame does not swallow the next")
            << QByteArrayList{"\x1bP1#Xcut", a} << QByteArray("P1#Ra/b/5A|") << QByteArray();
        QTest::newRow("stray end before a reply")
            << QByteArrayList{"x\x1b\\y" + a} << QByteArray("P1#Ra/b/5A|") << QByteArray();
        QTest::newRow("DC1 removed") << QByteArrayList{"\x11\x1bP1#\x11Rn/v/5A\x1b\x11\\"}
                                     << QByteArray("P1#Rn/v/5A|") << QByteArray();
        QTest::newRow("a frame still coming is kept")
            << QByteArrayList{a + "\x1bP1#X"} << QByteArray("P1#Ra/b/5A|")
            << QByteArray("\x1bP1#X");
    }
    void buffer() {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArray, replies);
        QFETCH(QByteArray, left);
        ReplyBuffer buffer;
        QByteArray taken;
        for (const QByteArray& chunk : chunks) {
            buffer.append(chunk);
            taken += takeAll(buffer);
        }
        QCOMPARE(taken, replies);
        QCOMPARE(buffer.bytes(), left);
    }

    // After each 2024-byte chunk, the held bytes must stay within kCapacity. A reply sent after
    // the noise, which ends with an unfinished frame start, must still come out whole.
    void megabyteOfNoiseStaysBoundedAndHidesNothing() {
        ReplyBuffer buffer;
        QByteArray noise(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 253 + 1); // never ESC
        noise[noise.size() - 100] = '\x1b';
        noise[noise.size() - 99] = 'P'; // an unfinished frame start in the noise
        for (qsizetype at = 0; at < noise.size(); at += 2024) {
            buffer.append(noise.mid(at, 2024));
            QVERIFY(buffer.bytes().size() <= ReplyBuffer::kCapacity);
        }
        buffer.append(replyFrame("P1#Rname/1.0/"));
        QCOMPARE(takeAll(buffer), QByteArray("P1#Rname/1.0/5A|"));
    }

    void versionReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        // The "R" reply splits at "/", CR and LF, skipping empty pieces. The first piece is the
        // name, the second the version, and anything after is ignored. A checksum that is not
        // split off stays in the version, and with no second piece the version is "-".
        QTest::newRow("ending with a slash") << QByteArray("P1#RThermal/2.01/5A") << "Thermal"
                                             << "2.01";
        QTest::newRow("checksum runs into the version")
            << QByteArray("P1#RThermal/2.015A") << "Thermal"
            << "2.015A";
        QTest::newRow("line breaks split too")
            << QByteArray("P1#R\r\nThermal HD\r\n//2.01\n5A") << "Thermal HD"
            << "2.01";
        QTest::newRow("name only") << QByteArray("P1#RSolo") << "Solo"
                                   << "-";
    }
    void versionReply() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, name);
        QFETCH(QString, version);
        PrinterStatus status;
        // A version reply marks the printer connected but leaves the fiscal state at its default
        // "-".
        QCOMPARE(ApplyReply(reply, status), ReplyOutcome::Applied);
        QVERIFY(status.connected);
        QCOMPARE(status.printerName, name);
        QCOMPARE(status.firmwareVersion, version);
        QCOMPARE(status.fiscalState, QStringLiteral("-"));
    }

    void posNetStatusWithSixRates() {
        PrinterStatus status;
        // The second field of the first piece, "1" here, makes the state "fiskalny". Rates get two
        // places, but the PosNet exempt rate at G stays "100". Totals get two places and
        // space-grouped thousands, so 1000.5 shows as "1 000.50". The checksum stays on the last
        // piece, giving serial "SN775A".
        QCOMPARE(ApplyReply(posNetStatus(6) + "5A", status), ReplyOutcome::Applied);
        QVERIFY(status.connected);
        QCOMPARE(status.fiscalState, QStringLiteral("fiskalny"));
        const std::array<QString, 7> rates{"20.00", "21.00", "22.00", "23.00",
                                           "24.00", "25.00", "100"};
        const std::array<QString, 7> totals{"1 000.50", "2 000.50", "3 000.50", "4 000.50",
                                            "5 000.50", "6 000.50", "0.00"};
        QCOMPARE(status.rates, rates);
        QCOMPARE(status.totals, totals);
        QCOMPARE(status.serialNumber, QStringLiteral("SN775A"));
    }

    void posNetStatusWithThreeRates() {
        PrinterStatus status;
        ApplyReply(posNetStatus(3) + "5A", status);
        // Letters the printer does not have show the unfilled value "101".
        const std::array<QString, 7> rates{"20.00", "21.00", "22.00", "101", "101", "101", "100"};
        QCOMPARE(status.rates, rates);
        // Total D is left empty when the printer has no rate D; total G is piece 2 x 6.
        const std::array<QString, 7> totals{"1 000.50", "2 000.50", "3 000.50", "",
                                            "0.00",     "0.00",     "100.00"};
        QCOMPARE(status.totals, totals);
    }

    void posNetStatusNotFiscal() {
        PrinterStatus status;
        // Even a reply cut short after two fields sets the state, and G still shows "100".
        ApplyReply("P1#X0;0;", status);
        QCOMPARE(status.fiscalState, QStringLiteral("niefiskalny"));
        QCOMPARE(status.rates[6], QStringLiteral("100"));
    }

    void innovaStatus_() {
        PrinterStatus status;
        // Unlike PosNet, Innova's unfilled and exempt rates also get two places ("101.00",
        // "100.00"), and total G comes from the seventh total.
        QCOMPARE(ApplyReply(innovaStatus() + "5A", status), ReplyOutcome::Applied);
        QCOMPARE(status.fiscalState, QStringLiteral("niefiskalny"));
        const std::array<QString, 7> rates{"23.00",  "8.00",   "5.00",  "0.00",
                                           "101.00", "101.00", "100.00"};
        const std::array<QString, 7> totals{"1.50", "2.00", "3.00",    "0.00",
                                            "0.00", "0.00", "4 567.89"};
        QCOMPARE(status.rates, rates);
        QCOMPARE(status.totals, totals);
        QCOMPARE(status.serialNumber, QStringLiteral("IN12"));
    }

    void shortInnovaStatusAsksAgain() {
        PrinterStatus status;
        // A status too short to read asks for the status again. The printer counts as connected,
        // the rates become "101" instead of the default "-", and the serial keeps its default.
        QCOMPARE(ApplyReply("P2#X0;1/23.00/5A", status), ReplyOutcome::AskStatusAgain);
        QVERIFY(status.connected);
        QCOMPARE(status.rates[0], QStringLiteral("101"));
        QCOMPARE(status.serialNumber, QStringLiteral("-"));
    }

    void otherRepliesChangeNothing_data() {
        QTest::addColumn<QByteArray>("reply");
        // An error reply, an unknown reply and a bare "P" are all ignored, leaving the default
        // status: not connected, with rates "-".
        QTest::newRow("error reply") << QByteArray("P1#E5A");
        QTest::newRow("unknown") << QByteArray("Pxyz");
        QTest::newRow("empty") << QByteArray("P");
    }
    void otherRepliesChangeNothing() {
        QFETCH(QByteArray, reply);
        PrinterStatus status;
        QCOMPARE(ApplyReply(reply, status), ReplyOutcome::Ignored);
        QVERIFY(!status.connected);
        QCOMPARE(status.rates[0], QStringLiteral("-"));
    }
};

QTEST_GUILESS_MAIN(TstFiscalReply)
#include "tst_fiscal_reply.moc"
