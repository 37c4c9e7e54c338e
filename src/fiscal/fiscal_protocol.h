#pragma once

#include "fiscal/code_page.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>

// Command frames of the two supported fiscal printers ("PosNet" and "Innova Profit").
// A frame is ESC "P" + body + checksum + ESC "\". The builders send nothing; the
// receipt builders also append what they built to the fiscal log. An empty result means
// there is nothing to send. Where a model or footer lines are not passed, the current
// fiscal settings give them.
namespace kw {

using FooterLines = std::array<QString, 3>;

inline const QByteArray kFrameStart = QByteArrayLiteral("\x1bP");
inline const QByteArray kFrameEnd = QByteArrayLiteral("\x1b\\");

// 0xFF XORed with every body byte, as two upper-case hex digits.
QByteArray FrameChecksum(const QByteArray& body);
QByteArray FrameOf(const QByteArray& body);

// An item name or footer line as the printer takes it: one line, Windows-1250 with the
// Polish letters in Mazovia; control characters become blanks.
QByteArray PrinterText(const QString& text);

QByteArray ErrorModeCommand(int mode);
QByteArray StatusRequest(const QString& model);
QByteArray VersionRequest();
QByteArray ReceiptStart();
QByteArray ReceiptLine(int lineNumber, const QString& name, const QString& vatLetter,
                       const QVariant& value, const QVariant& price, const QVariant& quantity);
// mode 1 ends the receipt normally, 0 abandons it.
QByteArray ReceiptEnd(int mode, const QVariant& total, const QVariant& cash, const QString& model,
                      const FooterLines& footerLines);
QByteArray DrawerOpen();
QByteArray DailyReport(const QString& model);
QByteArray PeriodReport(const QDate& from, const QDate& to);
QByteArray SetClock(const QDateTime& when);

// The printer's VAT letter ("A" to "G") for a rate text such as "23%", "ZW" or "NP";
// "-" when no printer rate matches. Of letters with the same rate the last one wins.
QString VatLetterFor(const QString& rate, const std::array<QString, 7>& printerRates);
// The same against the rates of the connected printer.
QString VatLetterFor(const QString& rate);

} // namespace kw
