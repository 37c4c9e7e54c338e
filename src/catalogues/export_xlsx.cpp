#include "catalogues/export_xlsx.h"

#include "core/c_numeric_scope.h"
#include "core/values.h"

#include <QDir>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace kw {

QString GridExportCellText(const GridExportColumn& column, const QVariant& value) {
    if (!column.numeric || value.isNull())
        return value.toString();
    return FormatWithDecimals(value, column.decimals);
}

QString ExportWriteErrorText(const QString& path) {
    return QStringLiteral("Nie można zapisać pliku \"%1\".\nSprawdź, czy folder istnieje, czy "
                          "masz prawo zapisu i czy plik nie jest otwarty w innym programie.")
        .arg(QDir::toNativeSeparators(path));
}

namespace {
// Excel measures column widths in characters of its default font (about 7 pixels).
double pixelsToCharacters(int px) {
    return px <= 5 ? 1.0 : (px - 5) / 7.0;
}

QByteArray numberFormat(int decimals) {
    return decimals <= 0 ? QByteArray("#,##0") : "#,##0." + QByteArray(decimals, '0');
}
} // namespace

QString ExportGridToXlsx(const GridExport& grid, const QString& path) {
    const QFileInfo target(path);
    if (path.isEmpty() || !target.absoluteDir().exists() ||
        (target.exists() && !target.isWritable()))
        return ExportWriteErrorText(path);
    // libxlsxwriter writes numbers and column widths with printf ("%.16G", "%g"): under a
    // locale with a decimal comma the sheet would hold "89,99", which is no number.
    const CNumericScope numbersWithPoint;
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(fileName.constData());
    if (!workbook)
        return ExportWriteErrorText(path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // Printed from a spreadsheet program: landscape, every column on the page's width
    // (as many pages down as needed), the header row on every page.
    worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    QVector<lxw_format*> cellFormats;
    for (int c = 0; c < grid.columns.size(); ++c) {
        const GridExportColumn& column = grid.columns[c];
        lxw_format* format = workbook_add_format(workbook);
        if (column.numeric)
            format_set_num_format(format, numberFormat(column.decimals).constData());
        if (column.rightAligned)
            format_set_align(format, LXW_ALIGN_RIGHT);
        cellFormats.append(format);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), pixelsToCharacters(column.widthPx),
                             nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), column.header.toUtf8().constData(), bold);
    }
    for (int r = 0; r < grid.rows.size(); ++r) {
        const auto& row = grid.rows[r];
        for (int c = 0; c < grid.columns.size() && c < row.size(); ++c) {
            const QVariant& value = row[c];
            if (value.isNull())
                continue;
            const auto excelRow = lxw_row_t(r + 1);
            if (grid.columns[c].numeric)
                worksheet_write_number(sheet, excelRow, lxw_col_t(c), value.toDouble(),
                                       cellFormats[c]);
            else
                worksheet_write_string(sheet, excelRow, lxw_col_t(c),
                                       value.toString().toUtf8().constData(), cellFormats[c]);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? QString() : ExportWriteErrorText(path);
}

} // namespace kw
