#pragma once

#include "catalogues/export_xlsx.h"

#include <QString>

namespace kw {

// The grid as an RTF document holding one table: a bold header row, then the rows.
// Letters outside ASCII are written as RTF Unicode escapes.
QByteArray GridToRtf(const GridExport& grid);
// Writes GridToRtf to a file. Returns an empty text on success, else the message to show.
QString ExportGridToRtf(const GridExport& grid, const QString& path);

} // namespace kw
