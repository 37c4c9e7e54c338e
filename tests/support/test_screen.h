#pragma once

#include <QSize>

namespace kw::test {

// The screen the window tests run on: KW_TEST_SCREEN ("1366x768"), else 1024x768. Qt's
// scale factor (QT_SCALE_FACTOR) shrinks the screen the windows see in the same way as a
// desktop set to 125 or 150 %.
QSize TestScreenPixels();

// Called before the QApplication is made: offscreen runs get a screen of that size (with
// window frames); a run on a real X server (QT_QPA_PLATFORM=xcb) keeps its own screen.
void PrepareTestScreen();

} // namespace kw::test
