#pragma once

#include "catalogues/catalogue_search.h"

#include <QString>
#include <QVector>

namespace kw {

class IniFile;

// Where a window keeps its search options in the settings file.
struct SearchOptionKeys {
    QString section;
    bool filterDefault = true;
};

// Reads "CBszukaj" (prefix mode, default off) and "CBszukajFiltr" (filter mode) of the
// settings file into the search.
void ReadSearchOptions(const IniFile& settings, IncrementalSearch& search,
                       const SearchOptionKeys& keys);
void SavePrefixMode(IniFile& settings, const SearchOptionKeys& keys, bool on);
void SaveFilterMode(IniFile& settings, const SearchOptionKeys& keys, bool on);

// Column widths kept in the file `gridIniPath` (ustawienia_grid.ini), keys "Col0", "Col1",
// ...; the designed widths are the defaults.
QVector<int> ReadGridWidths(const QString& gridIniPath, const QString& section,
                            const QVector<int>& defaults);
void WriteGridWidths(const QString& gridIniPath, const QString& section,
                     const QVector<int>& widths);

} // namespace kw
