/*
 * Gathers the keyboard helpers shared by the windows. RunOnKey attaches a KeyAction, an event
 * filter owned by the view that takes one unmodified key while the view itself has the focus and
 * calls the action with the current index. UnsavedChangesGuard filters its dialog's events: on
 * Show it drops its baseline, and once the event loop runs again it records a snapshot of the
 * field values as the clean state. Escape and Close then compare a fresh snapshot with that
 * baseline and ask before closing. InstallFocusFrames wraps the application style in a proxy that
 * draws a two-pixel frame where the focus is.
 */
#include "ui/keyboard.h"

#include "core/messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleOption>
#include <QTextEdit>
#include <QTimer>

namespace kw {
namespace {

// A widget Tab can land on: in the same window, shown, enabled, with a focus policy that includes
// Tab, and with no focus proxy.
bool takesTabFocus(const QWidget* candidate, const QWidget* window) {
    return candidate->window() == window && candidate->isVisible() && candidate->isEnabled() &&
           (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !candidate->focusProxy();
}

// True for a widget that lives inside an item view (a cell editor) or inside another input
// widget (the line of a spin box or a drop-down): its owner's value already counts.
bool isPartOfAnotherInput(const QWidget* widget, const QWidget* dialog) {
    // The climb stops at `dialog`, which snapshot passes as fields_, so views or boxes above the
    // fields do not make them count as parts.
    for (const QWidget* up = widget->parentWidget(); up && up != dialog; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QComboBox*>(up) ||
            qobject_cast<const QAbstractSpinBox*>(up))
            return true;
    }
    return false;
}

// The value a field shows, or nothing for a widget that holds no input.
std::optional<QString> fieldValue(const QWidget* widget) {
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return memo->toPlainText();
    // A read-only text edit and a button that cannot be checked give nothing; a checkable button
    // counts as "1" or "0".
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return rich->isReadOnly() ? std::optional<QString>() : rich->toPlainText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->isCheckable() ? std::optional<QString>(button->isChecked() ? "1" : "0")
                                     : std::nullopt;
    return std::nullopt;
}

class KeyAction : public QObject {
public:
    // The filter is a child of the view and lives as long as the view; each RunOnKey call adds
    // one.
    KeyAction(QAbstractItemView* view, int key, std::function<void(const QModelIndex&)> action)
        : QObject(view)
        , view_(view)
        , key_(key)
        , action_(std::move(action)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only the grid's own key: a key an open cell editor passed on is not meant.
            if (key->key() == key_ && (key->modifiers() & ~Qt::KeypadModifier) == 0 &&
                QApplication::focusWidget() == view_) {
                action_(view_->currentIndex());
                // Returning true eats the key, so the view's own key handling never sees it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* view_;
    int key_;
    std::function<void(const QModelIndex&)> action_;
};

// The application style with a firm frame where the keyboard is.
class FocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            // Grid cells and buttons: drawn whenever they have the focus, not only after
            // a key moved it, in a colour that stands out from the cell's background.
            const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
            // Without a focus-rect option the background is invalid and the blue frame is used. A
            // background with lightness under 128, such as a dark selection, gets a white frame.
            const QColor background = focus ? focus->backgroundColor : QColor();
            const bool dark = background.isValid() && background.lightness() < 128;
            frame(painter, option->rect, dark ? QColor(Qt::white) : kFrameColour);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A line edit inside a spin box is skipped because the spin box itself is framed in
        // drawComplexControl; other focused line edits get the frame over the style's own.
        if (element == PE_FrameLineEdit && (option->state & State_HasFocus) &&
            !qobject_cast<const QAbstractSpinBox*>(widget ? widget->parentWidget() : nullptr))
            frame(painter, option->rect, kFrameColour);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if ((control == CC_ComboBox || control == CC_SpinBox) && (option->state & State_HasFocus))
            frame(painter, option->rect, kFrameColour);
    }

private:
    static inline const QColor kFrameColour{0, 90, 200};

    // Turning antialiasing off and insetting the rect by one pixel keep the 2 px pen inside
    // `rect`; save and restore leave the caller's painter as it was.
    static void frame(QPainter* painter, const QRect& rect, const QColor& colour) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(colour, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

void InstallFocusFrames() {
    // The check keeps a second call from wrapping the proxy in another proxy; the new proxy builds
    // its base style from the current style's name.
    if (!dynamic_cast<FocusFrameStyle*>(QApplication::style()))
        QApplication::setStyle(new FocusFrameStyle(QApplication::style()->name()));
}

void RunOnKey(QAbstractItemView* view, int key, std::function<void(const QModelIndex&)> action) {
    // The KeyAction is owned by the view, its parent, so nothing else has to keep or delete it.
    new KeyAction(view, key, std::move(action));
}

bool MoveFocusOutOf(QWidget* widget, bool forward) {
    QWidget* window = widget->window();
    QWidget* candidate = widget;
    // The chain is a ring; one round is enough to find the next widget or none.
    for (int steps = 0; steps < 10000; ++steps) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // A null link, or coming back to `widget`, means the round found no other widget.
        if (!candidate || candidate == widget)
            return false;
        // Widgets inside `widget` are passed over so the focus really leaves it.
        if (widget->isAncestorOf(candidate) || !takesTabFocus(candidate, window))
            continue;
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void AddSaveShortcut(QWidget* window, QAbstractButton* save) {
    auto* shortcut = new QShortcut(QKeySequence::Save, window);
    // The connection's context is `save`, so it ends with the button; a hidden or disabled button
    // ignores Ctrl+S.
    QObject::connect(shortcut, &QShortcut::activated, save, [save] {
        if (save->isVisible() && save->isEnabled())
            save->click();
    });
}

// The guard is a child of the dialog, and fields_ falls back to the dialog itself.
UnsavedChangesGuard::UnsavedChangesGuard(QDialog* dialog, QWidget* fields)
    : QObject(dialog)
    , dialog_(dialog)
    , fields_(fields ? fields : dialog) {
    dialog->installEventFilter(this);
}

UnsavedChangesGuard* GuardUnsavedChanges(QDialog* dialog, QWidget* fields) {
    return new UnsavedChangesGuard(dialog, fields);
}

void UnsavedChangesGuard::markClean() {
    clean_ = snapshot();
}

bool UnsavedChangesGuard::hasChanges() const {
    // Without a baseline (before the zero timer after Show, or after Hide) there are no changes.
    return clean_ && *clean_ != snapshot();
}

void UnsavedChangesGuard::addState(std::function<QString()> state) {
    states_.append(std::move(state));
}

bool UnsavedChangesGuard::mayClose() {
    return !hasChanges() || ConfirmWarning(kCloseWithoutSavingQuestion);
}

QString UnsavedChangesGuard::snapshot() const {
    QStringList values;
    // Each widget under fields_ that belongs to the dialog's own window and is not part of another
    // input adds its value in findChildren order; the added states follow.
    for (const QWidget* widget : fields_->findChildren<QWidget*>()) {
        if (widget->window() != dialog_ || isPartOfAnotherInput(widget, fields_))
            continue;
        if (const std::optional<QString> value = fieldValue(widget))
            values << *value;
    }
    for (const auto& state : states_)
        values << state();
    // The 0x1f separator keeps values apart, so ["ab", ""] gives "ab" + separator while ["a", "b"]
    // gives "a" + separator + "b".
    return values.join(QChar(0x1f));
}

bool UnsavedChangesGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != dialog_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        // The window fills its fields as it shows; what they hold then is the start.
        clean_.reset();
        // The zero-delay timer fires once the event loop runs again. The check skips the baseline
        // when the window has closed meanwhile or markClean was already called.
        QTimer::singleShot(0, this, [this] {
            if (dialog_->isVisible() && !clean_)
                markClean();
        });
        break;
    case QEvent::Hide:
        // Hiding forgets the baseline, so a later showing starts afresh and a hidden dialog
        // reports no changes.
        clean_.reset();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Escape is checked. When the user declines, the key is eaten so it never
        // closes the dialog; otherwise it goes on to the dialog.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !mayClose())
            return true;
        break;
    }
    case QEvent::Close:
        // A Close of a dialog that is not visible passes without asking; ignoring the event keeps
        // the window open.
        if (dialog_->isVisible() && !mayClose()) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kw
