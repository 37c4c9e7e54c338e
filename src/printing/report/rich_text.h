#pragma once

#include "printing/report/report_template.h"

#include <QColor>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

// Formatted text as laid out on a page: paragraphs of runs. Built from a text
// object's source by the layout; values of expressions are always plain runs, so
// no value can add formatting.
namespace kw::report {

struct TextRun {
    QString text; // may hold '\n' for a line break
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color; // invalid: the object's colour
};

struct Paragraph {
    HAlign align = HAlign::Left;
    std::vector<TextRun> runs;
};

struct RichText {
    std::vector<Paragraph> paragraphs;
    QString plainText() const; // paragraphs joined with '\n'
};

// A place in a rich text: a paragraph and a character offset inside its runs' texts.
struct TextPosition {
    int paragraph = 0;
    int offset = 0;
};

// The text before `at` and the text from `at` on; each part keeps the formats and the
// alignment of what it holds, and the paragraph split at `at` is in both.
std::pair<RichText, RichText> splitRichText(const RichText& text, TextPosition at);

// Answers the name inside brackets ("rejestr", "Page#") with its text.
using ExpressionResolver = std::function<QString(const QString& name)>;

// Replaces every [name] of `text` by its value; an unclosed "[" stays as written.
QString expandExpressions(const QString& text, const ExpressionResolver& resolve);

// The formatted text of a text object's source. `markup` interprets the tags b, i, u,
// br, p align and font color (any letter case); other "<" print as written.
// Expression values are inserted as plain text after the tags are read.
RichText buildRichText(const QString& source, bool markup, HAlign align,
                       const ExpressionResolver& resolve);
// Text printed exactly as written ("\r", "\n" and "\r\n" break lines).
RichText literalRichText(const QString& text, HAlign align);

// A colour name of the markup: Delphi names (clRed, clNavy ...), HTML names and
// #rrggbb. Invalid colour for an unknown name.
QColor markupColor(const QString& name);

// HTML of the text with every character escaped: spans for the runs, <br> for line
// breaks, one <p> per paragraph. `base` supplies what runs do not override.
QString richTextToHtml(const RichText& text, const FontSpec& base, const QColor& baseColor);

} // namespace kw::report
