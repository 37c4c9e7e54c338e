#pragma once

#include "printing/report/rich_text.h"

#include <QPainter>

// Text layout shared by the measuring layout and the painters, so that what was
// measured is what gets drawn. Texts are laid out on a fixed-resolution device of
// kLayoutUnitsPerMm dots per millimetre, independent of the screen.
namespace kw::report::detail {

constexpr double kLayoutUnitsPerMm = 10.0;

// The height `text` needs when wrapped `widthMm` wide.
double textHeightMm(const RichText& text, const FontSpec& font, double widthMm);

// Draws `text` wrapped `widthMm` wide with its top-left corner at the painter's
// origin; the painter's unit must be one layout unit.
void drawText(QPainter& painter, const RichText& text, const FontSpec& font, const QColor& color,
              double widthMm);

} // namespace kw::report::detail
