#pragma once

#include "catalogues/import_table.h"

#include <QAbstractTableModel>

namespace kw {

// Shows a loaded import file in a grid: row 0 (the headers) in bold, columns lettered
// as in a spreadsheet, rows numbered from 1. Cells are read from the table on demand.
class ImportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(ImportTable table);
    const ImportTable& table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ImportTable table_;
};

// "A", "B", ... "Z", "AA" ... for a column number from 0.
QString SpreadsheetColumnName(int column);

} // namespace kw
