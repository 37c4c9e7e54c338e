#include "ui/window_fit.h"

#include "core/ini_file.h"
#include "core/window_geometry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace kw {

namespace {

QPointer<WindowFitter> g_fitter;

constexpr char kRestoredProperty[] = "kwGeometryRestored";
constexpr char kProgramClassPrefix[] = "kw::";
constexpr char kScrolledProperty[] = "kwContentScrolled";
constexpr char kStackableProperty[] = "kwMayStack";

// Ordinary windows and dialogs; menus, tool tips and the splash look after themselves.
bool isFittedWindow(const QObject* object) {
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool isProgramWindow(const QWidget* window) {
    return QString::fromLatin1(window->metaObject()->className())
        .startsWith(QLatin1String(kProgramClassPrefix));
}

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame the window manager drew around a shown window that is neither maximised nor
// full screen (those lose their borders); none while the window has no frame yet or is
// being closed.
std::optional<QMargins> drawnFrame(const QWidget* window) {
    if (!window || !window->isVisible() || window->isMaximized() || window->isFullScreen())
        return std::nullopt;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (frame == inner || !frame.contains(inner))
        return std::nullopt;
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// The frame last seen around a window of the program.
QMargins g_lastFrame;

// The window manager's frame around a window: its own, or, for a window about to be
// shown (it has none yet), the active window's or the last one seen.
QMargins frameMargins(const QWidget* window) {
    for (const QWidget* framed :
         {window, static_cast<const QWidget*>(QApplication::activeWindow())}) {
        if (const std::optional<QMargins> margins = drawnFrame(framed)) {
            g_lastFrame = *margins;
            break;
        }
    }
    return g_lastFrame;
}

// Grids that only show data hand Tab on to the next control.
void letTabLeaveGrids(QWidget* window) {
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (view->editTriggers() == QAbstractItemView::NoEditTriggers)
            view->setTabKeyNavigation(false);
    }
}

// Lays out again every widget from the one that holds `changed` up to its window, hidden
// ones (the pages of a stack) too, so that the window's least size follows the change.
void relayoutUpwards(QLayout* changed) {
    for (QWidget* widget = changed->parentWidget(); widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        widget->updateGeometry();
        if (QLayout* own = widget->layout()) {
            own->invalidate();
            own->activate();
        }
    }
}

void setStacked(QBoxLayout* row, bool stacked) {
    row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    relayoutUpwards(row);
}

// A window wider than the screen stands the panels of its stackable rows one under the
// other, row after row, until it fits (several rows may have to: the pages of a tab
// widget are as wide as the widest). Then the rows whose stacking was not needed, as
// the window is no wider without it, stand side by side again.
void stackWhenTooWide(QWidget* window, int availableWidth) {
    const auto width = [window] { return window->minimumSizeHint().width(); };
    if (width() <= availableWidth)
        return;
    QList<QBoxLayout*> stacked;
    for (QBoxLayout* row : window->findChildren<QBoxLayout*>()) {
        if (width() <= availableWidth)
            break;
        if (row->property(kStackableProperty).toBool() &&
            row->direction() == QBoxLayout::LeftToRight) {
            setStacked(row, true);
            stacked << row;
        }
    }
    const int least = std::max(width(), availableWidth);
    for (auto row = stacked.crbegin(); row != stacked.crend(); ++row) {
        setStacked(*row, false);
        if (width() > least)
            setStacked(*row, true);
    }
}

// A window laid out taller or wider than the screen (a small screen at 125 or 150 %)
// gets its content, all but the bottom row (the buttons), in a scroll area, so that the
// window fits and nothing in it is squeezed and cut. Only windows laid out in one column.
void scrollWhenTooLarge(QWidget* window, const QSize& available) {
    auto* column = qobject_cast<QBoxLayout*>(window->layout());
    const QSize needed = window->minimumSizeHint();
    if (!column || column->count() < 2 || window->property(kScrolledProperty).toBool() ||
        (needed.width() <= available.width() && needed.height() <= available.height()))
        return;
    window->setProperty(kScrolledProperty, true);
    auto* moved = new QBoxLayout(column->direction());
    moved->setContentsMargins(column->contentsMargins());
    moved->setSpacing(column->spacing());
    const int kept = column->direction() == QBoxLayout::TopToBottom ? 1 : 0;
    while (column->count() > kept) {
        const int stretch = column->stretch(0);
        moved->addItem(column->takeAt(0));
        moved->setStretch(moved->count() - 1, stretch);
    }
    auto* content = new QWidget;
    content->setLayout(moved); // takes the widgets of the moved rows as its children
    column->insertWidget(0, ScrollableArea(content, window), 1);
    column->activate(); // the window's least size is now the scroll area's
}

} // namespace

QString WindowName(const QWidget* window) {
    QString name = QString::fromLatin1(window->metaObject()->className());
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

void AllowStacking(QBoxLayout* row) {
    row->setProperty(kStackableProperty, true);
}

QScrollArea* ScrollableArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

WindowFitter::WindowFitter(QString layoutFile, QObject* parent)
    : QObject(parent)
    , layoutFile_(std::move(layoutFile)) {}

WindowFitter* WindowFitter::install(const QString& layoutFile) {
    if (g_fitter) {
        g_fitter->layoutFile_ = layoutFile;
        return g_fitter;
    }
    g_fitter = new WindowFitter(layoutFile, qApp);
    qApp->installEventFilter(g_fitter);
    return g_fitter;
}

WindowFitter* WindowFitter::instance() {
    return g_fitter;
}

bool WindowFitter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && isFittedWindow(watched)) {
        auto* window = static_cast<QWidget*>(watched);
        if (type == QEvent::Show) {
            restore(window);
            fit(window);
            fitWhenFramed(window);
            letTabLeaveGrids(window);
        } else {
            remember(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowFitter::restore(QWidget* window) {
    if (window->property(kRestoredProperty).toBool())
        return;
    window->setProperty(kRestoredProperty, true);
    // A window its caller placed (a picker laid over its editor) stays where it was put.
    if (layoutFile_.isEmpty() || !isProgramWindow(window) || window->testAttribute(Qt::WA_Moved))
        return;
    const std::optional<WindowGeometry> stored =
        ReadWindowGeometry(IniFile(layoutFile_), WindowName(window));
    if (!stored)
        return;
    // A window the program opens maximised keeps that; the others come back as left.
    if (!window->isMaximized() && !window->isFullScreen()) {
        window->setGeometry(stored->normal);
        if (stored->maximized)
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
}

void WindowFitter::fit(QWidget* window) {
    const QRect available = availableArea(window).marginsRemoved(frameMargins(window));
    stackWhenTooWide(window, available.width());
    if (window->isMaximized() || window->isFullScreen())
        return;
    scrollWhenTooLarge(window, available.size());
    const QRect fitted = FitRectInside(window->geometry(), available);
    if (fitted != window->geometry())
        window->setGeometry(fitted);
}

void WindowFitter::fitWhenFramed(QWidget* window) {
    // A window manager frames and places a window a moment after it is shown: a frame
    // it could not know before (the title above the screen, the bottom below it) or a
    // place of its choosing may then reach past the screen. A busy desktop may frame it
    // first and place it later, so the window is fitted until its frame stands still.
    constexpr int kIntervalMs = 50;
    constexpr int kTries = 100;     // five seconds for a busy desktop
    constexpr int kSteadyTries = 4; // the frame has stood still for 200 ms
    auto* timer = new QTimer(window);
    timer->setInterval(kIntervalMs);
    connect(timer, &QTimer::timeout, this,
            [this, window, timer, tries = 0, steady = 0, last = QRect()]() mutable {
                if (drawnFrame(window)) {
                    fit(window);
                    const QRect frame = window->frameGeometry();
                    steady = frame == last ? steady + 1 : 0;
                    last = frame;
                }
                if (steady >= kSteadyTries || ++tries >= kTries || !window->isVisible())
                    timer->deleteLater();
            });
    timer->start();
}

void WindowFitter::remember(QWidget* window) {
    if (layoutFile_.isEmpty() || !isProgramWindow(window) ||
        !window->property(kRestoredProperty).toBool())
        return;
    WindowGeometry geometry;
    geometry.maximized = window->isMaximized();
    geometry.normal = geometry.maximized ? window->normalGeometry() : window->geometry();
    if (!geometry.normal.isValid())
        return;
    IniFile file(layoutFile_);
    const std::optional<WindowGeometry> before = ReadWindowGeometry(file, WindowName(window));
    if (before && before->normal == geometry.normal && before->maximized == geometry.maximized)
        return;
    WriteWindowGeometry(file, WindowName(window), geometry);
}

} // namespace kw
