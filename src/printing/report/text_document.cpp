#include "printing/report/text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>

namespace kw::report::detail {

namespace {

// A fixed-resolution device for text layout, so that measurements do not depend on
// the screen: kLayoutUnitsPerMm dots per millimetre.
QPaintDevice* layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = static_cast<int>(kLayoutUnitsPerMm * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

Qt::Alignment toQtAlignment(HAlign align) {
    switch (align) {
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat runFormat(const TextRun& run, const FontSpec& font, const QColor& color) {
    QTextCharFormat format;
    format.setFontWeight(run.bold || font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic || font.italic);
    format.setFontUnderline(run.underline || font.underline);
    format.setForeground(run.color.isValid() ? run.color : color);
    return format;
}

} // namespace

QFont toQFont(const FontSpec& font) {
    QFont f(font.family);
    f.setPointSizeF(font.sizePt > 0 ? font.sizePt : 8.0);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(false);
    return f;
}

std::unique_ptr<QTextDocument> makeTextDocument(const RichText& text, const FontSpec& font,
                                                const QColor& color, double widthMm) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(layoutDevice());
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    document->setDefaultFont(toQFont(font));
    document->setTextWidth(qMax(0.0, widthMm) * kLayoutUnitsPerMm);

    QTextCursor cursor(document.get());
    bool first = true;
    for (const Paragraph& paragraph : text.paragraphs) {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(toQtAlignment(paragraph.align));
        if (first)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat);
        first = false;
        for (const TextRun& run : paragraph.runs) {
            QString runText = run.text;
            runText.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(runText, runFormat(run, font, color));
        }
    }
    return document;
}

double textHeightMm(const QTextDocument& document) {
    return document.size().height() / kLayoutUnitsPerMm;
}

} // namespace kw::report::detail
