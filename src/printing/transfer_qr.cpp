/*
 * Builds the text of the bank transfer payment code from stored document fields, and tells whether
 * a payment method's name means a transfer. TransferQrText first reduces the account to digits and
 * the amount to grosze, and returns empty when either rules the code out. Only then does it put
 * together the nine "|"-separated fields. A caller can therefore test the result for emptiness to
 * decide whether to draw a code at all.
 */
#include "printing/transfer_qr.h"

#include "core/values.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace kw {

namespace {

constexpr int kNipDigits = 10;
constexpr int kAccountDigits = 26;
constexpr int kAmountDigits = 6;
constexpr int kNameWidth = 20;
constexpr int kTitleWidth = 32;

QString digitsOnly(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// The account as 26 digits, or empty when it is not a Polish account number (NRB,
// or the same with the country code "PL" in front, blanks and dashes allowed).
QString accountDigits(const QString& account) {
    static const QRegularExpression shape(QStringLiteral("^(PL)?[0-9]{26}$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString compact = account;
    compact.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    // Blanks and dashes go first, so "PL" followed by 26 digits in groups becomes 28 characters
    // that match the shape, and right(26) drops the two letters. 25 digits, or any letter other
    // than a leading "PL", gives empty.
    return shape.match(compact).hasMatch() ? compact.right(kAccountDigits) : QString();
}

// One line, no field separator, at most `width` characters.
QString fieldText(const QString& text, int width) {
    QString line = SingleLine(text);
    line.replace(QLatin1Char('|'), QLatin1Char(' '));
    return CutToWidth(line.simplified(), width).trimmed();
}

} // namespace

QString TransferQrText(const TransferQrFields& fields) {
    const QString account = accountDigits(fields.account);
    // llround turns 123.45 zł into 12345 grosze, even when the double holds 123.4499999. An amount
    // of 0.004 rounds to 0 and is refused below.
    const qint64 grosze = std::llround(fields.amountDue * 100.0);
    if (account.isEmpty() || grosze <= 0 || grosze > kMaxTransferQrGrosze)
        return {};
    const QString nipDigits = digitsOnly(fields.recipientNip);
    const QStringList parts{nipDigits.size() == kNipDigits ? nipDigits : QString(),
                            QStringLiteral("PL"),
                            account,
                            QString::number(grosze).rightJustified(kAmountDigits, QLatin1Char('0')),
                            fieldText(fields.recipientName, kNameWidth),
                            fieldText(fields.title, kTitleWidth),
                            QString(),
                            QString(),
                            QString()};
    return parts.join(QLatin1Char('|'));
}

bool IsTransferPaymentMethod(const QString& paymentMethodName) {
    // The match is a case-insensitive substring, so "Przelew 14 dni" and "przelew" both count.
    return paymentMethodName.contains(QStringLiteral("przelew"), Qt::CaseInsensitive);
}

} // namespace kw
