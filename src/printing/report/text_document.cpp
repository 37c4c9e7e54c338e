/*
 * Lays out RichText with Qt's text engine on one shared fixed-resolution image, so that a layout
 * unit is a tenth of a millimetre on every machine. A text of one paragraph with at most one run
 * goes through SimpleLayout, a bare QTextLayout; anything else goes through a QTextDocument with
 * one block per paragraph and one character format per run. textHeightMm, cutText and drawText
 * each rebuild the same layout from the same inputs, which is what keeps a measured height or cut
 * equal to what is drawn. cutInLayout walks the lines of either kind and fills one TextCut.
 */
#include "printing/report/text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

namespace kw::report::detail {

namespace {

// Built once on the first call and shared by every layout and document; font metrics are taken
// from this device, never from the screen.
QPaintDevice* layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 10.0 units per mm times 1000 gives 10000 dots per metre, so one device pixel is one
        // layout unit of 0.1 mm.
        const int dotsPerMeter = static_cast<int>(kLayoutUnitsPerMm * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// Left, and any value not listed, falls through to AlignLeft.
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

// Families tried in this order for characters the template's font does not have
// (mathematical letters, symbols, emoji), before the system's own choice.
const QStringList& fallbackFamilies() {
    static const QStringList families{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Math"),
                                      QStringLiteral("Noto Sans Symbols 2"),
                                      QStringLiteral("Noto Sans Symbols"),
                                      QStringLiteral("Noto Color Emoji")};
    return families;
}

QFont toQFont(const FontSpec& font) {
    QFont f(font.family);
    // The template's family is tried first, then each fallback in list order.
    f.setFamilies(QStringList{font.family} + fallbackFamilies());
    // A size of 0 or below falls back to 8 pt.
    f.setPointSizeF(font.sizePt > 0 ? font.sizePt : 8.0);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Kerning off: pairs of letters keep their plain advances on every device.
    f.setKerning(false);
    // No shaping for scripts that need none: "fi", "fl", "ffi" stay separate letters
    // instead of ligature glyphs, so a PDF's text searches and copies as stored.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The width the text wraps in: the box without its inner margins.
double layoutWidth(double boxWidthMm) {
    // Example: a 20 mm box gives (20 - 2 * 0.5) * 10 = 190 units; a box narrower than 1 mm gives
    // 0.
    return qMax(0.0, boxWidthMm - 2 * kTextInnerMarginMm) * kLayoutUnitsPerMm;
}

// A line separator breaks the line inside its paragraph; a '\n' inserted into a QTextDocument
// would start a new block and shift the paragraph numbers cutText reports.
QString withLineSeparators(QString text) {
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// ---- one paragraph in one format: a bare text layout ----

bool isSimple(const RichText& text) {
    // An empty RichText (no paragraphs) is not simple and goes through the document path, so
    // onlyRun never indexes an empty vector.
    return text.paragraphs.size() == 1 && text.paragraphs[0].runs.size() <= 1;
}

// Null when the paragraph has no runs; SimpleLayout then lays out an empty string in the base
// font.
const TextRun* onlyRun(const RichText& text) {
    const auto& runs = text.paragraphs[0].runs;
    return runs.empty() ? nullptr : &runs[0];
}

// Run flags can only add to the font's: a bold base font stays bold whatever the run says.
FontSpec runFont(const FontSpec& font, const TextRun* run) {
    FontSpec f = font;
    if (run) {
        f.bold = f.bold || run->bold;
        f.italic = f.italic || run->italic;
        f.underline = f.underline || run->underline;
    }
    return f;
}

// Lays out the whole text in its constructor and keeps the finished layout for height, cutText and
// draw.
class SimpleLayout {
public:
    SimpleLayout(const RichText& text, const FontSpec& font, double widthMm)
        : run_(onlyRun(text))
        , layout_(run_ ? withLineSeparators(run_->text) : QString(),
                  QFont(toQFont(runFont(font, run_)), layoutDevice()), layoutDevice()) {
        QTextOption option(toQtAlignment(text.paragraphs[0].align));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout_.setTextOption(option);
        layout_.setCacheEnabled(true);
        const double width = layoutWidth(widthMm);
        layout_.beginLayout();
        // Each line is placed at the running height, so height_ ends as the sum of all line
        // heights; the loop stops once createLine returns an invalid line because no text is left.
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
        }
        layout_.endLayout();
    }

    double height() const { return height_; }
    const QTextLayout& layout() const { return layout_; }
    void draw(QPainter& painter, const QColor& color) {
        // A valid run colour overrides the caller's colour.
        painter.setPen(run_ && run_->color.isValid() ? run_->color : color);
        layout_.draw(&painter, QPointF(0, 0));
    }

private:
    const TextRun* run_;
    QTextLayout layout_;
    double height_ = 0;
};

// ---- anything else: a rich text document ----

QTextCharFormat runFormat(const TextRun& run, const FontSpec& font, const QColor& color) {
    QTextCharFormat format;
    format.setFontWeight(run.bold || font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic || font.italic);
    format.setFontUnderline(run.underline || font.underline);
    format.setForeground(run.color.isValid() ? run.color : color);
    return format;
}

std::unique_ptr<QTextDocument> makeDocument(const RichText& text, const FontSpec& font,
                                            const QColor& color, double widthMm) {
    auto document = std::make_unique<QTextDocument>();
    // Metrics come from the layout device, the same as SimpleLayout's.
    document->documentLayout()->setPaintDevice(layoutDevice());
    document->setUseDesignMetrics(true);
    // No document margin, so the first block starts at 0 and the text width is the full
    // layoutWidth, as in SimpleLayout.
    document->setDocumentMargin(0);
    document->setDefaultFont(toQFont(font));
    document->setTextWidth(layoutWidth(widthMm));
    // A word wider than its box breaks between characters instead of running out of it.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    QTextCursor cursor(document.get());
    bool first = true;
    for (const Paragraph& paragraph : text.paragraphs) {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(toQtAlignment(paragraph.align));
        // The first paragraph takes the block every new document already has; each later one opens
        // a new block, so block n is paragraph n.
        if (first)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat);
        first = false;
        for (const TextRun& run : paragraph.runs)
            cursor.insertText(withLineSeparators(run.text), runFormat(run, font, color));
    }
    return document;
}

// Walks the lines of a laid-out paragraph, `top` being the paragraph's top in layout
// units, and records where the first line that ends below `limit` starts.
bool cutInLayout(const QTextLayout& layout, int paragraph, double top, double limit, TextCut& cut) {
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const double bottom = top + line.y() + line.height();
        if (bottom > limit) {
            cut.rest = TextPosition{paragraph, line.textStart()};
            return true;
        }
        cut.headHeightMm = bottom / kLayoutUnitsPerMm;
    }
    return false;
}

} // namespace

TextCut cutText(const RichText& text, const FontSpec& font, double widthMm, double maxHeightMm) {
    TextCut cut;
    // The 0.01 unit of slack lets a line whose bottom equals the limit, up to rounding, still fit.
    const double limit = maxHeightMm * kLayoutUnitsPerMm + 0.01;
    if (isSimple(text)) {
        SimpleLayout simple(text, font, widthMm);
        // complete when no line overran; an empty layout leaves a head height of 0 and counts as
        // complete.
        cut.complete = !cutInLayout(simple.layout(), 0, 0, limit, cut);
        return cut;
    }
    // Colour has no effect on measurement, so black serves.
    auto document = makeDocument(text, font, Qt::black, widthMm);
    QAbstractTextDocumentLayout* documentLayout = document->documentLayout();
    int paragraph = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++paragraph) {
        // Lines' y values are relative to their block, so the block's top in the document is added
        // to reach document coordinates.
        const double top = documentLayout->blockBoundingRect(block).top();
        if (cutInLayout(*block.layout(), paragraph, top, limit, cut))
            return cut;
    }
    cut.complete = true;
    return cut;
}

double textHeightMm(const RichText& text, const FontSpec& font, double widthMm) {
    if (isSimple(text))
        return SimpleLayout(text, font, widthMm).height() / kLayoutUnitsPerMm;
    // The document height includes the spacing between blocks, which summing line heights would
    // miss.
    return makeDocument(text, font, Qt::black, widthMm)->size().height() / kLayoutUnitsPerMm;
}

void drawText(QPainter& painter, const RichText& text, const FontSpec& font, const QColor& color,
              double widthMm) {
    painter.save();
    // Shifts right by the left inner margin (0.5 mm = 5 units); layoutWidth already took both
    // margins off the width.
    painter.translate(kTextInnerMarginMm * kLayoutUnitsPerMm, 0);
    if (isSimple(text))
        SimpleLayout(text, font, widthMm).draw(painter, color);
    else
        makeDocument(text, font, color, widthMm)->drawContents(&painter);
    painter.restore();
}

} // namespace kw::report::detail
