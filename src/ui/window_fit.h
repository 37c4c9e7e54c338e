#pragma once

#include <QObject>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace kw {

// Watches every top-level window of the program as it is shown and hidden:
// - a window opens at most as large as the screen's free area and wholly on it: a window
//   too wide for the screen first stands the panels of its rows marked by
//   AllowStacking one under the other, then scrolls what is still too large;
// - a window of the program opens where and as large as the user left it last time
//   (kept in the grid layout file, one section per window class);
// - Tab leaves a read-only grid for the next control instead of walking its cells.
// Installed once on the application; windows need do nothing to take part.
class WindowFitter : public QObject {
    Q_OBJECT
public:
    // Installs the one fitter of the application. `layoutFile` is the file that keeps
    // the windows' geometry; empty keeps nothing.
    static WindowFitter* install(const QString& layoutFile);
    static WindowFitter* instance();

    const QString& layoutFile() const { return layoutFile_; }

    // Fits one window to its screen now (the work done when it is shown).
    void fit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowFitter(QString layoutFile, QObject* parent);
    void restore(QWidget* window);
    // Fits `window` again once the window manager has framed it.
    void fitWhenFramed(QWidget* window);
    void remember(QWidget* window);

    QString layoutFile_;
};

// The name under which a window's geometry is kept: its class without the namespace.
QString WindowName(const QWidget* window);

// Marks `row`, panels side by side, as one whose panels may stand one under the other
// when its window is too wide for the screen (a small screen at 125 or 150 %).
void AllowStacking(QBoxLayout* row);

// A frameless scroll area holding `content`: the part of a window that may be taller
// or wider than a small screen, so that the buttons outside it stay in view.
QScrollArea* ScrollableArea(QWidget* content, QWidget* parent = nullptr);

} // namespace kw
