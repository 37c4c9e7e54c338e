#pragma once

#include <QColor>
#include <QString>
#include <initializer_list>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kw {

// The display format of a single-line edit, kept on the edit as a dynamic property:
// "%.2f" for a money field, "%.1f" for a one-decimal field, empty for plain text.
inline constexpr char kDisplayFormatProperty[] = "displayFormat";
inline const QString kMoneyDisplayFormat = QStringLiteral("%.2f");
inline const QString kOneDecimalDisplayFormat = QStringLiteral("%.1f");

void SetDisplayFormat(QLineEdit* edit, const QString& format);

// The colour of fields that must be filled in.
inline const QColor kMandatoryFieldColor(251, 242, 181);
// Draws an edit field or a drop-down list in the mandatory-field colour.
void PaintMandatory(QWidget* field);

// Resets the input fields of `window`: with `clearEdits` every single-line edit is
// emptied, except that a money field becomes "0,00" and a one-decimal field "0"; with
// `clearNotes` every multi-line field is emptied. The edit parts of combo boxes, spin
// boxes and date fields are left alone.
void ClearFormFields(QWidget* window, bool clearEdits, bool clearNotes);

// Lets a field hold at most `width` characters (UTF-16 units, so never more characters
// than a VARCHAR(width) column takes); 0 leaves it unlimited. Typing or pasting past the
// limit keeps what fits, and never half of a character written as a surrogate pair.
void LimitTextLength(QLineEdit* edit, int width);
void LimitTextLength(QPlainTextEdit* edit, int width);
// Shows `text` whole in a field limited by LimitTextLength, even when it is longer than
// the limit (a value stored before the limit held): nothing is cut unseen, and the save
// names the field to shorten. The field takes new typing up to the limit again once
// the text fits.
void SetWholeText(QLineEdit* edit, const QString& text);

// How many characters the usual values of a field have, for its least width.
inline constexpr int kNipCharacters = 13;           // "526-104-08-28"
inline constexpr int kAccountNumberCharacters = 34; // "PL61 1090 1014 0000 0712 1981 2874"
inline constexpr int kRegonCharacters = 14;         // "12345678512347", the longer REGON
inline constexpr int kAmountCharacters = 18;        // "999 999 999 999,99", 12 digits
inline constexpr int kDateCharacters = 10;          // "2026-05-15"
// Tab moves through `widgets` in the order given.
void ChainTabOrder(std::initializer_list<QWidget*> widgets);

// Makes a field at least wide enough to show `characters` digits whole.
void ShowCharacters(QLineEdit* edit, int characters);
// Makes a field at least wide enough to show `text` whole (its placeholder, say).
void ShowTextWhole(QLineEdit* edit, const QString& text);

} // namespace kw
