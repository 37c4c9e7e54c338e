#pragma once

#include "catalogues/catalogue_search.h"

#include <QString>
#include <QVector>

namespace kw {

// Where a window keeps its search options in the settings file.
struct SearchOptionKeys {
    QString section;
    bool filterDefault = true;
};

// Reads "CBszukaj" (prefix mode, default off) and "CBszukajFiltr" (filter mode) into the search.
void ReadSearchOptions(IncrementalSearch& search, const SearchOptionKeys& keys);
void SavePrefixMode(const SearchOptionKeys& keys, bool on);
void SaveFilterMode(const SearchOptionKeys& keys, bool on);

// Column widths kept in ustawienia_grid.ini, keys "Col0", "Col1", ...; the designed
// widths are the defaults.
QVector<int> ReadGridWidths(const QString& section, const QVector<int>& defaults);
void WriteGridWidths(const QString& section, const QVector<int>& widths);

} // namespace kw
