#pragma once

#include "company/company_settings.h"
#include "company/program_settings.h"

#include <QDialog>
#include <QTimer>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kw {

// "Ustawienia programu": the options that shape documents and printouts, and the
// connection to the fiscal printer with its reports and clock.
class MailSettingsPage;

class TFustawienia : public QDialog {
    Q_OBJECT
public:
    explicit TFustawienia(QWidget* parent = nullptr);

    // "Zapisz": stores the options and the fiscal settings, reloads the company settings
    // and closes with OK. False when the database refused the write (the window stays).
    bool save();
    // Closing without OK still stores the fiscal settings; every close stops the timer.
    void done(int result) override;

    // The footer menu of line `line` (1 to 4).
    void chooseFooter(int line, FooterChoice choice);
    // The status timer's work, also callable by tests.
    void refreshStatus();
    QTimer& statusTimer() { return statusTimer_; }

    QTabWidget* pages;
    MailSettingsPage* mailPage;
    // "Ustawienia ogólne"
    QRadioButton* CBROK;
    QRadioButton* CBMC;
    QLineEdit* Erejestr;
    QCheckBox* CBdataSprzedazy;
    QCheckBox* CBTerZap;
    QCheckBox* CBzwolniony;
    QCheckBox* CBniejestplatnikiem;
    QCheckBox* CBPodOdb;
    QCheckBox* CBPozDoZapl;
    QCheckBox* CBkodQR;
    QCheckBox* CBDrukNrKat;
    QComboBox* CBCenZaok;
    QLabel* Lwaluta;
    QComboBox* CBwaluta;
    QCheckBox* CBstopka;
    std::array<QLineEdit*, 5> Estopka;    // E0 .. E4
    std::array<QPushButton*, 4> Bwybierz; // beside E1 .. E4
    QLabel* LstopkaPodglad;
    // "Drukarki fiskalne"
    QComboBox* CBDrukFis_nazwa;
    QComboBox* CBDrukFis_port;
    QCheckBox* CBDrukFis_usb;
    QPushButton* GBpolacz;
    QCheckBox* CBDrukFis_szuflada;
    QCheckBox* CBDrukFis_ParDoFak;
    std::array<QLineEdit*, 3> EFis_stopka;
    QDateEdit* DraportOd;
    QDateEdit* DraportDo;
    QPushButton* BraportDobowy;
    QPushButton* BraportOkresowy;
    QDateTimeEdit* DTczas;
    QPushButton* BustawZegar;
    QLabel* Lstatus;
    QLabel* Lstawki;
    QLabel* Lsumy;
    // Bottom
    QLabel* LlokalizacjaBazy;
    QPushButton* Bzapisz;
    QPushButton* Banuluj;
    QPushButton* Bzakoncz;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildNumberingGroup();
    QWidget* buildPrintGroup();
    QWidget* buildFooterGroup();
    QWidget* buildFiscalPage();
    QWidget* buildConnectionGroup();
    QWidget* buildReportsGroup();
    QWidget* buildStatusGroup();
    QWidget* buildBottomRow();
    void loadGeneralPage();
    void loadFiscalPage();
    PrintOptions shownOptions() const;
    FiscalSettings shownFiscalSettings() const;
    void redrawFooter();
    void priceChanged();
    void toggleConnection();
    void dailyReport();
    void periodReport();
    void setPrinterClock();

    QTimer statusTimer_;
    bool loading_ = false;
};

} // namespace kw
