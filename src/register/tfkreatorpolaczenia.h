#pragma once

#include "register/connection_wizard.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kw {

// The connection wizard: switches the program between the database file and a shared
// PostgreSQL database and stores the server settings (the password only in memory,
// or in libpq's password file when the user ticks "Zapamiętaj hasło").
class TFkreatorPolaczenia : public QDialog {
    Q_OBJECT
public:
    TFkreatorPolaczenia(Database& db, std::function<void()> reloadMainWindow,
                        QWidget* parent = nullptr);

    // Shows the wizard modally with the current process-wide values.
    int showWizard();
    // Set by the company data window just before it opens the wizard.
    void setOpenedFromCompanyData(bool opened) { openedFromCompanyData_ = opened; }
    bool openedFromCompanyData() const { return openedFromCompanyData_; }

    WizardFields fields() const;
    void showFields(const WizardFields& fields);

    // The buttons' work.
    void connectToServer();
    void saveSettings();

    QCheckBox* serverModeBox() const { return CBMSSQL; }
    QLineEdit* hostEdit() const { return ESQLhost; }
    QLineEdit* loginEdit() const { return ESQLLogin; }
    QLineEdit* passwordEdit() const { return ESQLhaslo; }
    QLineEdit* databaseEdit() const { return ESQLbaza; }
    QCheckBox* rememberBox() const { return CBzapamietaj; }
    QComboBox* sslModeBox() const { return CBszyfrowanie; }
    QLineEdit* caFileEdit() const { return EplikCA; }
    QPushButton* caFileButton() const { return BplikCA; }

    // "Wybierz..." beside the CA file: a file dialog.
    void chooseCaFile();

    void done(int result) override;

private:
    QWidget* buildTitleBand();
    QWidget* buildServerGroup();
    QWidget* buildEncryptionGroup();
    // The CA file is asked for only when the server's certificate is verified.
    void enableCaFile();

    ConnectionWizard logic_;
    bool openedFromCompanyData_ = false;
    QCheckBox* CBMSSQL = nullptr;
    QLineEdit* ESQLhost = nullptr;
    QLineEdit* ESQLLogin = nullptr;
    QLineEdit* ESQLhaslo = nullptr;
    QLineEdit* ESQLbaza = nullptr;
    QCheckBox* CBzapamietaj = nullptr;
    QComboBox* CBszyfrowanie = nullptr;
    QLineEdit* EplikCA = nullptr;
    QPushButton* BplikCA = nullptr;
};

} // namespace kw
