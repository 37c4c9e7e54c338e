#pragma once

#include "printing/report/rich_text.h"

#include <QTextDocument>
#include <memory>

// Text layout shared by the measuring layout and the painters, so that what was
// measured is what gets drawn. Coordinates are layout units of kLayoutUnitsPerMm.
namespace kw::report::detail {

constexpr double kLayoutUnitsPerMm = 10.0;

// A document holding `text` laid out `widthMm` wide.
std::unique_ptr<QTextDocument> makeTextDocument(const RichText& text, const FontSpec& font,
                                                const QColor& color, double widthMm);

double textHeightMm(const QTextDocument& document);

QFont toQFont(const FontSpec& font);

} // namespace kw::report::detail
