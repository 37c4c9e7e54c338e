#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kw {

// A window built the first time it is asked for, so that the program's start builds
// only what its first paint shows. Copies share one window: the commands that open it
// each hold a copy. Once the parent is gone nothing is built any more and `get` gives
// null, as a QPointer to a destroyed window would.
template <class Window> class LazyWindow {
public:
    using Build = std::function<Window*(QWidget* parent)>;

    LazyWindow() = default; // builds nothing
    LazyWindow(QWidget* parent, Build build)
        : state_(std::make_shared<State>(State{parent, std::move(build), {}})) {}

    Window* get() const {
        State& s = *state_;
        if (!s.window && s.parent)
            s.window = s.build(s.parent);
        return s.window;
    }

private:
    struct State {
        QPointer<QWidget> parent;
        Build build;
        QPointer<Window> window;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A window of the given class, with the parent as its only argument, built on first use.
template <class Window> LazyWindow<Window> Lazily(QWidget* parent) {
    return LazyWindow<Window>(parent, [](QWidget* p) { return new Window(p); });
}

} // namespace kw
