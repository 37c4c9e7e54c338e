#pragma once

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kw::test {

// With KW_SCREENSHOTS set to a folder, keeps the picture of `window` there as
// `name`.png (blanks become "_"). Under a real X server with a window manager the
// picture is the whole screen, frames and all; offscreen it is the window alone.
inline void SaveScreenshot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("KW_SCREENSHOTS");
    if (folder.isEmpty() || !window)
        return;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (x11)
        QTest::qWait(200); // the window manager frames and places the window
    const QPixmap shot = x11 ? window->screen()->grabWindow(0) : window->grab();
    shot.save(folder + QLatin1Char('/') + QString(name).replace(QLatin1Char(' '), '_') +
              QStringLiteral(".png"));
}

} // namespace kw::test
