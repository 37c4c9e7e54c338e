#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractItemView;
class QModelIndex;
class QDialog;
class QWidget;

// What the windows share for working from the keyboard alone: leaving a widget that keeps
// Tab for itself, Ctrl+S, and the question before typed work is thrown away.
namespace kw {

// Moves the focus to the next (or, with `forward` false, the previous) widget of the
// window that Tab reaches and that is not `widget` or inside it. False when there is none.
bool MoveFocusOutOf(QWidget* widget, bool forward);

// `key` (without modifiers) on `view` while no cell editor is open runs `action` for the
// current cell; the key goes nowhere else.
void RunOnKey(QAbstractItemView* view, int key, std::function<void(const QModelIndex&)> action);

// Ctrl+S presses `save` while `window` is the active one.
void AddSaveShortcut(QWidget* window, QAbstractButton* save);

inline const QString kCloseWithoutSavingQuestion = QStringLiteral("Zamknąć bez zapisywania zmian?");

// Keeps a dialog from losing typed work in silence: Escape and closing the window (its
// title bar button, close()) ask kCloseWithoutSavingQuestion (Tak/Nie, Nie the default)
// when the fields differ from what they held after the window was shown; without changes
// the window closes at once. Escape taken by a cell editor or an open drop-down closes
// only that, as it never reaches the dialog.
class UnsavedChangesGuard : public QObject {
    Q_OBJECT
public:
    // The fields are those inside `fields` (the whole dialog when null).
    explicit UnsavedChangesGuard(QDialog* dialog, QWidget* fields = nullptr);

    // The fields as they are now count as unchanged (done after each showing by itself;
    // an editor that fills its fields later calls it again).
    void markClean();
    bool hasChanges() const;
    // Adds to the fields a state they do not show themselves (an item grid's lines).
    void addState(std::function<QString()> state);
    // True when the window may close: nothing changed, or the user answered "Tak".
    bool mayClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString snapshot() const;

    QDialog* dialog_;
    QWidget* fields_;
    std::optional<QString> clean_;
    QList<std::function<QString()>> states_;
};

// Makes the keyboard's place plain to see in every window: a firm frame around the
// focused field, drop-down and grid cell, drawn over the application style.
void InstallFocusFrames();

// Installs the guard on `dialog` (owned by it) over the fields inside `fields` (the whole
// dialog when null) and returns it.
UnsavedChangesGuard* GuardUnsavedChanges(QDialog* dialog, QWidget* fields = nullptr);

} // namespace kw
