#pragma once

#include <QString>

class QDate;
class QDateEdit;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// Small pieces shared by the document editors' windows.
namespace kw {

// Fill a field from the document without running the handlers of a user's change.
void SetQuietly(QLineEdit* edit, const QString& text);
void SetQuietly(QPlainTextEdit* edit, const QString& text);
void SetQuietly(QDateEdit* edit, const QDate& date);
void SetQuietly(QSpinBox* spin, int value);

// A date field with its calendar drop-down.
QDateEdit* NewDateField();
// A label for the field to its right.
QLabel* NewRightLabel(const QString& text);

// An amount field of the editors' bottom row: bold, right-aligned, showing "0,00".
QLineEdit* NewAmountField();
// Ends the editors' bottom row with "Podgląd wydruku" (Alt+P) and "Zapisz" (Alt+Z, the
// default button).
struct StoreButtons {
    QPushButton* preview;
    QPushButton* save;
};
StoreButtons AddStoreButtons(QHBoxLayout* row);

// The document editors' size: 1000 x 720, made smaller on a small screen (at most 580
// high on a screen under 650 pixels, 780 wide on one of at most 800).
void SizeEditorWindow(QDialog* dialog);

// The editors' heading: the big title, the line below it and "Zakończ" (which closes the
// window with Cancel, asking first when it holds changes) at the right.
struct EditorHeading {
    QWidget* panel;
    QLabel* title;
    QLabel* subtitle;
    QPushButton* closeButton;
};
EditorHeading NewEditorHeading(QDialog* dialog);

} // namespace kw
