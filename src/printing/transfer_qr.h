#pragma once

#include <QString>

// The text of the Polish banks' transfer code (the payment QR code a banking app scans
// to fill a domestic transfer): nine fields separated by "|":
//   recipient's NIP | "PL" | 26-digit account | amount in grosze, 6 digits |
//   recipient's name (at most 20 characters) | title (at most 32 characters) |
//   three empty reserved fields.
// The text is encoded as UTF-8 bytes, so Polish letters reach the app unchanged.
namespace kw {

struct TransferQrFields {
    QString recipientNip;  // as stored: blanks, dashes and a country prefix are dropped
    QString account;       // as stored: blanks, dashes and "PL" are dropped
    double amountDue = 0;  // in złoty, already rounded to grosze
    QString recipientName; // may hold line breaks
    QString title;         // the document's number
};

// The largest amount six digits of grosze hold: 9 999,99 zł.
inline constexpr qint64 kMaxTransferQrGrosze = 999999;

// The code's text; empty when there is nothing to pay by it: no 26-digit account, an
// amount of 0 or less, or one above kMaxTransferQrGrosze. A NIP that is not 10
// digits leaves its field empty; "|" in the name or title becomes a blank.
QString TransferQrText(const TransferQrFields& fields);

// Whether a payment method's name means a bank transfer ("przelew", "Przelew 14 dni").
bool IsTransferPaymentMethod(const QString& paymentMethodName);

} // namespace kw
