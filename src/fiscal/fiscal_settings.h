#pragma once

#include "core/ini_file.h"

#include <QString>
#include <array>

namespace kw {

// The fiscal printer settings of section "DrukarkaFiskalna" in ustawienia.ini.
struct FiscalSettings {
    QString model;                      // "DrukFis_nazwa": "PosNet" or "Innova Profit"
    QString port;                       // "DrukFis_port"
    bool enabled = false;               // "DrukFis_ON": the printer is used
    bool usb = false;                   // "DrukFis_USB": DTR and RTS held on while open
    bool openDrawer = false;            // "DrukFis_SZUFLADA": open the drawer after a receipt
    bool receiptForEveryBill = false;   // "DrukFis_ParDoFak": a receipt for every new bill too
    std::array<QString, 3> footerLines; // "Drukfis_stopka1" .. "Drukfis_stopka3"
};

inline const QString kFiscalSection = QStringLiteral("DrukarkaFiskalna");
inline const QString kPosNet = QStringLiteral("PosNet");
inline const QString kInnovaProfit = QStringLiteral("Innova Profit");

// The serial port used when none is set: "COM1" on Windows, "/dev/ttyS0" elsewhere.
QString DefaultFiscalPort();

FiscalSettings ReadFiscalSettings(const IniFile& ini);
// Returns false when the file could not be written.
bool WriteFiscalSettings(IniFile& ini, const FiscalSettings& settings);

// The fiscal settings in force for this run (window thread only), for the windows and
// start-up to hand to the logic. Filled by the company settings load and by the program
// settings window when it stores them.
FiscalSettings& fiscalSettings();

} // namespace kw
