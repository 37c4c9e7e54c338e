#pragma once

#include "mail/mail_settings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace kw {

// The "E-mail" page of the program settings: sender, SMTP server, security, login and
// password, and the subject and body templates with their variables listed.
class MailSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit MailSettingsPage(QWidget* parent = nullptr);

    void load(const MailSettings& settings);
    MailSettings shown() const;
    // Checks and stores the page (settings file, password as the user chose). False
    // with a Polish `error` when a field is wrong; nothing is stored then.
    bool save(IniFile& ini, QString* error);

private:
    void securityChanged();

    QLineEdit* EnadawcaNazwa;
    QLineEdit* EnadawcaAdres;
    QLineEdit* Eserwer;
    QSpinBox* SEport;
    QComboBox* CBszyfrowanie;
    QLineEdit* Elogin;
    QLineEdit* Ehaslo;
    QCheckBox* CBzapamietaj;
    QLineEdit* Ecertyfikat;
    QLineEdit* Etemat;
    QPlainTextEdit* Mtresc;
    SmtpSecurity shownSecurity_ = SmtpSecurity::StartTls;
};

} // namespace kw
