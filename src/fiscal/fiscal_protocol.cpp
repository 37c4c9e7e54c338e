/*
 * Builds the byte frames sent to the fiscal printers; nothing here talks to the port. Each builder
 * makes a body and FrameOf wraps it as kFrameStart, body, the two-character checksum of the body,
 * then kFrameEnd. Receipt start, line and end also write their frames to the fiscal log, with each
 * CR shown as "@". Model-dependent builders return an empty array for any model other than PosNet
 * or Innova Profit, and the caller reads that as nothing to send. VatLetterFor maps a rate text to
 * a printer letter by comparing numbers against seven printer rate slots.
 */
#include "fiscal/fiscal_protocol.h"

#include "core/values.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_log.h"
#include "fiscal/fiscal_settings.h"

namespace kw {
namespace {
// Separates fields inside receipt line and footer bodies.
constexpr char kCR = '\r';
// Applied after code-page conversion, so the cut counts printer bytes, not characters.
constexpr qsizetype kMaxNameBytes = 40;

// Qt's toLatin1 turns characters outside Latin-1 into "?".
QByteArray ascii(const QString& text) {
    return text.toLatin1();
}
QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

// The frame as the log shows it: every CR as "@".
void logFrame(QByteArray frame) {
    // The frame arrives as a copy, so the replace changes only the logged text, never the frame
    // the builder returns.
    WriteFiscalLog(frame.replace(kCR, '@'));
}

// Date parts "yy;m;d" without leading zeros.
QByteArray dateParts(const QDate& date) {
    // For month 3, day 5 the tail is "3;5"; the year keeps only its last two digits.
    return number(date.year() % 100) + ';' + number(date.month()) + ';' + number(date.day());
}

bool hasRate(const QString& printerRate) {
    const QString text = printerRate.trimmed();
    return !text.isEmpty() && text != QLatin1String("-");
}

// An empty code makes ReceiptEnd return an empty frame before anything is logged.
QByteArray receiptEndCode(const QString& model) {
    if (model == kPosNet)
        return QByteArrayLiteral("$e001\r");
    if (model == kInnovaProfit)
        return QByteArrayLiteral("$e666\r");
    return {};
}
} // namespace

QByteArray FrameChecksum(const QByteArray& body) {
    // Example: body "#v" gives 0xFF^0x23 = 0xDC, then 0xDC^0x76 = 0xAA, so "AA"; a sum such as
    // 0x0A is padded to "0A".
    unsigned char sum = 0xFF;
    for (const char byte : body)
        sum ^= static_cast<unsigned char>(byte);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray FrameOf(const QByteArray& body) {
    return kFrameStart + body + FrameChecksum(body) + kFrameEnd;
}

QByteArray PrinterText(const QString& text) {
    // SingleLine runs first, then any remaining control character becomes a blank, so the
    // conversion never sees them.
    QString line = SingleLine(text);
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return ToMazovia(ToWindows1250(line));
}

QByteArray ErrorModeCommand(int mode) {
    // Mode 1 gives the body "1#e".
    return FrameOf(number(mode) + "#e");
}

QByteArray StatusRequest(const QString& model) {
    const QString& chosen = model;
    if (chosen == kPosNet)
        return QByteArrayLiteral("\x1bP23#s\x1b\\");
    if (chosen == kInnovaProfit)
        return QByteArrayLiteral("\x1bP0#s\x1b\\");
    return {};
}

QByteArray VersionRequest() {
    return FrameOf("#v");
}

QByteArray ReceiptStart() {
    const QByteArray frame = FrameOf("0$h");
    WriteFiscalLog("-- PARAGON START ---");
    logFrame(frame);
    return frame;
}

QByteArray ReceiptLine(int lineNumber, const QString& name, const QString& vatLetter,
                       const QVariant& value, const QVariant& price, const QVariant& quantity) {
    // Field order is line number, "$l", name, CR, quantity, CR, then letter, price and value each
    // followed by "/". Quantity and money use dot decimals.
    const QByteArray body = number(lineNumber) + "$l" + PrinterText(name).left(kMaxNameBytes) +
                            kCR + ascii(QuantityDotText(quantity)) + kCR + ascii(vatLetter) + '/' +
                            ascii(MoneyDotText(price)) + '/' + ascii(MoneyDotText(value)) + '/';
    const QByteArray frame = FrameOf(body);
    logFrame(frame);
    return frame;
}

QByteArray ReceiptEnd(int mode, const QVariant& total, const QVariant& cash, const QString& model,
                      const FooterLines& footerLines) {
    const QByteArray code = receiptEndCode(model);
    if (code.isEmpty())
        return {};
    QByteArray footer;
    int count = 0;
    // Empty footer lines are neither written nor counted, so ["A", "", "B"] gives count 2 and
    // footer "A\rB\r".
    for (const QString& line : footerLines) {
        if (line.isEmpty())
            continue;
        footer += PrinterText(line) + kCR;
        ++count;
    }
    const QByteArray body = number(mode) + ";0;" + number(count) + ";0" + code + footer +
                            ascii(MoneyDotText(cash)) + '/' + ascii(MoneyDotText(total)) + '/';
    const QByteArray frame = FrameOf(body);
    logFrame(frame);
    WriteFiscalLog("-- PARAGON KONIEC ---");
    return frame;
}

QByteArray DrawerOpen() {
    return QByteArrayLiteral("\x1bP1$d\x1b\\");
}

QByteArray DailyReport(const QString& model) {
    const QString& chosen = model;
    // Both supported models take the same report frame; the check only stops unknown models.
    if (chosen != kPosNet && chosen != kInnovaProfit)
        return {};
    return FrameOf("0#r");
}

QByteArray PeriodReport(const QDate& from, const QDate& to) {
    return FrameOf(dateParts(from) + ';' + dateParts(to) + ";1#o");
}

QByteArray SetClock(const QDateTime& when) {
    const QTime time = when.time();
    // Hour, minute and second follow the date parts without leading zeros.
    return FrameOf(dateParts(when.date()) + ';' + number(time.hour()) + ';' +
                   number(time.minute()) + ';' + number(time.second()) + "$c");
}

QString VatLetterFor(const QString& rate, const std::array<QString, 7>& printerRates) {
    QString text = rate;
    // Removing "%" lets "23%" parse as 23, and numeric comparison makes "23" equal "23.00". "ZW"
    // and "NP" both become 100.
    text.remove(QLatin1Char('%'));
    if (text == QLatin1String("ZW") || text == QLatin1String("NP"))
        text = QStringLiteral("100");
    const double wanted = ParseMoney(text);
    QString letter = QStringLiteral("-");
    // The loop never breaks, so a later matching slot overwrites an earlier one. Slot i gives the
    // letter 'A' + i, up to 'G' for slot 6.
    for (int i = 0; i < int(printerRates.size()); ++i) {
        // "-" (no printer connected) is no rate at all, not a rate of 0.
        if (hasRate(printerRates[i]) && ParseMoney(printerRates[i]) == wanted)
            letter = QChar(u'A' + i);
    }
    return letter;
}

QString VatLetterFor(const QString& rate) {
    // While no printer is connected the status rates are "-", which hasRate rejects, so the answer
    // is "-".
    return VatLetterFor(rate, fiscalLink().status().rates);
}

} // namespace kw
