#pragma once

#include "db/party.h"

#include <QObject>
#include <QString>
#include <array>

namespace kw {

class Database;
class IniFile;

inline const QString kDefaultNumberTemplate = QStringLiteral("[rej]/[nr]/[rok]");
inline const QString kMonthNumberTemplate = QStringLiteral("[rej]/[nr]/[rok]/[mc]");
inline const QString kBuiltInTemplate = QStringLiteral("$drukdomyslny$");
inline const QString kDefaultThankYouLine = QStringLiteral("Dziękujemy i zapraszamy ponownie");

// The seller's print options, kept in firmy.ustawienia_print as tagged elements.
// Flags hold "T" (yes) or "N" (no).
struct PrintOptions {
    QString dataSprze = QStringLiteral("T");         // print the date of sale
    QString terminPlat = QStringLiteral("T");        // print the payment due date
    QString zwolniony = QStringLiteral("T");         // print the VAT exemption note
    QString niejestplatnikiem = QStringLiteral("N"); // print the "not a VAT payer" note
    QString stopka = QStringLiteral("T");            // print the footer band
    std::array<QString, 5> txt;                      // the five footer lines
    QString wal = QStringLiteral("PLN");             // currency code
    QString PodOdb = QStringLiteral("N");            // box for the recipient's signature
    QString PozDoZap = QStringLiteral("N");          // paid and remaining amounts
    QString CenZaok = QStringLiteral("0,01");        // price precision
    QString wydruk_NrKat = QStringLiteral("N");      // catalogue number under the item name
    QString kodQR = QStringLiteral("T");             // transfer QR code on bills

    bool operator==(const PrintOptions&) const = default;
};

// Reads a stored record (NULL, empty or damaged included) into normalised options.
// Footer lines come back as stored, the first one trimmed; empty lines are filled by
// FillFooterDefaults.
PrintOptions ReadPrintRecord(const QString& record);
// The record text in its fixed element order.
QString BuildPrintRecord(const PrintOptions& options);

// The in-memory company settings: the seller's identity (the party and its other
// contact fields), the numbering settings and the print options. One instance for the whole run;
// text fields are empty and the company id is -1 until the first load.
struct CompanySettings : Party {
    qint64 companyId = -1;
    QString placeOfIssue;
    QString phone;
    QString fax;
    QString www;

    QString numberTemplate = kDefaultNumberTemplate;
    QString numberingPeriod = QStringLiteral("R"); // "M": numbers run within a month
    // Becomes the month form at the first load that finds month numbering and keeps it
    // for the rest of the run.
    QString receiptNumberTemplate = kDefaultNumberTemplate;

    PrintOptions print;
    bool colourPrinting = true;              // "DRUKARKA"/"KOLOR"
    QString billTemplate = kBuiltInTemplate; // "WYDRUK"/"def_szablon_Rachunek"

    QString archiveFolder;         // where database copies go; ends with "/"
    bool copyButtonVisible = true; // the main window's copy button (single-workstation file only)
    QString infoLabel;             // the main window's information label (HTML)

    bool numbersByMonth() const { return numberingPeriod == QStringLiteral("M"); }
};

// The process-wide company settings (window thread only).
CompanySettings& companySettings();

// Fills every empty footer line with its default worked out from the company fields.
void FillFooterDefaults(PrintOptions& options, const CompanySettings& company);

// Reads the company row of `database` and the print choices of the settings file `ini`
// into `settings`, settles the archive folder (the configured one, else "archiwum" in
// `dataDir`) and the main window texts. Without a company row the company fields keep
// what they held. True when the row was found. Database errors reach the caller.
bool ReadCompanySettings(Database& database, const IniFile& ini, const QString& dataDir,
                         CompanySettings& settings);

// Tells the windows that hold company texts that a load finished.
class CompanySettingsEvents : public QObject {
    Q_OBJECT
public:
    static CompanySettingsEvents& instance();

Q_SIGNALS:
    void loaded();
};

inline CompanySettingsEvents& companySettingsEvents() {
    return CompanySettingsEvents::instance();
}

} // namespace kw
