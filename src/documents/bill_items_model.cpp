/*
 * Presents a BillDraft's lines as a Qt table, with at least one row past the lines for choosing
 * goods by name and filler rows up to minimumRows. It holds references to the database and the
 * draft, which therefore must outlive it, and keeps no copy of the lines. An edit of a quantity,
 * discount or price is parsed and checked on a copy of the line first. A refusal emits
 * inputRefused with the Polish message; an accepted edit goes through the draft's setters and
 * emits dataChanged and totalsChanged. Choosing goods appends a line and resets the model.
 */
#include "documents/bill_items_model.h"

#include "core/values.h"
#include "db/database.h"

#include <QColor>
#include <QFont>

namespace kw {
namespace {

const QColor kNumberColour(0, 64, 128);

bool largeFont(int column) {
    return column == BillItemsModel::ColName || column == BillItemsModel::ColQuantity ||
           column == BillItemsModel::ColPrice;
}

bool numberColumn(int column) {
    return column == BillItemsModel::ColQuantity || column == BillItemsModel::ColDiscount ||
           column == BillItemsModel::ColPrice;
}

} // namespace

// Built once, on first use. The EDYTUJ and USUN link targets are returned for the options column
// of every item row.
const QString& BillItemsModel::optionsHtml() {
    static const QString html =
        QStringLiteral(" <CENTER><a href=\"EDYTUJ\"><FONT COLOR=\"#008000\">Edytuj</font></a> | <a "
                       "href=\"USUN\"><FONT COLOR=\"#FF0000\">Usuń</FONT></a></CENTER>");
    return html;
}

BillItemsModel::BillItemsModel(Database& database, BillDraft& draft, QObject* parent,
                               int minimumRows)
    : QAbstractTableModel(parent)
    , database_(database)
    , draft_(draft)
    , minimumRows_(minimumRows) {}

// The model holds no data of its own, so a reset makes views re-read the draft after it was
// changed elsewhere.
void BillItemsModel::reload() {
    beginResetModel();
    endResetModel();
    Q_EMIT totalsChanged();
}

QString BillItemsModel::rowState(int row) const {
    if (isItemRow(row))
        return QStringLiteral("T");
    if (isNewItemRow(row))
        return QStringLiteral("N");
    return QString();
}

int BillItemsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // Example: with minimumRows 10, 3 lines give 10 rows and 12 lines give 13.
    return std::max<int>(minimumRows_, draft_.lines.size() + 1);
}

int BillItemsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillItemsModel::displayText(int row, int column) const {
    if (isNewItemRow(row)) {
        // The new-item row shows only its row number, the kNewItemText placeholder and its state
        // "N".
        if (column == ColNumber)
            return row + 1;
        if (column == ColName)
            return kNewItemText;
        if (column == ColState)
            return rowState(row);
        return QString();
    }
    if (!isItemRow(row))
        return QString();
    const BillLine& line = draft_.lines.at(row);
    switch (column) {
    case ColNumber:
        return row + 1;
    case ColName:
        return line.name;
    case ColQuantity:
        return FormatQuantity(line.quantity);
    case ColUnit:
        return line.unitName;
    case ColDiscount:
        return FormatMoney(line.discount);
    case ColPrice:
        return FormatPrice(line.price);
    case ColValue:
        return FormatMoney(line.value);
    case ColOptions:
        return optionsHtml();
    case ColBasePrice:
        return FormatPrice(line.basePrice);
    case ColGoodsId:
        return line.goodsId;
    case ColUnitId:
        return line.unitId;
    case ColPkwiu:
        return line.pkwiu;
    case ColCatalogueNumber:
        return line.catalogueNumber;
    case ColState:
        return rowState(row);
    default:
        return QString();
    }
}

QVariant BillItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(row, column);
    case Qt::TextAlignmentRole:
        switch (column) {
        case ColQuantity:
        case ColDiscount:
        case ColPrice:
        case ColValue:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColUnit:
        case ColOptions:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::FontRole: {
        if (!isItemRow(row) && !isNewItemRow(row))
            return {};
        QFont font;
        // Name, quantity and price use 9 points, other columns 8; only quantity and price on item
        // rows are bold.
        font.setPointSize(largeFont(column) ? 9 : 8);
        font.setBold(isItemRow(row) && (column == ColQuantity || column == ColPrice));
        return font;
    }
    case Qt::ForegroundRole:
        if (!isItemRow(row))
            return {};
        if (column == ColQuantity || column == ColPrice)
            return kNumberColour;
        // The discount is red only when it is above 0.
        if (column == ColDiscount && draft_.lines.at(row).discount > 0)
            return QColor(Qt::red);
        return {};
    case Qt::ToolTipRole:
        return isItemRow(row) && column == ColName ? QVariant(draft_.lines.at(row).name)
                                                   : QVariant();
    default:
        return {};
    }
}

QVariant BillItemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const headers[] = {
        "Lp.", "Nazwa towaru / usługi", "Ilość", "JM", "Rabat", "Cena", "Wartość", "Opcje"};
    // Sections at or past ColEmpty get an empty header.
    return section < ColEmpty ? QString::fromUtf8(headers[section]) : QString();
}

Qt::ItemFlags BillItemsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Item rows are editable only in the quantity, discount and price columns; the new-item row
    // only in the name column.
    if (isItemRow(index.row()) && numberColumn(index.column()))
        flags |= Qt::ItemIsEditable;
    if (isNewItemRow(index.row()) && index.column() == ColName)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool BillItemsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Checking flags here refuses programmatic edits of cells the grid would not let a user edit.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (isNewItemRow(index.row()))
        return chooseGoods(value.toString());
    return setNumber(index.row(), index.column(), value.toString());
}

bool BillItemsModel::setNumber(int row, int column, const QString& text) {
    const std::optional<double> typed = ParseTypedNumber(text);
    LineInputProblem problem = LineInputProblem::NotANumber;
    // The copy lets a refused input leave the draft untouched. Quantity 1000000 times price
    // 2000000 passes both single checks, but its value of 2e12 fails valueFits and is refused as
    // TooLarge.
    BillLine changed = draft_.lines.at(row);
    if (typed) {
        switch (column) {
        case ColQuantity:
            problem = CheckQuantity(*typed);
            changed.quantity = *typed;
            break;
        case ColPrice:
            problem = CheckPrice(*typed);
            changed.basePrice = *typed;
            changed.discount = 0;
            break;
        default:
            problem = CheckDiscount(*typed);
            changed.discount = *typed;
            break;
        }
        changed.recompute();
        if (problem == LineInputProblem::None && !changed.valueFits())
            problem = LineInputProblem::TooLarge;
    }
    if (problem != LineInputProblem::None) {
        Q_EMIT inputRefused(LineInputMessage(problem));
        return false;
    }
    // The raw typed value is handed on; the draft's setters round it again and recompute the
    // total.
    if (column == ColQuantity)
        draft_.setQuantity(row, *typed);
    else if (column == ColPrice)
        draft_.setPrice(row, *typed);
    else
        draft_.setDiscount(row, *typed);
    // The whole row is reported because any of these edits can change the price and the value.
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    Q_EMIT totalsChanged();
    return true;
}

bool BillItemsModel::chooseGoods(const QString& name) {
    // The placeholder text and blank names are ignored, so leaving the row unchanged adds nothing.
    if (name == kNewItemText || name.trimmed().isEmpty())
        return false;
    const std::optional<BillLine> line = LineFromGoodsName(database_, name);
    if (!line)
        return false;
    // A reset is used because adding a line changes the row count.
    beginResetModel();
    draft_.addLine(*line);
    endResetModel();
    Q_EMIT totalsChanged();
    return true;
}

} // namespace kw
