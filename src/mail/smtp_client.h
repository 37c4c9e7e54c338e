#pragma once

#include "mail/mail_settings.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>

// Hands a finished message to an SMTP server through libcurl. Blocking: run it on a
// worker thread; it touches neither the database nor any window.
namespace kw {

enum class SmtpFailure {
    None,
    Unreachable,          // no connection to the host and port
    LoginRefused,         // the server refused the login or password
    RecipientRefused,     // the server refused a recipient (or the sender)
    CertificateUntrusted, // the server's certificate could not be verified
    NoEncryption,         // STARTTLS asked for, the server does not offer it
    Cancelled,            // the user stopped it
    Other,
};

struct SmtpJob {
    MailSettings settings;
    QString password;
    QString envelopeFrom;
    QStringList recipients;
    QByteArray message; // the whole message, CRLF line ends
};

struct SmtpResult {
    SmtpFailure failure = SmtpFailure::Other;
    QString message; // Polish, for the user; "Wysłano" when accepted
    QString detail;  // libcurl's own text, for the details
    bool accepted() const { return failure == SmtpFailure::None; }
};

// Called with the bytes sent so far and the message size; returning false stops the
// sending (SmtpFailure::Cancelled).
using SmtpProgress = std::function<bool(qint64 sent, qint64 total)>;

SmtpResult SendSmtp(const SmtpJob& job, const SmtpProgress& progress = {});

// The Polish message of a failure (with the server's address where it helps).
QString SmtpFailureText(SmtpFailure failure, const MailSettings& settings);

} // namespace kw

Q_DECLARE_METATYPE(kw::SmtpResult)
