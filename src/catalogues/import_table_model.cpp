/*
 * Presents a loaded ImportTable to Qt views as a read-only, flat table model. Cell text is fetched
 * from the table only when a view asks for it. Replacing the table resets the whole model, and
 * headers are spreadsheet letters across and 1-based numbers down.
 */
#include "catalogues/import_table_model.h"

#include <QFont>

namespace kw {

QString SpreadsheetColumnName(int column) {
    QString name;
    // Bijective base 26. For column 27: n = 28 gives 'B', then n = 27 / 26 = 1 gives 'A', so the
    // result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

void ImportTableModel::setTable(ImportTable table) {
    // The reset tells attached views to drop every index and re-read the row and column counts of
    // the new table.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int ImportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int ImportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant ImportTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return table_.text(index.row(), index.column());
    // Row 0 holds the file's headers, so it alone is drawn bold.
    if (role == Qt::FontRole && index.row() == 0) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant ImportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? QVariant(SpreadsheetColumnName(section))
                                         : QVariant(section + 1);
}

} // namespace kw
