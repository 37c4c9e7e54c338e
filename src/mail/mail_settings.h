#pragma once

#include <QString>

// The e-mail settings of the program (settings file, section "EMAIL") and the SMTP
// password, which is never written to the settings file: it is kept in memory for the
// run, or, when the user agrees, in a file only the user can read.
namespace kw {

class IniFile;

enum class SmtpSecurity { None, StartTls, SslTls };

inline const QString kMailSection = QStringLiteral("EMAIL");

inline const QString kDefaultMailSubject = QStringLiteral("[rodzaj] nr [numer]");
inline const QString kDefaultMailBody =
    QStringLiteral("Dzień dobry,\n\nw załączniku przesyłamy dokument [rodzaj] nr [numer] z dnia "
                   "[data_wystawienia] na kwotę [kwota] [waluta].\nDo zapłaty: [do_zaplaty] "
                   "[waluta], termin zapłaty: [termin_zaplaty].\n\nZ poważaniem\n[sprzedawca]");

struct MailSettings {
    QString senderName;
    QString senderAddress;
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    QString login;
    // A file of certificates the server's certificate is checked against instead of the
    // system's; empty for the system's.
    QString caFile;
    QString subjectTemplate = kDefaultMailSubject;
    QString bodyTemplate = kDefaultMailBody;

    bool operator==(const MailSettings&) const = default;
};

// The port a security choice usually takes: 25, 587 or 465.
int DefaultSmtpPort(SmtpSecurity security);
// "brak", "STARTTLS", "SSL/TLS": the texts of the settings page's list.
QString SecurityText(SmtpSecurity security);

MailSettings ReadMailSettings(const IniFile& ini);
bool StoreMailSettings(IniFile& ini, const MailSettings& settings);

// A multi-line text as one INI value and back: "\" and line breaks escaped.
QString EscapeLines(const QString& text);
QString UnescapeLines(const QString& text);

// The SMTP password of a server and login.
namespace MailPassword {

// The password for the run: the one set in memory, else the remembered one; empty when
// there is neither.
QString find(const MailSettings& settings);
void setForRun(const MailSettings& settings, const QString& password);
// The user-only file ($XDG_CONFIG_HOME/kwitolan/smtp-haslo, mode 0600) with one line per
// server and login. False with a Polish `error` when it could not be written.
QString path();
bool remember(const MailSettings& settings, const QString& password, QString* error = nullptr);
bool forget(const MailSettings& settings);
bool remembers(const MailSettings& settings);

} // namespace MailPassword

} // namespace kw
