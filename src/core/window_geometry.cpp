/*
 * Keeps a window's last frame rectangle and its maximised flag in one IniFile section, and moves a
 * rectangle so it fits inside an available area. ReadWindowGeometry and WriteWindowGeometry use
 * the same section name and the same five keys, so a written geometry reads back as it was.
 * FitRectInside works on any two rectangles and does not touch the file.
 */
#include "core/window_geometry.h"

#include "core/ini_file.h"

#include <algorithm>

namespace kw {

namespace {
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");
} // namespace

QRect FitRectInside(const QRect& wanted, const QRect& available) {
    if (!available.isValid())
        return wanted;
    const int width = std::min(wanted.width(), available.width());
    const int height = std::min(wanted.height(), available.height());
    // QRect::right() is left + width - 1, hence the + 1. For example, wanted (1800, 0, 400×300)
    // inside available (0, 0, 1920×1080) keeps width 400, and its upper bound is 1920 - 400 =
    // 1520, so left becomes 1520.
    const int left = std::clamp(wanted.left(), available.left(), available.right() + 1 - width);
    const int top = std::clamp(wanted.top(), available.top(), available.bottom() + 1 - height);
    return {left, top, width, height};
}

QString WindowGeometrySection(const QString& windowName) {
    return QStringLiteral("okno_") + windowName;
}

std::optional<WindowGeometry> ReadWindowGeometry(const IniFile& file, const QString& windowName) {
    const QString section = WindowGeometrySection(windowName);
    // Only the two size keys must exist. A missing Left or Top reads as 0 and a missing Maximized
    // reads as false.
    if (!file.hasKey(section, kWidth) || !file.hasKey(section, kHeight))
        return std::nullopt;
    WindowGeometry geometry;
    geometry.normal =
        QRect(file.readInteger(section, kLeft, 0), file.readInteger(section, kTop, 0),
              file.readInteger(section, kWidth, 0), file.readInteger(section, kHeight, 0));
    geometry.maximized = file.readBool(section, kMaximized, false);
    // A stored size of zero or less counts as damaged, so the caller gets nothing rather than an
    // unusable rectangle.
    if (geometry.normal.width() <= 0 || geometry.normal.height() <= 0)
        return std::nullopt;
    return geometry;
}

void WriteWindowGeometry(IniFile& file, const QString& windowName, const WindowGeometry& geometry) {
    file.writeValues(WindowGeometrySection(windowName),
                     {{kLeft, QString::number(geometry.normal.left())},
                      {kTop, QString::number(geometry.normal.top())},
                      {kWidth, QString::number(geometry.normal.width())},
                      {kHeight, QString::number(geometry.normal.height())},
                      {kMaximized, IniFile::boolText(geometry.maximized)}});
}

} // namespace kw
