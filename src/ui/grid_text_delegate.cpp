#include "ui/grid_text_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QtMath>

namespace kw {
namespace {

// Kept layouts of one grid; past this many (a long search over many rows) they are
// dropped and made again as needed.
constexpr qsizetype kMostKeptTexts = 4000;

// Where the style draws a cell's text: the cell less the focus frame's margin.
QRect textRectOf(const QStyleOptionViewItem& option, const QStyle* style) {
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return option.rect.adjusted(margin, 0, -margin, 0);
}

// The text's colour as the style picks it: selected or not, active or not.
QColor textColour(const QStyleOptionViewItem& option) {
    QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace

const QStaticText* GridTextDelegate::keptText(const QStyleOptionViewItem& option,
                                              const QRect& textRect) const {
    const auto special =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if (option.features & special || option.text.isEmpty() ||
        option.text.contains(QChar::LineSeparator) || !option.widget ||
        option.font != option.widget->font())
        return nullptr;
    if (textsFont_ != option.font || texts_.size() > kMostKeptTexts) {
        texts_.clear();
        textsFont_ = option.font;
    }
    auto kept = texts_.find(option.text);
    if (kept == texts_.end()) {
        QStaticText text(option.text);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), option.font);
        kept = texts_.insert(option.text, text);
    }
    // A text the cell cannot hold is elided by the style.
    return kept->size().width() <= textRect.width() ? &*kept : nullptr;
}

void GridTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    drawCell(painter, opt);
}

void GridTextDelegate::drawCell(QPainter* painter, QStyleOptionViewItem opt) const {
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = textRectOf(opt, style);
    const QStaticText* text = keptText(opt, textRect);
    if (!text) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The style draws the background, the selection and the focus frame; the text is
    // drawn where it would draw it.
    // The style's layout puts a line at a fraction of a pixel; the same fraction here.
    const qreal width = text->size().width();
    const QSize size(qCeil(width), QFontMetrics(opt.font).height());
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect place = QStyle::alignedRect(opt.direction, opt.displayAlignment, size, textRect);
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(opt.direction, opt.displayAlignment) & Qt::AlignHorizontal_Mask;
    qreal left = textRect.left();
    if (horizontal & Qt::AlignRight)
        left += textRect.width() - width;
    else if (horizontal & Qt::AlignHCenter)
        left += (textRect.width() - width) / 2;
    painter->save();
    painter->setPen(textColour(opt));
    painter->setFont(opt.font);
    painter->drawStaticText(QPointF(left, place.top()), *text);
    painter->restore();
}

} // namespace kw
