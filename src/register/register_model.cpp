/*
 * Serves the document register to its grid as a flat table. Rows stay in rows_ in the order they
 * were loaded and are shown through order_. A header sort therefore only rewrites order_ and moves
 * persistent indexes, while setRows resets the model, clearing the sort keys before the rows
 * change and starting background key making after. data sends each role to a helper that derives
 * text, colour, font or the sent mark from the row, the sort column and the date taken at load.
 * rowAt is where a grid row maps to a held row.
 */
#include "register/register_model.h"

#include "core/clock.h"
#include "db/send_log.h"

#include <QBrush>
#include <QFont>
#include <numeric>

namespace kw {
namespace {

// Pale yellow for every cell of the sort column; it takes precedence over a row's colour mark.
const QColor kSortColumnBackground(255, 255, 128);
const QColor kConvertedText(128, 128, 128);

bool isRightAligned(int column) {
    switch (column) {
    case ColValue:
    case ColUnpaid:
    case ColIssueDate:
    case ColDays:
    case ColDueDate:
        return true;
    default:
        return false;
    }
}

QFont boldFont() {
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

RegisterModel::RegisterModel(QObject* parent)
    : QAbstractTableModel(parent) {}

QString RegisterModel::headerText(int column) {
    // Indexed by RegisterColumn, so it must keep kRegisterColumnCount entries in the enum's order;
    // a column outside that range gets an empty header.
    static const char* const headers[] = {"Rejestr",
                                          "Nazwa klienta",
                                          "Nip klienta",
                                          "Wartość",
                                          "Do zapłaty",
                                          "Data wys.",
                                          "Sposób zapłaty",
                                          "Dni",
                                          "Termin zapłaty",
                                          "rej",
                                          "nr",
                                          "mc",
                                          "rok",
                                          "id",
                                          "Opcje",
                                          "wplacono",
                                          "TypDok",
                                          "ProForma_DoRaNr",
                                          "Paragon_DoRaNr",
                                          "kolor"};
    return column >= 0 && column < kRegisterColumnCount ? QString::fromUtf8(headers[column])
                                                        : QString();
}

int RegisterModel::builtInWidth(int column) {
    // Hidden columns (rej through id, and wplacono through kolor) are 0 wide; the options column
    // is 80.
    static const int widths[] = {80, 131, 80, 65, 70, 80, 80, 25, 80, 0,
                                 0,  0,   0,  0,  80, 0,  0,  0,  0,  0};
    return column >= 0 && column < kRegisterColumnCount ? widths[column] : 0;
}

void RegisterModel::setRows(std::vector<RegisterRow> rows) {
    // The totals are summed before the rows are moved into the other overload.
    const RegisterTotals sums = DocumentRegister::totals(rows);
    setRows(std::move(rows), sums);
}

void RegisterModel::setRows(std::vector<RegisterRow> rows, const RegisterTotals& totals) {
    beginResetModel();
    sortKeys_.clear(); // before the rows its worker reads go
    rows_ = std::move(rows);
    // The identity order shows the load's own order: three rows give order_ {0, 1, 2}. sortColumn_
    // is left as it was.
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // The keys of a header click made while the user looks at the rows, so that the
    // first click on a column of names does not wait for them.
    sortKeys_.makeInBackground(rows_);
    totals_ = totals;
    // Compared as text, which orders correctly for "yyyy-MM-dd"; a grid left open past midnight
    // keeps the old date until the next load.
    todayText_ = clock().today().toString(QStringLiteral("yyyy-MM-dd"));
    endResetModel();
}

void RegisterModel::sortRows(int column, bool descending) {
    // With the kept keys, a column already sorted once, or prepared by the worker, is not keyed
    // again.
    std::vector<int> order = DocumentRegister::sortedOrder(rows_, column, descending, &sortKeys_);
    // The same rows in another order: a layout change, not a reset, so the grid keeps
    // its state and the current cell and the selection stay on their documents.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index (current cell, selection) goes through the old order_ to its held row,
    // then through shownAt to its new grid row: with old order_ {2, 0, 1} and new order {0, 1, 2},
    // grid row 0 holds row 2 and moves to grid row 2.
    const QModelIndexList kept = persistentIndexList();
    if (!kept.isEmpty()) {
        std::vector<int> shownAt(order.size()); // the new grid row of each row held
        for (size_t i = 0; i < order.size(); ++i)
            shownAt[size_t(order[i])] = int(i);
        QModelIndexList moved;
        for (const QModelIndex& old : kept)
            moved << index(shownAt[size_t(order_[size_t(old.row())])], old.column());
        changePersistentIndexList(kept, moved);
    }
    // Replaced only after the persistent indexes were mapped, since the mapping reads the old
    // order.
    order_ = std::move(order);
    sortColumn_ = column;
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Every header repaints so the bold font moves to the new sort column.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kRegisterColumnCount - 1);
}

const RegisterRow* RegisterModel::rowAt(int row) const {
    // Out-of-range rows give nullptr, which data and setRowColor check before reading a row.
    return row >= 0 && row < static_cast<int>(order_.size()) ? &rows_[size_t(order_[size_t(row)])]
                                                             : nullptr;
}

void RegisterModel::setSortColumn(int column) {
    if (column == sortColumn_)
        return;
    sortColumn_ = column;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kRegisterColumnCount - 1);
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kRegisterColumnCount - 1));
}

void RegisterModel::setRowColor(int row, int color) {
    if (!rowAt(row))
        return;
    // The colour is written to the held row behind the grid row, so it stays with the document
    // after later sorts.
    rows_[size_t(order_[size_t(row)])].color = color;
    Q_EMIT dataChanged(index(row, 0), index(row, kRegisterColumnCount - 1));
}

int RegisterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RegisterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kRegisterColumnCount;
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const {
    const RegisterRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(*row, column);
    case Qt::TextAlignmentRole:
        if (column == ColOptions)
            return int(Qt::AlignCenter);
        return int((isRightAligned(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return background(*row, column);
    case Qt::ForegroundRole:
        return foreground(*row, column);
    case Qt::FontRole:
        return font(*row, column);
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
        return column == ColNumber ? sentMark(*row, role) : QVariant();
    default:
        return {};
    }
}

void RegisterModel::setSentTimes(QHash<qint64, QString> sentTimes) {
    sentTimes_ = std::move(sentTimes);
    // Only the number column's decoration and tool tip are signalled, the roles sentMark serves.
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0, ColNumber), index(rowCount() - 1, ColNumber),
                           {Qt::DecorationRole, Qt::ToolTipRole});
}

// The mark of a document sent by e-mail: a small envelope beside its number, and
// "Wysłano e-mailem" with the time as its tool tip.
QVariant RegisterModel::sentMark(const RegisterRow& row, int role) const {
    // Looked up by document ID rather than grid row, so marks follow their documents through
    // sorting and reloads.
    const auto sent = sentTimes_.constFind(row.id);
    if (sent == sentTimes_.constEnd())
        return {};
    if (role == Qt::ToolTipRole)
        return SentMarkToolTip(*sent);
    return SentMarkPixmap();
}

QVariant RegisterModel::displayText(const RegisterRow& row, int column) const {
    switch (column) {
    case ColNumber:
        return row.number;
    case ColClientName:
        return row.clientName;
    case ColClientNip:
        return row.clientNip;
    case ColValue:
        return row.valueText();
    case ColUnpaid:
        return row.unpaidText();
    case ColIssueDate:
        return row.issueDate;
    case ColPaymentMethod:
        return row.paymentMethod;
    case ColDays:
        return row.days;
    case ColDueDate:
        return row.dueDate;
    case ColRej:
        return row.rej;
    case ColNr:
        return row.nr;
    case ColMonth:
        return row.month;
    case ColYear:
        return row.year;
    case ColId:
        return QString::number(row.id);
    case ColPaid:
        // The hidden paid and colour columns give numbers, not formatted text.
        return row.paid;
    case ColKind:
        return row.kind;
    case ColProFormaLink:
        return row.proFormaLink;
    case ColReceiptLink:
        return row.receiptLink;
    case ColColor:
        return row.color;
    default: // the options column draws its links itself
        return {};
    }
}

QVariant RegisterModel::background(const RegisterRow& row, int column) const {
    if (column == sortColumn_)
        return QBrush(kSortColumnBackground);
    // Colour values up to 10 draw no background; larger ones are turned into a QColor with red in
    // the low byte.
    if (row.color > 10)
        return QBrush(DocumentRegister::colorFromValue(row.color));
    return {};
}

QVariant RegisterModel::foreground(const RegisterRow& row, int column) const {
    // Grey for converted documents wins over the red of an unpaid amount.
    if (row.isConverted())
        return QBrush(kConvertedText);
    const auto unpaid = row.unpaid();
    // A NULL value has no unpaid amount and so is never red; neither is zero or a negative amount.
    if (column == ColUnpaid && unpaid && *unpaid > 0)
        return QBrush(Qt::red);
    return {};
}

QVariant RegisterModel::font(const RegisterRow& row, int column) const {
    // Bold applies only to the unpaid and due date cells of a row that still owes money and whose
    // due date sorts before today (an empty due date counts as overdue).
    if (column != ColUnpaid && column != ColDueDate)
        return {};
    const auto unpaid = row.unpaid();
    if (unpaid && *unpaid > 0 && row.isOverdue(todayText_))
        return boldFont();
    return {};
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::FontRole && section == sortColumn_)
        return boldFont();
    return {};
}

} // namespace kw
