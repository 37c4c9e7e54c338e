#pragma once

#include <QRect>
#include <QString>
#include <optional>

namespace kw {

class IniFile;

// Where and how large a window was when the user last closed it.
struct WindowGeometry {
    QRect normal;           // the frame's rectangle when not maximised
    bool maximized = false; // closed maximised: opens maximised again
};

// `wanted` moved and shrunk so that it lies whole inside `available` (the screen
// without its panels): never larger than the screen, never past one of its edges.
QRect FitRectInside(const QRect& wanted, const QRect& available);

// The section of the grid layout file that keeps a window's geometry.
QString WindowGeometrySection(const QString& windowName);

// The geometry a window left in the layout file, or nothing when it has none (or a
// damaged one: a size that is not positive).
std::optional<WindowGeometry> ReadWindowGeometry(const IniFile& file, const QString& windowName);
void WriteWindowGeometry(IniFile& file, const QString& windowName, const WindowGeometry& geometry);

} // namespace kw
