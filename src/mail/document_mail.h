#pragma once

#include "mail/mail_message.h"
#include "mail/mail_settings.h"
#include "mail/smtp_client.h"

#include <QMap>
#include <QString>
#include <optional>

// Sending a stored document by e-mail: the draft the window shows (addresses, subject
// and body from the templates, the PDF as the export writes it), the message built
// from what the user confirmed, and the record of the attempt.
namespace kw {

class Database;
struct CompanySettings;

struct DocumentMailDraft {
    qint64 documentId = -1;
    QString documentNumber;
    QString to; // the client's address(es) as stored, several separated by ";"
    QString cc;
    QString subject;
    QString body;
    QString fileName; // "Rachunek_RA_5_2026.pdf"
    QByteArray pdf;
};

// The variables of the subject and body templates, with what each stands for (the
// settings page lists them).
const QVector<QPair<QString, QString>>& MailTemplateVariables();
// `text` with every [name] of `values` replaced (names without regard to letter case);
// other brackets stay as they are.
QString ExpandMailTemplate(const QString& text, const QMap<QString, QString>& values);

// The attachment's name: the printed title and the export name, blanks and characters
// a file name cannot hold made "_", with ".pdf".
QString MailAttachmentName(const QString& title, const QString& exportName);

// The draft for a stored document. Nothing, with a Polish `error`, when the document is
// not there or cannot be printed. Throws DbError.
std::optional<DocumentMailDraft> PrepareDocumentMail(Database& db, qint64 documentId,
                                                     const CompanySettings& company,
                                                     const MailSettings& settings, QString* error);

// The stored document's client address (the document's own, else the client's); empty
// when there is none. Throws DbError.
QString DocumentClientAddress(Database& db, qint64 documentId);

// What is missing in the settings for sending at all (Polish); empty when nothing.
QString MailSettingsProblem(const MailSettings& settings);

// The job for the SMTP client from the draft as the user left it. Nothing, with a
// Polish `error` (and nothing lost), when the settings are incomplete or an address is
// not one.
std::optional<SmtpJob> ComposeDocumentMail(const DocumentMailDraft& draft,
                                           const MailSettings& settings, const QString& password,
                                           QString* error);

// The record of an attempt (addresses of the draft, the clock's time). Throws DbError.
void RecordDocumentSending(Database& db, const DocumentMailDraft& draft, const SmtpResult& result);

// Prepares, sends and records at once (the command line): the result of the attempt; a
// document that cannot be prepared or composed fails with SmtpFailure::Other and its
// reason, and nothing is recorded. `address` replaces the client's address when given.
SmtpResult SendStoredDocument(Database& db, qint64 documentId, const QString& address,
                              const CompanySettings& company, const MailSettings& settings);

} // namespace kw
