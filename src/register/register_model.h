#pragma once

#include <QHash>

#include "register/document_register.h"

#include <QAbstractTableModel>
#include <vector>

namespace kw {

// The rows of the document register for its grid, with the register's cell colours:
// the sort column highlighted, unpaid amounts red and overdue ones bold, converted
// pro-formas and receipts grey, and the user's colour marks.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RegisterModel(QObject* parent = nullptr);

    static QString headerText(int column);
    // Built-in width of a column; hidden columns are 0 wide.
    static int builtInWidth(int column);

    // Takes the rows of a load with their totals (computed here when not given).
    void setRows(std::vector<RegisterRow> rows);
    void setRows(std::vector<RegisterRow> rows, const RegisterTotals& totals);
    // The rows in the order the grid shows them.
    RegisterRowsInOrder rows() const { return {rows_, order_}; }
    const RegisterTotals& totals() const { return totals_; }
    // Shows the rows held sorted by `column`, without reading them again; the column
    // becomes the sort column. The rows stay where they are held: only the order in
    // which the grid shows them changes.
    void sortRows(int column, bool descending);
    const RegisterRow* rowAt(int row) const;

    int sortColumn() const { return sortColumn_; }
    void setSortColumn(int column);

    // Takes a new colour mark into the shown row at once.
    void setRowColor(int row, int color);
    // The documents sent by e-mail, with the time of the last sending: their number
    // carries a mark ("Wysłano") and the time in its tool tip.
    void setSentTimes(QHash<qint64, QString> sentTimes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVariant displayText(const RegisterRow& row, int column) const;
    QVariant background(const RegisterRow& row, int column) const;
    QVariant foreground(const RegisterRow& row, int column) const;
    QVariant font(const RegisterRow& row, int column) const;
    QVariant sentMark(const RegisterRow& row, int role) const;

    std::vector<RegisterRow> rows_; // as loaded
    std::vector<int> order_;        // the grid's row i shows rows_[order_[i]]
    // Of rows_, kept between header clicks; declared after rows_, so that its worker,
    // which reads them, stops before they go.
    RegisterSortKeys sortKeys_;
    QHash<qint64, QString> sentTimes_;
    RegisterTotals totals_;
    // Today as "yyyy-MM-dd", read from the clock when the rows are loaded: the font of
    // every overdue cell compares against it, so the clock is not read per cell.
    QString todayText_;
    int sortColumn_ = ColIssueDate;
};

} // namespace kw
