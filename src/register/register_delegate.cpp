/*
 * Draws the register grid's cells and turns clicks on the options column into link activations.
 * paint works on a copy of the style option: it sets the highlight from the selection style, keeps
 * the cell's own text colour on the selection and removes the focus state. It then calls the base
 * delegate's drawCell, adds the two links and, when the style asks for one, its own focus frame.
 * anchorAt and paintLinks both place the links through linkRects, so a click hits where the text
 * was drawn.
 */
#include "register/register_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace kw {
namespace {

const QString kEditText = QStringLiteral("Edytuj");
const QString kDeleteText = QStringLiteral("Usuń");
const QString kGap = QStringLiteral("  ");

struct LinkRects {
    QRect edit;
    QRect remove;
};

// The two links centred in the cell, a small gap between them.
LinkRects linkRects(const QStyleOptionViewItem& option) {
    // Measured with the same underlined font paintLinks draws with, so the rectangles match the
    // drawn text.
    QFont font = option.font;
    font.setUnderline(true);
    const QFontMetrics metrics(font);
    const int editWidth = metrics.horizontalAdvance(kEditText);
    const int gapWidth = metrics.horizontalAdvance(kGap);
    const int deleteWidth = metrics.horizontalAdvance(kDeleteText);
    const QRect cell = option.rect;
    // For an 80-pixel cell at x 0 with widths 35, 6 and 25, left is (80 - 66) / 2 = 7, so the
    // delete link starts at 48; links wider than the cell give a negative offset and start left of
    // it.
    const int left = cell.left() + (cell.width() - editWidth - gapWidth - deleteWidth) / 2;
    return {QRect(left, cell.top(), editWidth, cell.height()),
            QRect(left + editWidth + gapWidth, cell.top(), deleteWidth, cell.height())};
}

} // namespace

RegisterDelegate::RegisterDelegate(QObject* parent)
    : GridTextDelegate(parent) {}

// A point in the gap between the links, or outside both, gives an empty anchor.
QString RegisterDelegate::anchorAt(const QStyleOptionViewItem& option, const QPoint& pos) {
    const LinkRects rects = linkRects(option);
    if (rects.edit.contains(pos))
        return QStringLiteral("EDYTUJ");
    if (rects.remove.contains(pos))
        return QStringLiteral("USUN");
    return {};
}

void RegisterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The focus state is read before it is cleared, so the style's own focus frame never shows and
    // one is drawn only when the selection style asks for it.
    const bool focusRectangle = (opt.state & QStyle::State_HasFocus) && selection_.focusRectangle;
    opt.state &= ~QStyle::State_HasFocus;
    if (opt.state & QStyle::State_Selected) {
        opt.palette.setColor(QPalette::Highlight, selection_.color);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // The cell's foreground brush (red unpaid amounts, grey converted documents) becomes the
        // highlighted text colour, so those colours survive selection; cells without one use the
        // normal text colour.
        opt.palette.setColor(QPalette::HighlightedText, foreground.isValid()
                                                            ? foreground.value<QBrush>().color()
                                                            : opt.palette.color(QPalette::Text));
    }
    drawCell(painter, opt);
    // The options cell has no display text, so the links are drawn over its plain background.
    if (index.column() == ColOptions)
        paintLinks(painter, opt);
    if (focusRectangle) {
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QStyleOptionFocusRect focus;
        // Only the QStyleOption part (rect, state, palette, direction) is copied into the focus
        // option.
        focus.QStyleOption::operator=(opt);
        focus.backgroundColor = selection_.color;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

void RegisterDelegate::paintLinks(QPainter* painter, const QStyleOptionViewItem& option) const {
    const LinkRects rects = linkRects(option);
    QFont font = option.font;
    font.setUnderline(true);
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor(0, 128, 0));
    painter->drawText(rects.edit, Qt::AlignCenter, kEditText);
    painter->setPen(Qt::red);
    painter->drawText(rects.remove, Qt::AlignCenter, kDeleteText);
    painter->restore();
}

bool RegisterDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only a left-button release over a link is consumed; presses, other buttons and other columns
    // go to the base delegate.
    if (index.column() == ColOptions && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QString anchor = anchorAt(option, mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && !anchor.isEmpty()) {
            Q_EMIT linkActivated(index.row(), anchor);
            return true;
        }
    }
    return GridTextDelegate::editorEvent(event, model, option, index);
}

} // namespace kw
