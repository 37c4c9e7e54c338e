#pragma once

#include <functional>

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;

namespace kw {

struct EntryEditorButtons {
    QPushButton* save;
    QPushButton* cancel;
};

// Lays out a small entry editor as a modal window: the heading in bold and the line
// under it, the fields, then "Zapisz" and "Anuluj" at the bottom right. "Zapisz" is the
// default button and runs `save`; "Anuluj" closes the window. Call it after the fields
// are created so that Tab reaches the buttons last.
EntryEditorButtons LayOutEntryEditor(QDialog* editor, QLabel* heading, QLabel* subheading,
                                     QFormLayout* fields, const std::function<void()>& save);

} // namespace kw
