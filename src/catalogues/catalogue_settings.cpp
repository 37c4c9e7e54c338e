#include "catalogues/catalogue_settings.h"

#include "core/app_context.h"
#include "core/ini_file.h"

namespace kw {

namespace {
const QString kPrefixKey = QStringLiteral("CBszukaj");
const QString kFilterKey = QStringLiteral("CBszukajFiltr");
} // namespace

void ReadSearchOptions(IncrementalSearch& search, const SearchOptionKeys& keys) {
    IniFile& ini = app().settings();
    search.setPrefixMode(ini.readBool(keys.section, kPrefixKey, false));
    search.setFilterMode(ini.readBool(keys.section, kFilterKey, keys.filterDefault));
}

void SavePrefixMode(const SearchOptionKeys& keys, bool on) {
    app().settings().writeBool(keys.section, kPrefixKey, on);
}

void SaveFilterMode(const SearchOptionKeys& keys, bool on) {
    app().settings().writeBool(keys.section, kFilterKey, on);
}

QVector<int> ReadGridWidths(const QString& section, const QVector<int>& defaults) {
    const IniFile ini(app().gridIniPath());
    QVector<int> widths;
    for (int c = 0; c < defaults.size(); ++c)
        widths.append(
            std::max(0, ini.readInteger(section, QStringLiteral("Col%1").arg(c), defaults[c])));
    return widths;
}

void WriteGridWidths(const QString& section, const QVector<int>& widths) {
    QVector<IniFile::KeyValue> values;
    for (int c = 0; c < widths.size(); ++c)
        values.append({QStringLiteral("Col%1").arg(c), QString::number(widths[c])});
    IniFile(app().gridIniPath()).writeValues(section, values);
}

} // namespace kw
