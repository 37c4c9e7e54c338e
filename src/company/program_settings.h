#pragma once

#include "company/company_settings.h"
#include "core/app_context.h"
#include "fiscal/fiscal_settings.h"
#include "fiscal/printer_status.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

namespace kw {

class Database;
class IniFile;

// What the program settings window decides: the lists it offers, the texts it shows,
// the save of the print options and the fiscal printer settings and operations.

inline const QStringList kCurrencies{QStringLiteral("PLN"), QStringLiteral("EUR"),
                                     QStringLiteral("SEK"), QStringLiteral("NOK"),
                                     QStringLiteral("USD"), QStringLiteral("GBP")};
inline const QStringList kPricePrecisions{QStringLiteral("0,01"), QStringLiteral("0,001"),
                                          QStringLiteral("0,0001")};
inline const QString kNoFiscalModel = QStringLiteral("Wybierz drukarkę");
inline const QStringList kFiscalModels{kNoFiscalModel, kPosNet, kInnovaProfit};

// `stored` when the list holds it, else the list's first item.
QString ListItemOr(const QStringList& items, const QString& stored);

// The number template a numbering choice proposes.
QString NumberTemplateFor(bool byMonth);

// The footer as printed: line 1 across, a rule, lines 2 and 3 on one row (3 on the
// right), lines 4 and 5 likewise. Lines are trimmed and shown as typed (escaped).
QString FooterPreviewHtml(const std::array<QString, 5>& lines);

// The footer menu beside lines 2 to 5.
enum class FooterChoice { CompanyName, CompanyAddress, CompanyPhone, Www, Email };
QString FooterChoiceCaption(FooterChoice choice);
QString FooterChoiceText(FooterChoice choice, const CompanySettings& company);

// After a change of the price precision: whether the warning question follows the
// notice (documents exist in `database` and the company's precision in force is not
// "0,01"). Throws DbError.
bool PriceChangeNeedsWarning(Database& database, const CompanySettings& company);

// "Lokalizacja bazy danych: ..." for the settings window (HTML): the server's name and
// database in server mode, else the database file.
QString DatabaseLocationText(bool serverMode, const ServerSettings& server,
                             const QString& databaseFile);

// The options as saved: the footer lines, currency and precision trimmed.
PrintOptions OptionsForSaving(PrintOptions options);
// Writes the number template (as typed), the numbering period and the print record
// into the company row, appending the row when `firmy` is empty. Throws DbError (also
// TextTooLong for a template longer than its column); nothing is written then.
void StoreProgramSettings(Database& database, const QString& numberTemplate, bool byMonth,
                          const PrintOptions& options);

// ---- fiscal printer ----

// The ports offered: "COM0" .. "COM100" on Windows; elsewhere the system's serial ports.
QStringList FiscalPortList();

// Writes the section "DrukarkaFiskalna" of the settings file `ini` and takes the values
// as the settings in force, `inForce`. `settings.enabled` is replaced by whether the
// printer is connected now.
void StoreFiscalSettings(IniFile& ini, FiscalSettings& inForce, FiscalSettings settings);

enum class ConnectOutcome { NoModel, Closed, Opened, OpenFailed };
// The connect button: closes a connected link, or opens the port for the model (the
// USB setting taken into the settings in force, `inForce`, first); a port that cannot be
// opened is told to the user with the reason. Never waits for the printer.
ConnectOutcome ToggleFiscalConnection(FiscalSettings& inForce, const QString& model,
                                      const QString& port, bool usb);
void SendDailyReport(const QString& model);
void SendPeriodReport(const QDate& from, const QDate& to, const QString& model);
void SendClock(const QDateTime& when);

// The status panel (HTML): captions and values, and the two columns of rates and totals.
inline const QString kStatusCaptions =
    QStringLiteral("Drukarka podłaczona:<BR>Nazwa drukarki:<BR>Wersja oprogramowania:<BR><BR>Stan "
                   "drukarki:<BR>Numer seryjny drukarki:");
QString PrinterStateText(bool connected);
QString StatusPanelText(const PrinterStatus& status);
QString RateCaptions();
QString TotalCaptions();
QString RatesText(const PrinterStatus& status);
QString TotalsText(const PrinterStatus& status);

} // namespace kw
