/*
 * Builds a framed panel with a white background that holds a bold, enlarged title over a subtitle
 * on the left and the given button at the top right. The returned frame is owned by `parent`.
 */
#include "register/window_band.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kw {

QWidget* TitleBand(const QString& title, const QString& subtitle, QWidget* button,
                   QWidget* parent) {
    // Auto-filling the background is needed for the white Window colour of the palette to be
    // painted at all.
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("titleBand"));
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    band->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(band);
    auto* texts = new QVBoxLayout();
    // Only the title is escaped, so markup in it shows as text. The subtitle goes to QLabel as
    // given.
    auto* titleLabel =
        new QLabel(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"), band);
    QFont font = titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    titleLabel->setFont(font);
    texts->addWidget(titleLabel);
    texts->addWidget(new QLabel(subtitle, band));
    // Stretch 1 lets the text column take the spare width, which pushes the button to the right
    // edge.
    layout->addLayout(texts, 1);
    // Reparenting hands the button to the band, which then owns it.
    button->setParent(band);
    layout->addWidget(button, 0, Qt::AlignTop);
    return band;
}

} // namespace kw
