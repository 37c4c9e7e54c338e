#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace kw {

// A grid as it is exported: the columns shown, in order, and the rows the grid lets
// through. Texts are written as they are; numeric columns are written as numbers.
struct GridExportColumn {
    QString header;
    int widthPx = 80;
    bool rightAligned = false;
    bool numeric = false;
    int decimals = 2; // numeric columns only
};

struct GridExport {
    QVector<GridExportColumn> columns;
    QVector<QVector<QVariant>> rows; // one value per column
};

// The text of one exported cell: numbers with a decimal comma and blank thousands
// separators, anything else as it is.
QString GridExportCellText(const GridExportColumn& column, const QVariant& value);

// The message shown when an export file cannot be written.
QString ExportWriteErrorText(const QString& path);

// Writes the grid as an .xlsx workbook with one sheet: a bold header row, then the
// rows. Returns an empty text on success, else the message to show.
QString ExportGridToXlsx(const GridExport& grid, const QString& path);

} // namespace kw
