/*
 * Builds the raw text of an outgoing e-mail: the headers, a base64 text part and, when there is an
 * attachment, a multipart/mixed body with the attachment as a second base64 part. BuildMimeMessage
 * drives the helpers: mailbox and addressList for the address headers, EncodeHeaderText (through
 * utf8Pieces) for the subject and names that are not plain, dateHeader for Date, and
 * attachmentHeaders and base64Lines for the parts. IsMailAddress and ParseAddressList check
 * addresses separately; BuildMimeMessage writes the addresses as it gets them. The boundary and
 * message id come from the caller.
 */
#include "mail/mail_message.h"

#include <QRegularExpression>
#include <QUuid>

namespace kw {

namespace {

// 45 bytes encode to exactly 60 base64 characters; with the 10 of "=?UTF-8?B?" and the 2 of "?=",
// each word is 72 characters, under the 75 that RFC 2047 allows.
constexpr int kEncodedWordBytes = 45; // 60 characters of base64 in a 72-character word
constexpr int kBase64LineLength = 76;
const QByteArray kCrlf = QByteArrayLiteral("\r\n");

// Plain means at most 60 printable ASCII characters with no "=?"; tabs and line breaks fall below
// 0x20, so they force encoding.
bool isPlainHeaderText(const QString& text) {
    if (text.size() > 60)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    // A text that looks like an encoded word must be encoded to stay itself.
    return !text.contains(QStringLiteral("=?"));
}

// The UTF-8 bytes of `text` in pieces of at most `limit` bytes, never inside a character.
QList<QByteArray> utf8Pieces(const QString& text, int limit) {
    QList<QByteArray> pieces;
    QByteArray piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so its four UTF-8 bytes stay in one piece.
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        i += length - 1;
        // With limit 45 and 30 letters "ą" of two bytes each, the first piece closes at 22 letters
        // (44 bytes), because a 23rd would make 46, and the second piece holds the other 8.
        if (piece.size() + character.size() > limit) {
            pieces << piece;
            piece.clear();
        }
        piece += character;
    }
    // An empty text yields an empty list.
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // For example, 100 bytes give 136 base64 characters, written as a line of 76 and a line of 60,
    // each ending in CRLF.
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineLength)
        lines += encoded.mid(at, kBase64LineLength) + kCrlf;
    return lines;
}

// One line per header field; a header value never carries a line break of its own.
QString singleLine(const QString& text) {
    QString line = text;
    line.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return line.trimmed();
}

QByteArray mailbox(const QString& name, const QString& address) {
    const QString display = singleLine(name);
    if (display.isEmpty())
        return address.toLatin1();
    // A name made only of these characters goes out bare. Any other name is quoted, with backslash
    // and quote escaped, when it is plain; otherwise it is sent as encoded words.
    static const QRegularExpression atoms(QStringLiteral("^[A-Za-z0-9 !#$%&'*+/=?^_`{|}~-]+$"));
    QByteArray shown;
    if (atoms.match(display).hasMatch())
        shown = display.toLatin1();
    else if (isPlainHeaderText(display))
        shown = '"' +
                QString(display)
                    .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    .replace(QLatin1Char('"'), QStringLiteral("\\\""))
                    .toLatin1() +
                '"';
    else
        shown = EncodeHeaderText(display);
    return shown + " <" + address.toLatin1() + '>';
}

QByteArray addressList(const QStringList& addresses) {
    QByteArray list;
    for (const QString& address : addresses)
        list += (list.isEmpty() ? QByteArray() : QByteArrayLiteral(",\r\n ")) + address.toLatin1();
    return list;
}

// RFC 5322 date: English names whatever the program's locale.
QByteArray dateHeader(const QDateTime& date) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    // The offset is in minutes: -300 becomes "-0500" and 90 becomes "+0130" through the hour and
    // minute split below.
    const int offset = date.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    // dayOfWeek() runs from 1 (Monday) to 7 and month() from 1 to 12, hence the -1 indexes.
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day())
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year())
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

bool isAscii(const QString& text) {
    // Printable ASCII without the double quote and the backslash, which would need escaping inside
    // the quoted parameter.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('"') ||
            c == QLatin1Char('\\'))
            return false;
    return true;
}

// Content-Type and Content-Disposition of the attachment: a plain name as a quoted
// parameter; any other as RFC 2231 (filename*) and, for readers that know only
// encoded words, as one in the type's name.
QByteArray attachmentHeaders(const MailAttachment& attachment) {
    const QString name = singleLine(attachment.fileName);
    QByteArray type = "Content-Type: " + attachment.contentType + ";\r\n name=";
    QByteArray disposition = "Content-Disposition: attachment;\r\n ";
    if (isAscii(name)) {
        type += '"' + name.toLatin1() + '"';
        disposition += "filename=\"" + name.toLatin1() + '"';
    } else {
        // The folding of the encoded words is replaced by spaces, so the quoted parameter stays on
        // one line.
        type += '"' + EncodeHeaderText(name).replace("\r\n ", " ") + '"';
        // The RFC 2231 form is charset, an empty language and percent-encoded UTF-8; the listed
        // characters stay as they are.
        disposition += "filename*=UTF-8''" + name.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
    }
    return type + kCrlf + "Content-Transfer-Encoding: base64" + kCrlf + disposition + kCrlf;
}

QByteArray normalisedBody(const QString& body) {
    QString text = body;
    // CRLF, a lone CR and a lone LF all become LF first, and then every LF becomes CRLF, so mixed
    // line ends come out uniform and no CR is doubled.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.toUtf8().replace("\n", "\r\n");
}

} // namespace

bool IsMailAddress(const QString& text) {
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return text.size() <= 254 && address.match(text).hasMatch() &&
           !text.startsWith(QLatin1Char('.')) && !text.contains(QStringLiteral(".."));
}

std::optional<QStringList> ParseAddressList(const QString& text, QString* error) {
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QStringList addresses;
    for (const QString& part : text.split(separators)) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        if (!IsMailAddress(address)) {
            if (error)
                *error = QStringLiteral("\"%1\" nie jest poprawnym adresem e-mail.").arg(address);
            return std::nullopt;
        }
        addresses << address;
    }
    return addresses;
}

QByteArray EncodeHeaderText(const QString& text) {
    if (isPlainHeaderText(text))
        return text.toLatin1();
    QByteArray words;
    for (const QByteArray& piece : utf8Pieces(text, kEncodedWordBytes)) {
        if (!words.isEmpty())
            words += "\r\n ";
        words += "=?UTF-8?B?" + piece.toBase64() + "?=";
    }
    return words;
}

QByteArray BuildMimeMessage(const MailMessage& message, const QDateTime& date,
                            const QByteArray& boundary, const QByteArray& messageId) {
    QByteArray mime;
    mime += "From: " + mailbox(message.fromName, message.fromAddress) + kCrlf;
    mime += "To: " + addressList(message.to) + kCrlf;
    if (!message.cc.isEmpty())
        mime += "Cc: " + addressList(message.cc) + kCrlf;
    mime += "Subject: " + EncodeHeaderText(singleLine(message.subject)) + kCrlf;
    mime += "Date: " + dateHeader(date) + kCrlf;
    mime += "Message-ID: <" + messageId + '>' + kCrlf;
    mime += "MIME-Version: 1.0" + kCrlf;
    // The body is always sent as base64 UTF-8, whatever characters it holds.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8" + kCrlf +
                                "Content-Transfer-Encoding: base64" + kCrlf + kCrlf +
                                base64Lines(normalisedBody(message.body));
    // Without an attachment, the text part's headers become the message's own and no boundary is
    // written.
    if (!message.attachment) {
        mime += textPart;
        return mime;
    }
    mime += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + '"' + kCrlf + kCrlf;
    mime += "--" + boundary + kCrlf + textPart;
    mime += "--" + boundary + kCrlf + attachmentHeaders(*message.attachment) + kCrlf +
            base64Lines(message.attachment->data);
    mime += "--" + boundary + "--" + kCrlf;
    return mime;
}

QByteArray NewMimeBoundary() {
    // Base64 text never contains "_", so no line of a part can equal the boundary.
    return "=_kwitolan_" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

QByteArray NewMessageId(const QString& senderAddress) {
    // The domain is everything after the first "@"; a sender without one gets a fixed domain under
    // .invalid.
    const QString domain = senderAddress.section(QLatin1Char('@'), 1);
    return QUuid::createUuid().toByteArray(QUuid::Id128) + '@' +
           (domain.isEmpty() ? QByteArrayLiteral("kwitolan.invalid") : domain.toLatin1());
}

} // namespace kw
