#include "catalogues/import_reader.h"

#include <QFile>
#include <freexl.h>

namespace kw {

namespace {

QString damagedText(const QString& path) {
    return QStringLiteral("Plik \"%1\" nie jest poprawnym skoroszytem XLS.")
        .arg(ImportFileName(path));
}

// Closes the workbook however reading ends.
class XlsHandle {
public:
    ~XlsHandle() {
        if (handle_)
            freexl_close(handle_);
    }
    const void* handle_ = nullptr;
};

QString cellText(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return ImportNumberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    default:
        return QString();
    }
}

} // namespace

ImportTable XlsImportReader::read(const QString& path) const {
    if (!QFile::exists(path))
        throw ImportFileError(
            QStringLiteral("Nie można otworzyć pliku \"%1\".").arg(ImportFileName(path)));
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.handle_) != FREEXL_OK)
        throw ImportFileError(damagedText(path));
    unsigned int password = 0;
    if (freexl_get_info(xls.handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        throw ImportFileError(
            QStringLiteral("Skoroszyt \"%1\" jest chroniony hasłem.").arg(ImportFileName(path)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.handle_, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.handle_, &rows, &columns) != FREEXL_OK)
        throw ImportFileError(damagedText(path));
    if (qsizetype(rows) * columns > ImportTable::kMaxCells)
        throw ImportFileError(QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));

    ImportTable table;
    for (unsigned int r = 0; r < rows; ++r) {
        table.beginRow();
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle_, r, c, &value) != FREEXL_OK)
                throw ImportFileError(damagedText(path));
            table.appendCell(cellText(value));
        }
        table.endRow();
    }
    return table;
}

} // namespace kw
