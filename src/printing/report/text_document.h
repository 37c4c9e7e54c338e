#pragma once

#include "printing/report/rich_text.h"

#include <QPainter>

// Text layout shared by the measuring layout and the painters, so that what was
// measured is what gets drawn. Texts are laid out on a fixed-resolution device of
// kLayoutUnitsPerMm dots per millimetre, independent of the screen.
namespace kw::report::detail {

constexpr double kLayoutUnitsPerMm = 10.0;

// Every text keeps this much room inside its box on the left and on the right, so
// that texts of neighbouring boxes (the columns of a table) never touch.
constexpr double kTextInnerMarginMm = 0.5;

// The height `text` needs in a box `widthMm` wide (wrapped inside the inner margins).
double textHeightMm(const RichText& text, const FontSpec& font, double widthMm);

// Where `text`, laid out as textHeightMm lays it out, can be cut so that its first
// part is at most `maxHeightMm` high: the start of the first line that does not fit
// and the height of the lines before it. `complete` when every line fits; a height of
// 0 when not even the first line does.
struct TextCut {
    TextPosition rest;
    double headHeightMm = 0;
    bool complete = false;
};
TextCut cutText(const RichText& text, const FontSpec& font, double widthMm, double maxHeightMm);

// Draws `text` in a box `widthMm` wide whose top-left corner is at the painter's
// origin, wrapped inside the inner margins; the painter's unit must be one layout unit.
void drawText(QPainter& painter, const RichText& text, const FontSpec& font, const QColor& color,
              double widthMm);

} // namespace kw::report::detail
