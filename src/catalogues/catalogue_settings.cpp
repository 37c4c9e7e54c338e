/*
 * Keeps a window's search options and its grid column widths in ini files. ReadSearchOptions loads
 * prefix mode and filter mode into an IncrementalSearch from the window's section, and each save
 * function writes one of the two back on its own. The width functions read and write the keys
 * Col0, Col1, ... of a separate grid file.
 */
#include "catalogues/catalogue_settings.h"

#include "core/ini_file.h"

namespace kw {

namespace {
const QString kPrefixKey = QStringLiteral("CBszukaj");
const QString kFilterKey = QStringLiteral("CBszukajFiltr");
} // namespace

void ReadSearchOptions(const IniFile& settings, IncrementalSearch& search,
                       const SearchOptionKeys& keys) {
    search.setPrefixMode(settings.readBool(keys.section, kPrefixKey, false));
    // Filter mode goes through setFilterMode rather than a plain setter, so reading it can change
    // the rows the search shows.
    search.setFilterMode(settings.readBool(keys.section, kFilterKey, keys.filterDefault));
}

void SavePrefixMode(IniFile& settings, const SearchOptionKeys& keys, bool on) {
    settings.writeBool(keys.section, kPrefixKey, on);
}

void SaveFilterMode(IniFile& settings, const SearchOptionKeys& keys, bool on) {
    settings.writeBool(keys.section, kFilterKey, on);
}

QVector<int> ReadGridWidths(const QString& gridIniPath, const QString& section,
                            const QVector<int>& defaults) {
    const IniFile ini(gridIniPath);
    QVector<int> widths;
    // One width per designed default, which is also the fallback passed to readInteger; a stored
    // negative width is raised to 0.
    for (int c = 0; c < defaults.size(); ++c)
        widths.append(
            std::max(0, ini.readInteger(section, QStringLiteral("Col%1").arg(c), defaults[c])));
    return widths;
}

void WriteGridWidths(const QString& gridIniPath, const QString& section,
                     const QVector<int>& widths) {
    QVector<IniFile::KeyValue> values;
    for (int c = 0; c < widths.size(); ++c)
        values.append({QStringLiteral("Col%1").arg(c), QString::number(widths[c])});
    // All widths go out in one writeValues call for the section.
    IniFile(gridIniPath).writeValues(section, values);
}

} // namespace kw
