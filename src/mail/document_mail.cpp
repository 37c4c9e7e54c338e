/*
 * Turns a stored document into an e-mail with its PDF attached, then sends it and records the
 * sending. PrepareDocumentMail renders the PDF and reads the document row. It fills a draft with
 * the recipient, a subject and body expanded from templates, and the attachment name.
 * ComposeDocumentMail checks the mail settings and addresses, then builds the SMTP job around a
 * MIME message. SendStoredDocument chains these steps, sends the job, and logs the outcome through
 * RecordDocumentSending. Failures travel as text in the error out-parameter or in
 * SmtpResult::message.
 */
#include "mail/document_mail.h"

#include "company/company_settings.h"
#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "db/send_log.h"
#include "db/sql_dialect.h"
#include "register/document_export.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace kw {

namespace {

QString column(const QSqlQuery& row, const char* name) {
    return ValueToText(row.value(QLatin1String(name)));
}

QString dateText(const QSqlQuery& row, const char* name) {
    // A NULL or unparsable date becomes an empty string, so its template variable expands to
    // nothing.
    const QDate date = SqlDialect::toDate(row.value(QLatin1String(name)));
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The client's address: the one stored on the document, else the client's own.
QString clientAddress(Database& db, const QSqlQuery& header) {
    const QString onDocument = column(header, "klient_mail");
    // An address on the document wins even when the client record holds another one.
    if (!onDocument.isEmpty())
        return onDocument;
    const qint64 client = ValueToInteger(header.value(QStringLiteral("ID_klienta")));
    // A client ID of zero or less means no client, so there is no address.
    if (client <= 0)
        return {};
    return ValueToText(db.scalar(QStringLiteral("SELECT mail FROM klienci WHERE ID=?"), {client}));
}

QMap<QString, QString> templateValues(const QSqlQuery& header, const RenderedDocument& document,
                                      const CompanySettings& company) {
    // "do_zaplaty" is total minus paid, so 100 and 30 give 70 before formatting.
    const double total = ParseMoney(header.value(QStringLiteral("wartosc")));
    const double paid = ParseMoney(header.value(QStringLiteral("wplacono")));
    // The keys here must match the names in MailTemplateVariables; a listed name without an entry
    // stays unexpanded.
    return {
        {QStringLiteral("numer"), document.documentNumber},
        {QStringLiteral("rodzaj"), document.title},
        {QStringLiteral("data_wystawienia"), dateText(header, "data_wystawienia")},
        {QStringLiteral("data_sprzedazy"), dateText(header, "data_sprzedazy")},
        {QStringLiteral("termin_zaplaty"), dateText(header, "data_platnosci")},
        {QStringLiteral("kwota"), FormatMoney(total)},
        {QStringLiteral("do_zaplaty"), FormatMoney(total - paid)},
        {QStringLiteral("waluta"), company.print.wal},
        {QStringLiteral("sprzedawca"), SingleLine(column(header, "firma_nazwa"))},
        {QStringLiteral("nabywca"), SingleLine(column(header, "klient_nazwa"))},
    };
}

QString joinedAddresses(const QString& to, const QString& cc) {
    // Both fields are split at ";" or ",", trimmed, and blanks dropped. For example, to "p, q" and
    // cc "r;" give "p; q; r".
    QStringList all;
    for (const QString& field : {to, cc})
        for (const QString& address : field.split(QRegularExpression(QStringLiteral("[;,]"))))
            if (!address.trimmed().isEmpty())
                all << address.trimmed();
    return all.join(QStringLiteral("; "));
}

} // namespace

const QVector<QPair<QString, QString>>& MailTemplateVariables() {
    // Name and description pairs for showing which variables a template may use. They are built
    // once on the first call.
    static const QVector<QPair<QString, QString>> variables = {
        {QStringLiteral("numer"), QStringLiteral("numer dokumentu")},
        {QStringLiteral("rodzaj"), QStringLiteral("rodzaj dokumentu (Rachunek, ...)")},
        {QStringLiteral("data_wystawienia"), QStringLiteral("data wystawienia")},
        {QStringLiteral("data_sprzedazy"), QStringLiteral("data sprzedaży")},
        {QStringLiteral("termin_zaplaty"), QStringLiteral("termin zapłaty")},
        {QStringLiteral("kwota"), QStringLiteral("wartość dokumentu")},
        {QStringLiteral("do_zaplaty"), QStringLiteral("kwota pozostała do zapłaty")},
        {QStringLiteral("waluta"), QStringLiteral("waluta")},
        {QStringLiteral("sprzedawca"), QStringLiteral("nazwa sprzedawcy")},
        {QStringLiteral("nabywca"), QStringLiteral("nazwa nabywcy")},
    };
    return variables;
}

QString ExpandMailTemplate(const QString& text, const QMap<QString, QString>& values) {
    // A variable is letters or underscores in square brackets, such as "[numer]".
    static const QRegularExpression variable(QStringLiteral("\\[([A-Za-z_]+)\\]"));
    QMap<QString, QString> folded;
    // Keys and captured names are both lower-cased, so "[NUMER]" and "[numer]" expand alike.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        folded.insert(it.key().toLower(), it.value());
    QString expanded;
    qsizetype at = 0;
    for (auto match = variable.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        expanded += text.mid(at, m.capturedStart() - at);
        const auto value = folded.constFind(m.captured(1).toLower());
        // An unknown variable is copied through as written, brackets included.
        expanded += value != folded.constEnd() ? *value : m.captured(0);
        at = m.capturedEnd();
    }
    // The text after the last match, or all of it when there is no match, is appended.
    return expanded + text.mid(at);
}

QString MailAttachmentName(const QString& title, const QString& exportName) {
    // Each run of whitespace or file-name-unfit characters becomes a single "_". For example,
    // "Rachunek" and "12/A" give "Rachunek_12_A.pdf".
    static const QRegularExpression unfit(QStringLiteral("[\\s/\\\\:*?\"<>|]+"));
    QString name = (title + QLatin1Char(' ') + exportName).trimmed();
    name.replace(unfit, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

std::optional<DocumentMailDraft> PrepareDocumentMail(Database& db, qint64 documentId,
                                                     const CompanySettings& company,
                                                     const MailSettings& settings, QString* error) {
    const std::optional<RenderedDocument> document =
        RenderStoredDocumentPdf(db, documentId, company, error);
    // The renderer has already set the error text.
    if (!document)
        return std::nullopt;
    QSqlQuery header =
        db.OpenQuery(QStringLiteral("SELECT * FROM rachunki WHERE ID=?"), {documentId});
    if (!header.next()) {
        *error = QStringLiteral("Nie znaleziono dokumentu o numerze ID %1.").arg(documentId);
        return std::nullopt;
    }
    const QMap<QString, QString> values = templateValues(header, *document, company);
    DocumentMailDraft draft;
    draft.documentId = documentId;
    draft.documentNumber = document->documentNumber;
    draft.to = clientAddress(db, header);
    // The expanded subject is forced onto one line; the body keeps its line breaks.
    draft.subject = SingleLine(ExpandMailTemplate(settings.subjectTemplate, values));
    draft.body = ExpandMailTemplate(settings.bodyTemplate, values);
    draft.fileName = MailAttachmentName(document->title, document->exportName);
    draft.pdf = document->pdf;
    return draft;
}

QString DocumentClientAddress(Database& db, qint64 documentId) {
    QSqlQuery header = db.OpenQuery(
        QStringLiteral("SELECT klient_mail, ID_klienta FROM rachunki WHERE ID=?"), {documentId});
    return header.next() ? clientAddress(db, header) : QString();
}

QString MailSettingsProblem(const MailSettings& settings) {
    // An empty result means the settings are usable; only the host and sender address are checked.
    if (settings.host.trimmed().isEmpty())
        return QStringLiteral("Nie podano serwera poczty (SMTP). Uzupełnij ustawienia na stronie "
                              "\"E-mail\" w ustawieniach programu.");
    if (!IsMailAddress(settings.senderAddress.trimmed()))
        return QStringLiteral("Nie podano poprawnego adresu nadawcy. Uzupełnij ustawienia na "
                              "stronie \"E-mail\" w ustawieniach programu.");
    return {};
}

std::optional<SmtpJob> ComposeDocumentMail(const DocumentMailDraft& draft,
                                           const MailSettings& settings, const QString& password,
                                           QString* error) {
    *error = MailSettingsProblem(settings);
    if (!error->isEmpty())
        return std::nullopt;
    const std::optional<QStringList> to = ParseAddressList(draft.to, error);
    if (!to)
        return std::nullopt;
    // An empty recipient list is rejected, but an empty cc list is accepted.
    if (to->isEmpty()) {
        *error = QStringLiteral("Podaj adres e-mail odbiorcy.");
        return std::nullopt;
    }
    const std::optional<QStringList> cc = ParseAddressList(draft.cc, error);
    if (!cc)
        return std::nullopt;
    MailMessage message;
    message.fromName = settings.senderName;
    message.fromAddress = settings.senderAddress.trimmed();
    message.to = *to;
    message.cc = *cc;
    message.subject = draft.subject;
    message.body = draft.body;
    message.attachment =
        MailAttachment{draft.fileName, QByteArrayLiteral("application/pdf"), draft.pdf};
    SmtpJob job;
    job.settings = settings;
    job.password = password;
    job.envelopeFrom = message.fromAddress;
    job.recipients = message.recipients();
    // The send time comes from the program clock, and each message gets a new boundary and message
    // ID.
    job.message = BuildMimeMessage(message, clock().now(), NewMimeBoundary(),
                                   NewMessageId(message.fromAddress));
    return job;
}

void RecordDocumentSending(Database& db, const DocumentMailDraft& draft, const SmtpResult& result) {
    Sending sending;
    sending.documentId = draft.documentId;
    sending.addresses = joinedAddresses(draft.to, draft.cc);
    sending.time = clock().now();
    // Rejected attempts are recorded too, with the server's message as the result.
    sending.accepted = result.accepted();
    sending.result = result.message;
    RecordSending(db, sending);
}

SmtpResult SendStoredDocument(Database& db, qint64 documentId, const QString& address,
                              const CompanySettings& company, const MailSettings& settings) {
    // Its message collects the error text when preparation or composing fails. Those failures
    // return here without any record in the send log.
    SmtpResult failed;
    std::optional<DocumentMailDraft> draft =
        PrepareDocumentMail(db, documentId, company, settings, &failed.message);
    if (!draft)
        return failed;
    // A non-blank address replaces the document's recipient; a blank one keeps the address from
    // the document or client.
    if (!address.trimmed().isEmpty())
        draft->to = address.trimmed();
    const std::optional<SmtpJob> job =
        ComposeDocumentMail(*draft, settings, MailPassword::find(settings), &failed.message);
    if (!job)
        return failed;
    const SmtpResult result = SendSmtp(*job);
    // Every attempt that reached SendSmtp is recorded, whether or not it was accepted.
    RecordDocumentSending(db, *draft, result);
    return result;
}

} // namespace kw
