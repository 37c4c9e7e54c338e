/*
 * Reads and writes the mail section of the settings file and keeps the SMTP password apart from
 * it. ReadMailSettings falls back to MailSettings' defaults for missing values and replaces an
 * out-of-range port. StoreMailSettings writes every field, passing the templates through
 * EscapeLines so that multi-line text fits one INI value; ReadMailSettings reverses this with
 * UnescapeLines. Passwords are keyed by host, port and login and are looked up first in a map that
 * lasts for the run, then in the password file through PasswordStore.
 */
#include "mail/mail_settings.h"

#include "core/app_context.h"
#include "core/ini_file.h"
#include "db/password_store.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace kw {

namespace {

// If one of these keys is renamed, existing settings files read that field as its default.
const QString kSenderName = QStringLiteral("nadawca_nazwa");
const QString kSenderAddress = QStringLiteral("nadawca_adres");
const QString kHost = QStringLiteral("SMTP_host");
const QString kPort = QStringLiteral("SMTP_port");
const QString kSecurity = QStringLiteral("SMTP_szyfrowanie");
const QString kLogin = QStringLiteral("SMTP_login");
const QString kCaFile = QStringLiteral("SMTP_certyfikat_CA");
const QString kSubject = QStringLiteral("temat");
const QString kBody = QStringLiteral("tresc");

// The security choice stored as its text in the settings page's list.
SmtpSecurity securityFromText(const QString& text) {
    // The comparison ignores case, so "starttls" reads as StartTls; unknown text gives the default
    // security.
    for (SmtpSecurity s : {SmtpSecurity::None, SmtpSecurity::StartTls, SmtpSecurity::SslTls})
        if (SecurityText(s).compare(text, Qt::CaseInsensitive) == 0)
            return s;
    return MailSettings().security;
}

// The password file's entry for the mail server and login.
ServerSettings passwordEntry(const MailSettings& settings, const QString& password = {}) {
    ServerSettings entry;
    entry.host = settings.host;
    entry.port = settings.port;
    entry.login = settings.login;
    entry.password = password;
    return entry;
}

// Host, port and login are joined by line breaks to form the key; changing any of the three finds
// no password set for the run.
QString runKey(const MailSettings& settings) {
    return settings.host + QLatin1Char('\n') + QString::number(settings.port) + QLatin1Char('\n') +
           settings.login;
}

QHash<QString, QString>& runPasswords() {
    // A function-local static: one map for the whole process, created on first use and shared by
    // find and setForRun.
    static QHash<QString, QString> passwords;
    return passwords;
}

} // namespace

int DefaultSmtpPort(SmtpSecurity security) {
    switch (security) {
    case SmtpSecurity::None:
        return 25;
    case SmtpSecurity::StartTls:
        return 587;
    case SmtpSecurity::SslTls:
        return 465;
    }
    // Reached only with a value outside the three enumerators.
    return 587;
}

QString SecurityText(SmtpSecurity security) {
    switch (security) {
    case SmtpSecurity::None:
        return QStringLiteral("brak");
    case SmtpSecurity::StartTls:
        return QStringLiteral("STARTTLS");
    case SmtpSecurity::SslTls:
        return QStringLiteral("SSL/TLS");
    }
    return {};
}

// A backslash becomes "\\" and LF becomes "\n", while CRs are dropped, so CRLF line ends come back
// as plain LF.
QString EscapeLines(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c != QLatin1Char('\r'))
            escaped += c;
    }
    return escaped;
}

QString UnescapeLines(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "\n" gives a line break and any other escaped character gives itself, so "\\" gives "\";
        // a backslash that is the last character is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            plain += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else {
            plain += c;
        }
    }
    return plain;
}

MailSettings ReadMailSettings(const IniFile& ini) {
    const MailSettings def;
    MailSettings s;
    auto text = [&](const QString& key, const QString& fallback) {
        // A key that is present but empty reads as empty, not as the default; only the subject and
        // body fall back below.
        return ini.hasKey(kMailSection, key) ? ini.readString(kMailSection, key).trimmed()
                                             : fallback;
    };
    s.senderName = text(kSenderName, def.senderName);
    s.senderAddress = text(kSenderAddress, def.senderAddress);
    s.host = text(kHost, def.host);
    s.security = securityFromText(text(kSecurity, SecurityText(def.security)));
    // A missing port takes the usual port of the security just read; 0 or 70000 falls back to it
    // too.
    const int port = ini.readInteger(kMailSection, kPort, DefaultSmtpPort(s.security));
    s.port = port > 0 && port <= 65535 ? port : DefaultSmtpPort(s.security);
    s.login = text(kLogin, def.login);
    s.caFile = text(kCaFile, def.caFile);
    const QString subject = UnescapeLines(text(kSubject, QString()));
    s.subjectTemplate = subject.isEmpty() ? def.subjectTemplate : subject;
    // The body is read untrimmed so that its leading and trailing lines survive; only a blank body
    // takes the default.
    const QString body = UnescapeLines(ini.readString(kMailSection, kBody));
    s.bodyTemplate = body.trimmed().isEmpty() ? def.bodyTemplate : body;
    return s;
}

bool StoreMailSettings(IniFile& ini, const MailSettings& s) {
    return ini.writeValues(kMailSection, {{kSenderName, s.senderName.trimmed()},
                                          {kSenderAddress, s.senderAddress.trimmed()},
                                          {kHost, s.host.trimmed()},
                                          {kPort, QString::number(s.port)},
                                          {kSecurity, SecurityText(s.security)},
                                          {kLogin, s.login.trimmed()},
                                          {kCaFile, s.caFile.trimmed()},
                                          {kSubject, EscapeLines(s.subjectTemplate)},
                                          {kBody, EscapeLines(s.bodyTemplate)}});
}

namespace MailPassword {

QString path() {
    // The environment variable, when set, overrides the path under the user's generic config
    // directory.
    const QString configured = qEnvironmentVariable("KWITOLAN_SMTP_PASSFILE");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kwitolan/smtp-haslo");
}

QString find(const MailSettings& settings) {
    // A password set for the run wins over the remembered one, even when it was set empty.
    const auto inRun = runPasswords().constFind(runKey(settings));
    if (inRun != runPasswords().constEnd())
        return *inRun;
    return PasswordStore::findIn(path(), passwordEntry(settings)).value_or(QString());
}

void setForRun(const MailSettings& settings, const QString& password) {
    runPasswords().insert(runKey(settings), password);
}

bool remember(const MailSettings& settings, const QString& password, QString* error) {
    // The file's directory is created first so that the first remember can write it.
    QDir().mkpath(QFileInfo(path()).path());
    QString reason;
    if (PasswordStore::rememberIn(path(), passwordEntry(settings, password), &reason))
        return true;
    if (error)
        *error = QStringLiteral("Nie można zapisać hasła w pliku \"%1\": %2").arg(path(), reason);
    return false;
}

bool forget(const MailSettings& settings) {
    return PasswordStore::forgetIn(path(), passwordEntry(settings));
}

bool remembers(const MailSettings& settings) {
    return PasswordStore::remembersIn(path(), passwordEntry(settings));
}

} // namespace MailPassword

} // namespace kw
