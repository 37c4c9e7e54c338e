#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// An e-mail with one attachment, written as MIME (RFC 5322, 2045-2047, 2231): UTF-8
// everywhere, the subject and names as encoded words, the attachment's file name as an
// RFC 2231 parameter when it is not plain ASCII, the body and the attachment in base64.
namespace kw {

struct MailAttachment {
    QString fileName;
    QByteArray contentType = QByteArrayLiteral("application/pdf");
    QByteArray data;
};

struct MailMessage {
    QString fromName;
    QString fromAddress;
    QStringList to;
    QStringList cc;
    QString subject;
    QString body; // line breaks as typed; sent as CRLF
    std::optional<MailAttachment> attachment;

    // Everyone the server is to deliver to: the recipients, then the copies.
    QStringList recipients() const { return to + cc; }
};

// Whether a text is one plain mail address (local part "@" domain, ASCII, no blanks).
bool IsMailAddress(const QString& text);
// The addresses of a field where several are separated by ";" (or ","), trimmed, empty
// ones left out; nothing, with a Polish `error` naming the first bad one, when one is
// not an address.
std::optional<QStringList> ParseAddressList(const QString& text, QString* error);

// A header value as RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most 75
// characters, split between characters, folded onto continuation lines; plain ASCII
// text without control characters stays as it is.
QByteArray EncodeHeaderText(const QString& text);

// The message text, lines ended by CRLF. `date` goes into the Date header with its
// offset from UTC; `boundary` separates the parts and `messageId` (without the angle
// brackets) identifies the message.
QByteArray BuildMimeMessage(const MailMessage& message, const QDateTime& date,
                            const QByteArray& boundary, const QByteArray& messageId);

// A fresh boundary and message id (random, with the sender's domain).
QByteArray NewMimeBoundary();
QByteArray NewMessageId(const QString& senderAddress);

} // namespace kw
