/*
 * Maps the fiscal printer settings to and from keys of one ini section and holds the copy in force
 * for the run. Reading and writing are separate calls on a given IniFile, and fiscalSettings
 * returns a single function-local instance that callers change in place.
 */
#include "fiscal/fiscal_settings.h"

namespace kw {
namespace {
const QString kModelKey = QStringLiteral("DrukFis_nazwa");
const QString kPortKey = QStringLiteral("DrukFis_port");
const QString kEnabledKey = QStringLiteral("DrukFis_ON");
const QString kUsbKey = QStringLiteral("DrukFis_USB");
const QString kDrawerKey = QStringLiteral("DrukFis_SZUFLADA");
const QString kEveryBillKey = QStringLiteral("DrukFis_ParDoFak");

QString footerKey(int index) {
    // Index 0 gives "Drukfis_stopka1".
    return QStringLiteral("Drukfis_stopka%1").arg(index + 1);
}
} // namespace

QString DefaultFiscalPort() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyS0");
#endif
}

FiscalSettings ReadFiscalSettings(const IniFile& ini) {
    FiscalSettings s;
    s.model = ini.readString(kFiscalSection, kModelKey);
    // A missing port falls back to the platform default, and missing flags read as false.
    s.port = ini.readString(kFiscalSection, kPortKey, DefaultFiscalPort());
    s.enabled = ini.readBool(kFiscalSection, kEnabledKey, false);
    s.usb = ini.readBool(kFiscalSection, kUsbKey, false);
    s.openDrawer = ini.readBool(kFiscalSection, kDrawerKey, false);
    s.receiptForEveryBill = ini.readBool(kFiscalSection, kEveryBillKey, false);
    for (int i = 0; i < int(s.footerLines.size()); ++i)
        s.footerLines[i] = ini.readString(kFiscalSection, footerKey(i));
    return s;
}

bool WriteFiscalSettings(IniFile& ini, const FiscalSettings& s) {
    // All keys, footer lines included, go to the file in one writeValues call. Its result is the
    // function's result.
    QVector<IniFile::KeyValue> values = {{kModelKey, s.model},
                                         {kPortKey, s.port},
                                         {kUsbKey, IniFile::boolText(s.usb)},
                                         {kEnabledKey, IniFile::boolText(s.enabled)},
                                         {kDrawerKey, IniFile::boolText(s.openDrawer)},
                                         {kEveryBillKey, IniFile::boolText(s.receiptForEveryBill)}};
    for (int i = 0; i < int(s.footerLines.size()); ++i)
        values.append({footerKey(i), s.footerLines[i].trimmed()});
    return ini.writeValues(kFiscalSection, values);
}

FiscalSettings& fiscalSettings() {
    // Built on first call. The designated initializer gives the port a default even before any
    // settings are loaded.
    static FiscalSettings settings{.port = DefaultFiscalPort()};
    return settings;
}

} // namespace kw
