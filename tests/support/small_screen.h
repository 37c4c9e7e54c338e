#pragma once

#include <QSize>

namespace kw::test {

// Before the QApplication exists: the offscreen platform gets one screen of `size`
// pixels at 96 dpi (a real display, under xvfb-run for instance, keeps its own).
void UseOffscreenScreen(QSize size);

} // namespace kw::test
