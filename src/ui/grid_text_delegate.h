#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kw {

// Draws a grid's plain one-line text cells from texts laid out once and kept, as the
// style would draw them (same place, colour and selection): a grid repainted on every
// key of a search shapes each text it shows once instead of three times per repaint.
// Cells with a check box, an icon, several lines, another font than the grid's or a
// text wider than the cell are left to the style.
class GridTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // Draws a cell whose option the delegate has filled (initStyleOption) and perhaps
    // changed, as the style's CE_ItemViewItem would.
    void drawCell(QPainter* painter, QStyleOptionViewItem option) const;

private:
    // The kept layout of the cell's text when it can be drawn from it, else nullptr.
    const QStaticText* keptText(const QStyleOptionViewItem& option, const QRect& textRect) const;

    mutable QHash<QString, QStaticText> texts_;
    mutable QFont textsFont_;
};

} // namespace kw
