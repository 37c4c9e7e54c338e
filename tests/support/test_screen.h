#pragma once

#include <QSize>

namespace kw::test {

// The screen the window tests run on: KW_TEST_SCREEN ("1366x768"), else 1024x768. Qt's
// scale factor (QT_SCALE_FACTOR) shrinks the screen the windows see in the same way as a
// desktop set to 125 or 150 %.
QSize TestScreenPixels();

// Before the QApplication exists: the offscreen platform gets one screen of `size`
// pixels at 96 dpi, with window frames; a run on a real X server (QT_QPA_PLATFORM=xcb,
// xvfb-run for instance) keeps its own screen.
void UseOffscreenScreen(QSize size);

// UseOffscreenScreen with the test screen's size.
void PrepareTestScreen();

} // namespace kw::test
