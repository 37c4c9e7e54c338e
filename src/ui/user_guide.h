#pragma once

#include <QString>
#include <vector>

class QApplication;
class QWidget;

namespace kw {

// A window of the program and the anchor of its own section in the user's guide.
struct GuideSection {
    const char* windowClass; // the class name as the meta-object gives it
    const char* anchor;
};

// Every window that has a section of its own: F1 opens the guide there.
const std::vector<GuideSection>& GuideSections();

// The section for a window: that of its class or of the nearest base class listed, else
// that of the window it was opened from; empty (the guide's beginning) when none is.
QString GuideAnchorFor(const QWidget* window);

// The guide's HTML page: ../share/kwitolan/podrecznik/podrecznik.html beside the
// program's folder (the build tree and the installed package have the same layout);
// the environment variable KWITOLAN_GUIDE_DIR names another folder instead.
QString GuideHtmlPath();

// Shows the guide's viewer at `anchor` (the beginning when empty) over `from`, so that a
// modal window the user works in leaves the viewer usable.
void OpenUserGuide(QWidget* from, const QString& anchor = QString());

// F1 in every window of the application opens the guide at that window's section.
// Installed once, at start.
void InstallGuideKey(QApplication& application);

} // namespace kw
