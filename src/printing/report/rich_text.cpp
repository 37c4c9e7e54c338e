/*
 * Turns report text into RichText: paragraphs made of runs of equal formatting. buildRichText
 * walks the markup tags in the source, expands [expressions] in the text between them and feeds
 * both text and tags to a RichTextBuilder. The builder keeps the current bold, italic, underline
 * and colour state as nesting counters and a colour stack. splitRichText cuts a RichText at a
 * paragraph and character position, plainText flattens it, and richTextToHtml renders it with
 * escaped text.
 */
#include "printing/report/rich_text.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace kw::report {

namespace {

// "\r\n" is replaced first so it becomes one break, not two.
QString normalisedLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool sameFormat(const TextRun& a, const TextRun& b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.color == b.color;
}

// Collects runs and paragraphs while the markup is read.
class RichTextBuilder {
public:
    // Starting with one paragraph keeps back() valid in every later call.
    explicit RichTextBuilder(HAlign align)
        : baseAlign_(align) {
        startParagraph(align);
    }

    // A run with the same formatting as the previous one is merged into it, so formatting tags
    // that change nothing do not split runs.
    void addText(const QString& text) {
        if (text.isEmpty())
            return;
        TextRun run = current_;
        run.text = normalisedLineBreaks(text);
        auto& runs = result_.paragraphs.back().runs;
        if (!runs.empty() && sameFormat(runs.back(), run))
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
    }
    // An empty current paragraph is reused, so a leading "<p align=right>" only changes its
    // alignment.
    void openParagraph(HAlign align) {
        if (!paragraphEmpty())
            startParagraph(align);
        else
            result_.paragraphs.back().align = align;
    }
    // The paragraph after "</p>" takes the base alignment. A trailing empty one is dropped in
    // take().
    void closeParagraph() { startParagraph(baseAlign_); }
    // Counters make nesting work: "<b><b>x</b>y</b>" keeps y bold. An unmatched closing tag pushes
    // the counter below zero, and bold stays off until more opening tags outweigh it.
    void setBold(bool on) { bold_ += on ? 1 : -1, current_.bold = bold_ > 0; }
    void setItalic(bool on) { italic_ += on ? 1 : -1, current_.italic = italic_ > 0; }
    void setUnderline(bool on) { underline_ += on ? 1 : -1, current_.underline = underline_ > 0; }
    // A "<font>" with no valid colour pushes an invalid QColor, which the HTML output replaces by
    // the base colour.
    void pushColor(const QColor& color) {
        colors_.push_back(current_.color);
        current_.color = color;
    }
    // An unmatched "</font>" is ignored.
    void popColor() {
        if (colors_.empty())
            return;
        current_.color = colors_.back();
        colors_.pop_back();
    }
    // A trailing empty paragraph is removed unless it is the only one, so the result always has at
    // least one paragraph.
    RichText take() {
        if (result_.paragraphs.size() > 1 && paragraphEmpty())
            result_.paragraphs.pop_back();
        return std::move(result_);
    }

private:
    bool paragraphEmpty() const { return result_.paragraphs.back().runs.empty(); }
    void startParagraph(HAlign align) {
        Paragraph p;
        p.align = align;
        result_.paragraphs.push_back(std::move(p));
    }

    HAlign baseAlign_;
    RichText result_;
    TextRun current_;
    int bold_ = 0, italic_ = 0, underline_ = 0;
    std::vector<QColor> colors_;
};

// Example: align='centre' gives Center. An unknown word gives Left, and no align attribute gives
// the fallback.
HAlign alignFromAttributes(const QString& attributes, HAlign fallback) {
    static const QRegularExpression re(QStringLiteral(R"(align\s*=\s*["']?\s*(\w+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(attributes);
    if (!m.hasMatch())
        return fallback;
    const QString value = m.captured(1).toLower();
    if (value == QLatin1String("right"))
        return HAlign::Right;
    if (value == QLatin1String("center") || value == QLatin1String("centre"))
        return HAlign::Center;
    return HAlign::Left;
}

// The value may hold "#" and word characters, e.g. color="#ff0000". A missing attribute gives an
// invalid colour.
QColor colorFromAttributes(const QString& attributes) {
    static const QRegularExpression re(QStringLiteral(R"(color\s*=\s*["']?\s*([#\w]+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(attributes);
    return m.hasMatch() ? markupColor(m.captured(1)) : QColor();
}

// Applies one recognised tag; false when the tag is not part of the markup.
bool applyTag(RichTextBuilder& builder, bool closing, const QString& tag, const QString& attributes,
              HAlign align) {
    // Closing "</br>" is accepted and does nothing. Unknown tags return false, so the caller
    // prints them as text.
    if (tag == QLatin1String("b"))
        builder.setBold(!closing);
    else if (tag == QLatin1String("i"))
        builder.setItalic(!closing);
    else if (tag == QLatin1String("u"))
        builder.setUnderline(!closing);
    else if (tag == QLatin1String("br") && !closing)
        builder.addText(QStringLiteral("\n"));
    else if (tag == QLatin1String("br"))
        return true;
    else if (tag == QLatin1String("p") && closing)
        builder.closeParagraph();
    else if (tag == QLatin1String("p"))
        builder.openParagraph(alignFromAttributes(attributes, align));
    else if (tag == QLatin1String("font") && closing)
        builder.popColor();
    else if (tag == QLatin1String("font"))
        builder.pushColor(colorFromAttributes(attributes));
    else
        return false;
    return true;
}

// Escapes the characters special in HTML text and attributes, and turns line breaks into "<br>".
QString escapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case '\n':
            out += QLatin1String("<br>");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// Paragraphs before at.paragraph go to head and those after go to tail. The paragraph at the cut
// is split at at.offset, counted in characters across its runs. Example: runs "ab" and "cde" cut
// at offset 3 give "ab","c" and "de". At offset 0 no empty paragraph is added to head, while tail
// always gets the remainder, even an empty one.
std::pair<RichText, RichText> splitRichText(const RichText& text, TextPosition at) {
    RichText head;
    RichText tail;
    const int count = static_cast<int>(text.paragraphs.size());
    for (int i = 0; i < count; ++i) {
        const Paragraph& paragraph = text.paragraphs[i];
        if (i < at.paragraph) {
            head.paragraphs.push_back(paragraph);
            continue;
        }
        if (i > at.paragraph) {
            tail.paragraphs.push_back(paragraph);
            continue;
        }
        Paragraph before{paragraph.align, {}};
        Paragraph after{paragraph.align, {}};
        int start = 0;
        for (const TextRun& run : paragraph.runs) {
            // The cut inside this run is clamped to 0…run length, so runs wholly before or after
            // the offset go to one side only.
            const int cut = std::clamp(at.offset - start, 0, static_cast<int>(run.text.size()));
            start += static_cast<int>(run.text.size());
            if (cut > 0) {
                TextRun part = run;
                part.text = run.text.left(cut);
                before.runs.push_back(std::move(part));
            }
            if (cut < run.text.size()) {
                TextRun part = run;
                part.text = run.text.mid(cut);
                after.runs.push_back(std::move(part));
            }
        }
        if (!before.runs.empty() || at.offset > 0)
            head.paragraphs.push_back(std::move(before));
        tail.paragraphs.push_back(std::move(after));
    }
    return {std::move(head), std::move(tail)};
}

// Paragraphs are joined by "\n". Breaks from "<br>" are already "\n" inside runs.
QString RichText::plainText() const {
    QStringList lines;
    for (const Paragraph& p : paragraphs) {
        QString line;
        for (const TextRun& run : p.runs)
            line += run.text;
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// Example: "a[[x]]b" gives "a[" + resolve("x") + "]b". The last "[" before each "]" opens the
// name, so outer brackets print as written. A "[" with no closing "]" is copied as is. Names are
// trimmed before they are resolved.
QString expandExpressions(const QString& text, const ExpressionResolver& resolve) {
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        const qsizetype innerOpen = text.lastIndexOf(QLatin1Char('['), close);
        out += QStringView(text).mid(pos, innerOpen - pos);
        out += resolve(text.mid(innerOpen + 1, close - innerOpen - 1).trimmed());
        pos = close + 1;
    }
    out += QStringView(text).mid(pos);
    return out;
}

// Tags are matched in the source before expressions are expanded. Resolved values are therefore
// added as plain text and never read as markup, and an expression that spans a tag is not
// resolved. Without markup, the whole source is expanded and any "<" prints as written.
RichText buildRichText(const QString& source, bool markup, HAlign align,
                       const ExpressionResolver& resolve) {
    RichTextBuilder builder(align);
    if (!markup) {
        builder.addText(expandExpressions(source, resolve));
        return builder.take();
    }
    // Groups: an optional "/" for closing tags, the tag name (letters only) and the attributes. A
    // trailing "/" of "<br/>" is removed from the attributes before use.
    static const QRegularExpression tagRe(QStringLiteral(R"(<\s*(/?)\s*([A-Za-z]+)([^<>]*)>)"));
    qsizetype pos = 0;
    auto it = tagRe.globalMatch(source);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString tag = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        QString attributes = m.captured(3);
        if (attributes.endsWith(QLatin1Char('/')))
            attributes.chop(1);
        builder.addText(expandExpressions(source.mid(pos, m.capturedStart() - pos), resolve));
        if (!applyTag(builder, closing, tag, attributes, align))
            builder.addText(expandExpressions(m.captured(0), resolve));
        pos = m.capturedEnd();
    }
    builder.addText(expandExpressions(source.mid(pos), resolve));
    return builder.take();
}

// No expressions and no tags: the text prints as written, with only its line breaks normalised.
RichText literalRichText(const QString& text, HAlign align) {
    RichTextBuilder builder(align);
    builder.addText(text);
    return builder.take();
}

// The cl-prefixed names in the table are matched first, case-insensitively, e.g. "clRed". Other
// names and "#rrggbb" go through QColor. Anything unknown gives an invalid colour.
QColor markupColor(const QString& name) {
    static const QHash<QString, QColor> delphiColors{
        {QStringLiteral("clblack"), QColor(0, 0, 0)},
        {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clgreen"), QColor(0, 128, 0)},
        {QStringLiteral("clolive"), QColor(128, 128, 0)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},
        {QStringLiteral("clpurple"), QColor(128, 0, 128)},
        {QStringLiteral("clteal"), QColor(0, 128, 128)},
        {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)},
        {QStringLiteral("clred"), QColor(255, 0, 0)},
        {QStringLiteral("cllime"), QColor(0, 255, 0)},
        {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},
        {QStringLiteral("clfuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("claqua"), QColor(0, 255, 255)},
        {QStringLiteral("clwhite"), QColor(255, 255, 255)},
    };
    const QString key = name.trimmed().toLower();
    const auto found = delphiColors.constFind(key);
    if (found != delphiColors.constEnd())
        return *found;
    QColor color;
    if (QColor::isValidColor(key))
        color.setNamedColor(key);
    return color;
}

// One <p> is written per paragraph. An empty paragraph gets a zero-width space so it keeps a
// line's height. Bold, italic and underline come from either the run or the base font, and an
// invalid run colour falls back to baseColor.
QString richTextToHtml(const RichText& text, const FontSpec& base, const QColor& baseColor) {
    QString html;
    for (const Paragraph& p : text.paragraphs) {
        html += QStringLiteral("<p style=\"margin:0;text-align:%1\">").arg(alignName(p.align));
        if (p.runs.empty())
            html += QLatin1String("&#8203;");
        for (const TextRun& run : p.runs) {
            const QColor color = run.color.isValid() ? run.color : baseColor;
            html +=
                QStringLiteral("<span style=\"font-weight:%1;font-style:%2;"
                               "text-decoration:%3;color:%4\">")
                    .arg(run.bold || base.bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                         run.italic || base.italic ? QStringLiteral("italic")
                                                   : QStringLiteral("normal"),
                         run.underline || base.underline ? QStringLiteral("underline")
                                                         : QStringLiteral("none"),
                         color.name());
            html += escapeHtml(run.text);
            html += QLatin1String("</span>");
        }
        html += QLatin1String("</p>");
    }
    return html;
}

} // namespace kw::report
