/*
 * Settings page for sending mail: it builds the widgets, fills them from a MailSettings in load,
 * reads them back in shown and stores them in save. The security combo's rows follow kSecurities,
 * so a row index maps straight to an SmtpSecurity. shownSecurity_ holds the choice shown last,
 * which lets securityChanged tell whether the port was left at its usual value. The password field
 * is read from MailPassword in load and handed back to it in save; it never goes to the settings
 * file.
 */
#include "mail/mail_settings_page.h"

#include "core/ini_file.h"
#include "mail/document_mail.h"
#include "mail/mail_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kw {

namespace {

// shown() and securityChanged() index this array with the combo's current row, so its order must
// match the loop that fills the combo.
const SmtpSecurity kSecurities[] = {SmtpSecurity::None, SmtpSecurity::StartTls,
                                    SmtpSecurity::SslTls};

QString variablesText() {
    QStringList lines;
    for (const auto& [name, meaning] : MailTemplateVariables())
        lines << QStringLiteral("[%1] – %2").arg(name, meaning);
    return QStringLiteral("Zmienne w temacie i treści: ") + lines.join(QStringLiteral(", "));
}

} // namespace

MailSettingsPage::MailSettingsPage(QWidget* parent)
    : QWidget(parent) {
    EnadawcaNazwa = new QLineEdit;
    EnadawcaNazwa->setObjectName(QStringLiteral("EnadawcaNazwa"));
    EnadawcaAdres = new QLineEdit;
    EnadawcaAdres->setObjectName(QStringLiteral("EnadawcaAdres"));
    Eserwer = new QLineEdit;
    Eserwer->setObjectName(QStringLiteral("Eserwer"));
    SEport = new QSpinBox;
    SEport->setObjectName(QStringLiteral("SEport"));
    // The same range ReadMailSettings accepts, so any stored port can be shown.
    SEport->setRange(1, 65535);
    CBszyfrowanie = new QComboBox;
    CBszyfrowanie->setObjectName(QStringLiteral("CBszyfrowanie"));
    for (SmtpSecurity security : kSecurities)
        CBszyfrowanie->addItem(SecurityText(security));
    // load's setCurrentText can trigger this slot; load sets shownSecurity_ before it and the port
    // after it, so the stored port is what stays.
    connect(CBszyfrowanie, &QComboBox::currentIndexChanged, this,
            &MailSettingsPage::securityChanged);
    Elogin = new QLineEdit;
    Elogin->setObjectName(QStringLiteral("Elogin"));
    Ehaslo = new QLineEdit;
    Ehaslo->setObjectName(QStringLiteral("Ehaslo"));
    Ehaslo->setEchoMode(QLineEdit::Password);
    CBzapamietaj = new QCheckBox(QStringLiteral("Zapamiętaj hasło na tym komputerze"));
    // The note under the box breaks its lines: a small screen has no room for it in one.
    auto* rememberNote = new QLabel(QStringLiteral(
        "Hasło trafia do pliku dostępnego tylko dla Ciebie; bez tego program pyta o nie przy "
        "wysyłaniu."));
    rememberNote->setWordWrap(true);
    CBzapamietaj->setObjectName(QStringLiteral("CBzapamietaj"));
    Ecertyfikat = new QLineEdit;
    Ecertyfikat->setObjectName(QStringLiteral("Ecertyfikat"));
    Ecertyfikat->setPlaceholderText(QStringLiteral("puste: certyfikaty systemu"));
    Etemat = new QLineEdit;
    Etemat->setObjectName(QStringLiteral("Etemat"));
    Mtresc = new QPlainTextEdit;
    Mtresc->setObjectName(QStringLiteral("Mtresc"));
    // Tab moves to the next field instead of being typed into the body.
    Mtresc->setTabChangesFocus(true);
    auto* variables = new QLabel(variablesText());
    variables->setWordWrap(true);

    auto* server = new QGroupBox(QStringLiteral("Serwer poczty wychodzącej (SMTP)"));
    auto* serverForm = new QFormLayout(server);
    serverForm->addRow(QStringLiteral("Nazwa nadawcy:"), EnadawcaNazwa);
    serverForm->addRow(QStringLiteral("Adres nadawcy:"), EnadawcaAdres);
    serverForm->addRow(QStringLiteral("Serwer SMTP:"), Eserwer);
    serverForm->addRow(QStringLiteral("Port:"), SEport);
    serverForm->addRow(QStringLiteral("Szyfrowanie:"), CBszyfrowanie);
    serverForm->addRow(QStringLiteral("Login:"), Elogin);
    serverForm->addRow(QStringLiteral("Hasło:"), Ehaslo);
    serverForm->addRow(QString(), CBzapamietaj);
    serverForm->addRow(QString(), rememberNote);
    serverForm->addRow(QStringLiteral("Plik certyfikatu CA:"), Ecertyfikat);
    auto* message = new QGroupBox(QStringLiteral("Wiadomość"));
    auto* messageForm = new QFormLayout(message);
    messageForm->addRow(QStringLiteral("Temat:"), Etemat);
    messageForm->addRow(QStringLiteral("Treść:"), Mtresc);
    messageForm->addRow(variables);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(server);
    layout->addWidget(message, 1);
}

void MailSettingsPage::load(const MailSettings& s) {
    EnadawcaNazwa->setText(s.senderName);
    EnadawcaAdres->setText(s.senderAddress);
    Eserwer->setText(s.host);
    shownSecurity_ = s.security;
    CBszyfrowanie->setCurrentText(SecurityText(s.security));
    SEport->setValue(s.port);
    Elogin->setText(s.login);
    // The password for this host, port and login, from the run's memory or from the remembered
    // file.
    Ehaslo->setText(MailPassword::find(s));
    CBzapamietaj->setChecked(MailPassword::remembers(s));
    Ecertyfikat->setText(s.caFile);
    Etemat->setText(s.subjectTemplate);
    Mtresc->setPlainText(s.bodyTemplate);
}

MailSettings MailSettingsPage::shown() const {
    MailSettings s;
    s.senderName = EnadawcaNazwa->text().trimmed();
    s.senderAddress = EnadawcaAdres->text().trimmed();
    s.host = Eserwer->text().trimmed();
    s.port = SEport->value();
    // std::max turns -1, which the combo reports when no row is current, into the first row.
    s.security = kSecurities[std::max(0, CBszyfrowanie->currentIndex())];
    s.login = Elogin->text().trimmed();
    s.caFile = Ecertyfikat->text().trimmed();
    s.subjectTemplate = Etemat->text();
    s.bodyTemplate = Mtresc->toPlainText();
    return s;
}

// A port left at the previous choice's usual one follows the new choice.
void MailSettingsPage::securityChanged() {
    const SmtpSecurity chosen = kSecurities[std::max(0, CBszyfrowanie->currentIndex())];
    // Switching from StartTls at 587 to SSL/TLS sets 465; a custom port such as 2525 is left as it
    // is.
    if (SEport->value() == DefaultSmtpPort(shownSecurity_))
        SEport->setValue(DefaultSmtpPort(chosen));
    shownSecurity_ = chosen;
}

bool MailSettingsPage::save(IniFile& ini, QString* error) {
    const MailSettings s = shown();
    // An empty sender address is allowed; only a wrong one that was filled in stops the save,
    // before anything is written.
    if (!s.senderAddress.isEmpty() && !IsMailAddress(s.senderAddress)) {
        *error = QStringLiteral("\"%1\" nie jest poprawnym adresem e-mail nadawcy.")
                     .arg(s.senderAddress);
        return false;
    }
    if (!StoreMailSettings(ini, s)) {
        *error = QStringLiteral("Nie można zapisać ustawień w pliku \"%1\".").arg(ini.path());
        return false;
    }
    // Without a login, no password is kept for the run or in the file.
    if (s.login.isEmpty())
        return true;
    // The typed password serves the run whether or not it is remembered; with the box unchecked,
    // any remembered password for this server and login is then forgotten.
    MailPassword::setForRun(s, Ehaslo->text());
    if (!CBzapamietaj->isChecked()) {
        MailPassword::forget(s);
        return true;
    }
    // This runs after the settings file was written, so a false result here leaves the settings
    // stored and only the password file unwritten.
    return MailPassword::remember(s, Ehaslo->text(), error);
}

} // namespace kw
