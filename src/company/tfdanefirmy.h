#pragma once

#include "catalogues/clients.h"
#include "company/company_data.h"

#include <QDialog>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kw {

// "Dane twojej firmy": the seller's own data, the default bank account and the logo.
// Until a company row is saved the window cannot be left except by ending the program.
class TFDaneFirmy : public QDialog {
    Q_OBJECT
public:
    // The result of exec() when the user chose to end the program on the first run.
    static constexpr int EndProgram = 2;

    explicit TFDaneFirmy(QWidget* parent = nullptr);

    // Opened after the very first save, while this window is hidden (the settings window).
    void setAfterFirstSave(std::function<void()> hook) { afterFirstSave_ = std::move(hook); }
    // "Podłącz do bazy sieciowej"; the link does nothing while this is empty.
    // It returns true when the wizard closed with OK; the program then ends.
    void setConnectionWizard(std::function<bool()> hook) { connectionWizard_ = std::move(hook); }

    // The save of "Zapisz": false when a check or the database stopped it (the window
    // stays open with what was typed).
    bool save();
    // "Anuluj" and Escape: refused with a notice while no company row exists.
    void reject() override;
    // The logo links: "ADD" loads a picture, "DEL" removes the logo.
    void logoLink(const QString& target);
    QString logoShown() const { return logoShown_; }

    QPlainTextEdit* Mnazwa;
    QLineEdit* Eprefix;
    QLineEdit* Enip;
    QLineEdit* Eregon;
    QLineEdit* Eadres;
    QLineEdit* Ekod;
    QLineEdit* Emiasto;
    QLineEdit* EnrTel;
    QLineEdit* EnrFax;
    QLineEdit* Email;
    QLineEdit* Ewww;
    QLineEdit* EmiejsceWystawienia;
    QLineEdit* EKonBanNazwa;
    QLineEdit* EKonBanNr;
    QLabel* Ilogo;
    QLabel* LpodlaczSiec;
    QPushButton* Bzapisz;
    QPushButton* Banuluj;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildCompanyGroup();
    QWidget* buildBankGroup();
    QWidget* buildLogoGroup();
    QWidget* buildBottomRow();
    void load();
    // The single-line fields with the company field each shows.
    std::vector<std::pair<QLineEdit*, QString CompanyData::*>> lineFields() const;
    void fillFields(const CompanyData& data);
    CompanyData fieldData() const;
    void showLogo();
    void loadLogo();
    void removeLogo();
    void openConnectionWizard();

    CompanyDataLogic logic_;
    PostcodeCityHelp postcodeHelp_; // fills the city from the postcode, never over a typed one
    QString logoShown_;             // the file the preview shows, empty for the placeholder
    std::function<void()> afterFirstSave_;
    std::function<bool()> connectionWizard_;
};

} // namespace kw
