#pragma once

#include "catalogues/import_table.h"

#include <QByteArray>
#include <QString>

namespace kw {

// The first worksheet of an Excel 97-2003 workbook (BIFF8 in a compound file) held in
// `bytes`: every cell as the spreadsheet showed it, formula cells with the result saved
// with them. `name` is the file name the messages give. Throws ImportFileError for a
// damaged, protected or older workbook.
ImportTable ReadXlsWorkbook(const QByteArray& bytes, const QString& name);

} // namespace kw
