/*
 * Checks the byte frames that the fiscal protocol functions build for the printer, and the log
 * those functions write. Most tests either compare a frame with FrameOf applied to an expected
 * body, or strip a frame back to its body with bodyOf, so the checksum and the escape bytes around
 * it are pinned down once in checksumOfBody. Each test gets its own TempDataDir from init, dropped
 * again in cleanup. The log tests call the frame builders and then read the file at FiscalLogPath.
 */
#include "fiscal/fiscal_log.h"
#include "fiscal/fiscal_protocol.h"
#include "fiscal/fiscal_settings.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace kw;

namespace {
// Separates the fields of receipt line and receipt end bodies, and ends each footer line.
const QByteArray CR = QByteArrayLiteral("\r");

QByteArray bodyOf(const QByteArray& frame) {
    // Only frames built with a checksum give back their body here; for "\x1bP0#r9E\x1b\\" this
    // yields "0#r".
    return frame.mid(2, frame.size() - 6); // without ESC "P", checksum and ESC "\"
}

// A missing log reads as an empty array rather than failing the test.
QByteArray readLog() {
    QFile file(FiscalLogPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the seven printer rates for letters A to G. The given texts fill the letters from A
// onwards, and every letter not given stays "101", the value these tests treat as an unfilled
// letter.
std::array<QString, 7> rates(std::initializer_list<const char*> texts) {
    std::array<QString, 7> result;
    result.fill(QStringLiteral("101"));
    int i = 0;
    for (const char* text : texts)
        result[i++] = QString::fromLatin1(text);
    return result;
}
} // namespace

class TstFiscalProtocol : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after every test function, so each test starts with a
    // new TempDataDir; the tests that expect no log file rely on this.
    void init() { data_ = std::make_unique<test::TempDataDir>(); }
    void cleanup() { data_.reset(); }

    void checksumOfBody_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("checksum");
        // Each expected checksum is two hex characters: the empty body still gets one, and the
        // left-padded row expects a leading zero.
        QTest::newRow("daily report") << QByteArray("0#r") << QByteArray("9E");
        QTest::newRow("version request") << QByteArray("#v") << QByteArray("AA");
        QTest::newRow("empty body") << QByteArray() << QByteArray("FF");
        QTest::newRow("left-padded") << QByteArray("\xF0", 1) << QByteArray("0F");
    }
    void checksumOfBody() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, checksum);
        QCOMPARE(FrameChecksum(body), checksum);
        // Every other test relies on this shape through bodyOf: ESC "P", body, checksum, ESC "\".
        QCOMPARE(FrameOf(body), "\x1bP" + body + checksum + "\x1b\\");
    }

    void fixedAndSimpleFrames_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        // The PosNet status and drawer frames carry no checksum, while the version and report
        // frames do. An unknown model gives an empty frame.
        QTest::newRow("error mode") << ErrorModeCommand(1) << FrameOf("1#e");
        QTest::newRow("version") << VersionRequest() << QByteArray("\x1bP#vAA\x1b\\");
        QTest::newRow("PosNet status") << StatusRequest(kPosNet) << QByteArray("\x1bP23#s\x1b\\");
        QTest::newRow("Innova status")
            << StatusRequest(kInnovaProfit) << QByteArray("\x1bP0#s\x1b\\");
        QTest::newRow("unknown model status")
            << StatusRequest(QStringLiteral("Elzab")) << QByteArray();
        QTest::newRow("drawer") << DrawerOpen() << QByteArray("\x1bP1$d\x1b\\");
        QTest::newRow("daily report")
            << DailyReport(kInnovaProfit) << QByteArray("\x1bP0#r9E\x1b\\");
        QTest::newRow("daily report, unknown model")
            << DailyReport(QStringLiteral("x")) << QByteArray();
        // Dates go out as year within the century, month and day, all without zero padding, so
        // 2012-01-05 becomes "12;1;5". The two dates are followed by ";1#o".
        QTest::newRow("period report")
            << PeriodReport(QDate(2012, 1, 5), QDate(2012, 3, 31)) << FrameOf("12;1;5;12;3;31;1#o");
        // The clock frame uses the same short date fields plus the 24-hour time, so 2009-12-31
        // 23:59:00 becomes "9;12;31;23;59;0".
        QTest::newRow("clock") << SetClock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)))
                               << FrameOf("24;3;5;7;8;9$c");
        QTest::newRow("clock after noon")
            << SetClock(QDateTime(QDate(2009, 12, 31), QTime(23, 59, 0)))
            << FrameOf("9;12;31;23;59;0$c");
    }
    void fixedAndSimpleFrames() {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame, expected);
    }

    // Despite its name, this also checks DailyReport. PosNet gets the same checksummed "0#r" frame
    // as Innova, and an empty model gives no frame from either builder.
    void statusRequestFollowsTheModel() {
        QCOMPARE(DailyReport(kPosNet), FrameOf("0#r"));
        QCOMPARE(StatusRequest(QString()), QByteArray());
        QCOMPARE(DailyReport(QString()), QByteArray());
    }

    void receiptLineBody() {
        // The body is the line number, "$l", the name, CR, the quantity, CR, then the VAT letter,
        // price and total, each followed by "/". The price text "12,50" is sent as "12.50", the
        // total 25.0 as "25.00", and the name goes out in Mazovia bytes.
        const QByteArray frame = ReceiptLine(1, QStringLiteral("Ćwiczenie"), QStringLiteral("G"),
                                             25.0, QStringLiteral("12,50"), 2);
        QCOMPARE(bodyOf(frame), "1$l\x95wiczenie" + CR + "2" + CR + "G/12.50/25.00/");
        QCOMPARE(frame, FrameOf(bodyOf(frame)));
    }

    void receiptLineQuantity_data() {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QByteArray>("text");
        // A quantity may come as a double, a text with a decimal comma, or an int. It keeps its
        // own digits (1.125 keeps three places, 3 gets none), while price and total here get two
        // places.
        QTest::newRow("1,5") << QVariant(1.5) << QByteArray("1.5");
        QTest::newRow("1,125") << QVariant(QStringLiteral("1,125")) << QByteArray("1.125");
        QTest::newRow("3") << QVariant(3) << QByteArray("3");
    }
    void receiptLineQuantity() {
        QFETCH(QVariant, quantity);
        QFETCH(QByteArray, text);
        const QByteArray body =
            bodyOf(ReceiptLine(2, QStringLiteral("Kawa"), QStringLiteral("A"), 1, 1, quantity));
        QCOMPARE(body, "2$lKawa" + CR + text + CR + "A/1.00/1.00/");
    }

    void receiptLineName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        // The rows cover how the name is cleaned before sending. It is trimmed, and the CRLF pair
        // becomes one space. It is cut to 40 bytes after encoding, so each Polish letter counts as
        // one byte. Letters outside Windows-1250 lose their accent, other characters become one
        // "?" each (even outside the BMP), and each control character becomes one space.
        QTest::newRow("Polish capitals") << QStringLiteral("ĄŁ") << QByteArray("\x8F\x9C");
        QTest::newRow("two lines")
            << QStringLiteral(" Kawa\r\nmielona ") << QByteArray("Kawa mielona");
        QTest::newRow("cut to 40 bytes") << QString(45, QLatin1Char('x')) << QByteArray(40, 'x');
        QTest::newRow("cut counts Polish letters once")
            << (QString(39, QLatin1Char('x')) + QStringLiteral("żż"))
            << (QByteArray(39, 'x') + "\xA7");
        QTest::newRow("accented letter outside Windows-1250")
            << QStringLiteral("Piña") << QByteArray("Pina");
        QTest::newRow("symbol outside Windows-1250") << QStringLiteral("a☃b") << QByteArray("a?b");
        QTest::newRow("character outside the BMP") << QStringLiteral("a😀b") << QByteArray("a?b");
        QTest::newRow("control characters") << QStringLiteral("a\x1b\tb") << QByteArray("a  b");
    }
    void receiptLineName() {
        QFETCH(QString, name);
        QFETCH(QByteArray, sent);
        const QByteArray body = bodyOf(ReceiptLine(1, name, QStringLiteral("G"), 1, 1, 1));
        // The name starts after the 3 bytes "1$l" and ends at the first CR.
        QCOMPARE(body.mid(3, body.indexOf('\r') - 3), sent);
    }

    void mazoviaLetters() {
        // ToWindows1250 gives one byte per Polish letter, and ToMazovia then maps byte for byte,
        // so both arrays are 18 bytes long.
        const QByteArray windows1250 = ToWindows1250(QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż"));
        QCOMPARE(windows1250, QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"
                                         "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"));
        // Each byte is translated once: Ń becomes 0xA5, which is not translated again.
        QCOMPARE(ToMazovia(windows1250), QByteArray("\x8F\x95\x90\x9C\xA5\xA3\x98\xA0\xA1"
                                                    "\x86\x8D\x91\x92\xA4\xA2\x9E\xA6\xA7"));
        // Bytes with no Mazovia mapping, ASCII and 0x80 here, pass through unchanged.
        QCOMPARE(ToMazovia("abc \x80"), QByteArray("abc \x80"));
    }

    void receiptEndBody_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("footer");
        QTest::addColumn<QByteArray>("body");
        // The body is mode, 0, the count of non-empty footer lines, 0, "$e", a code that differs
        // by model, CR, each non-empty footer line with its CR, then cash and total with two
        // places. With footer {"", "Dziękujemy", ""} the count is 1 and only that line is sent.
        QTest::newRow("PosNet abandoned, no footer")
            << kPosNet << 0 << QStringList{"", "", ""} << QByteArray("0;0;0;0$e001\r0.00/25.00/");
        QTest::newRow("PosNet, all three footer lines")
            << kPosNet << 1 << QStringList{"Ala", "Ósma", "Koniec"}
            << QByteArray("1;0;3;0$e001\rAla\r\xA3sma\rKoniec\r30.00/25.00/");
        QTest::newRow("Innova, only footer line 2")
            << kInnovaProfit << 1 << QStringList{"", "Dziękujemy", ""}
            << QByteArray("1;0;1;0$e666\rDzi\x91kujemy\r30.00/25.00/");
    }
    void receiptEndBody() {
        QFETCH(QString, model);
        QFETCH(int, mode);
        QFETCH(QStringList, footer);
        QFETCH(QByteArray, body);
        // Mode 0 is paired with cash 0, giving "0.00" as the first amount; the other rows pay 30
        // against a total of 25.
        const QVariant cash = mode == 0 ? QVariant(0) : QVariant(30);
        const QByteArray frame =
            ReceiptEnd(mode, 25, cash, model, {footer.at(0), footer.at(1), footer.at(2)});
        QCOMPARE(bodyOf(frame), body);
    }

    void receiptEndForAnotherModelIsNothing() {
        // An unknown model gives no frame and writes no log entry, so no log file appears.
        QCOMPARE(ReceiptEnd(1, 10, 10, QStringLiteral("Elzab"), {}), QByteArray());
        QVERIFY(!QFile::exists(FiscalLogPath()));
    }

    void receiptEndTakesTheFooterLines() {
        // Empty footer lines before a set one are skipped rather than sent blank, so the count is
        // 1.
        QCOMPARE(bodyOf(ReceiptEnd(1, 5, 5, kInnovaProfit,
                                   {QString(), QString(), QStringLiteral("Do zobaczenia")})),
                 QByteArray("1;0;1;0$e666\rDo zobaczenia\r5.00/5.00/"));
    }

    void vatLetter_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("printerRates");
        QTest::addColumn<QString>("letter");
        const auto list = [](std::array<QString, 7> r) { return QStringList(r.begin(), r.end()); };
        // When a rate sits at more than one letter, the later letter wins: 23.00 is at A and C,
        // and "23%" gives C. Both "ZW" and "NP" match a printer rate of "100", and "ZW" does not
        // match the unfilled "101". A decimal comma in the rate is compared as a point. "-" means
        // no letter.
        QTest::newRow("same rate twice: the later letter")
            << "23%" << list(rates({"23.00", "8.00", "23.00"})) << "C";
        QTest::newRow("exempt on PosNet")
            << "ZW" << list(rates({"23.00", "8.00", "5.00", "0.00", "101", "101", "100"})) << "G";
        QTest::newRow("not subject") << "NP" << list(rates({"100", "8.00"})) << "A";
        QTest::newRow("no match") << "8" << list(rates({"23.00"})) << "-";
        QTest::newRow("unfilled letters are 101, not exempt") << "ZW" << list(rates({})) << "-";
        QTest::newRow("rate with thousands separator")
            << "1 234,00" << list(rates({"1 234.00"})) << "A";
        // A printer that reports "-" for every letter gives no letter for any rate, not even
        // exempt or zero.
        std::array<QString, 7> closed;
        closed.fill(QStringLiteral("-"));
        QTest::newRow("no printer, exempt") << "ZW" << list(closed) << "-";
        QTest::newRow("no printer, zero rate") << "0%" << list(closed) << "-";
    }
    void vatLetter() {
        QFETCH(QString, rate);
        QFETCH(QStringList, printerRates);
        QFETCH(QString, letter);
        std::array<QString, 7> printer;
        std::copy(printerRates.begin(), printerRates.end(), printer.begin());
        QCOMPARE(VatLetterFor(rate, printer), letter);
    }

    void logStartsWithAnEmptyLineAndAppends() {
        // A new log starts with an empty line. Each entry ends in CRLF, and a lone LF inside an
        // entry is written as CRLF.
        WriteFiscalLog("first");
        WriteFiscalLog("two\r\nlines");
        WriteFiscalLog("lone\nbreak");
        QCOMPARE(readLog(), QByteArray("\r\nfirst\r\ntwo\r\nlines\r\nlone\r\nbreak\r\n"));
    }

    // A stream of noise never makes the log pass its cap; the older parts are kept in a
    // few numbered files, the oldest dropped.
    void logStaysBelowItsCap() {
        // 300 writes of just over 64 KiB each push about 19 MiB through the log.
        const QByteArray noise(64 * 1024, 'x');
        for (int i = 0; i < 300; ++i)
            WriteFiscalLog(noise + QByteArray::number(i));
        // A single entry three times the cap, made only of CRs, must still leave the current log
        // within the cap.
        WriteFiscalLog(QByteArray(3 * kFiscalLogMaxBytes, '\r'));
        WriteFiscalLog("ostatni");
        const QString log = FiscalLogPath();
        QVERIFY(QFileInfo(log).size() <= kFiscalLogMaxBytes);
        // Each numbered file from .1 to .kFiscalLogKeptFiles must exist and be within the cap, and
        // the next number must not exist.
        for (int i = 1; i <= kFiscalLogKeptFiles; ++i) {
            const QString kept = log + QLatin1Char('.') + QString::number(i);
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
            QVERIFY(QFileInfo(kept).size() <= kFiscalLogMaxBytes);
        }
        QVERIFY(!QFile::exists(log + QLatin1Char('.') + QString::number(kFiscalLogKeptFiles + 1)));
        // The last entry written stays in the current log.
        QVERIFY(readLog().endsWith("ostatni\r\n"));
    }

    void logKeepsAnUnfinishedLastLineWhole() {
        // Writes a log with no line end, to check that the next entry starts on its own line
        // instead of joining "old".
        QFile file(FiscalLogPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        WriteFiscalLog("new");
        QCOMPARE(readLog(), QByteArray("old\r\nnew\r\n"));
    }

    void receiptFramesAreLogged() {
        const QByteArray start = ReceiptStart();
        const QByteArray line =
            ReceiptLine(1, QStringLiteral("Kawa"), QStringLiteral("G"), 2, 2, 1);
        const QByteArray end = ReceiptEnd(1, 2, 2, kPosNet, {});
        // ReceiptStart writes a start marker line followed by its frame. Each later receipt frame
        // gets its own line, with CR shown as "@", and ReceiptEnd closes with an end marker. The
        // text begins with the new log's empty line.
        QCOMPARE(readLog(), "\r\n-- PARAGON START ---\r\n" + start + "\r\n" +
                                QByteArray(line).replace('\r', '@') + "\r\n" +
                                QByteArray(end).replace('\r', '@') +
                                "\r\n-- PARAGON KONIEC ---\r\n");
    }

    void otherFramesAreNotLogged() {
        // Only receipt frames are logged; none of these builders may create the log file.
        ErrorModeCommand(1);
        StatusRequest(kPosNet);
        VersionRequest();
        DrawerOpen();
        DailyReport(kPosNet);
        PeriodReport(QDate(2020, 1, 1), QDate(2020, 1, 31));
        SetClock(QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3)));
        QVERIFY(!QFile::exists(FiscalLogPath()));
    }

private:
    // Owns the temporary data directory for the running test; cleanup resets it before the next
    // test.
    std::unique_ptr<test::TempDataDir> data_;
};

QTEST_GUILESS_MAIN(TstFiscalProtocol)
#include "tst_fiscal_protocol.moc"
