/*
 * Helpers that set up form input widgets: the mandatory colour, length limits, least widths
 * measured from text, tab order and clearing a window's fields. Length limits and display formats
 * are stored as dynamic properties on each edit. SetWholeText and ClearFormFields read what
 * LimitTextLength and SetDisplayFormat stored earlier, so those must run first to have an effect.
 * Both length handlers drop surrogate halves left unpaired when text is cut at a UTF-16 boundary.
 */
#include "ui/form_fields.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>
#include <algorithm>

namespace kw {
namespace {

// The limit LimitTextLength gave a field.
constexpr char kTextLimitProperty[] = "kwTextLimit";

// A line edit that is part of a combo box, spin box or date field belongs to that
// control, not to the form.
bool isStandaloneEdit(const QLineEdit* edit) {
    const QWidget* parent = edit->parentWidget();
    return qobject_cast<const QComboBox*>(parent) == nullptr &&
           qobject_cast<const QAbstractSpinBox*>(parent) == nullptr;
}

QString clearedText(const QLineEdit* edit) {
    // An edit with no stored format is cleared to empty text.
    const QString format = edit->property(kDisplayFormatProperty).toString();
    if (format == kMoneyDisplayFormat)
        return QStringLiteral("0,00");
    if (format == kOneDecimalDisplayFormat)
        return QStringLiteral("0");
    return QString();
}

// The text with every half of a surrogate pair that lost its other half removed; `cursor`
// moves back by the units removed before it.
QString withoutLoneSurrogates(const QString& text, int* cursor) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Example: for "a", high, low, high, the last high surrogate has no partner, so it is
        // dropped and a cursor at 4 becomes 3.
        const bool pairStart =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool pairEnd = c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate();
        if (c.isSurrogate() && !pairStart && !pairEnd) {
            // Only units before the cursor shift it. Units after it leave it where it is.
            if (cursor && i < *cursor)
                --*cursor;
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace

void PaintMandatory(QWidget* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kMandatoryFieldColor);
    // Button is set as well as Base, so drop-down lists take the colour too.
    palette.setColor(QPalette::Button, kMandatoryFieldColor);
    field->setPalette(palette);
}

void LimitTextLength(QLineEdit* edit, int width) {
    if (width <= 0)
        return;
    // Stored so that SetWholeText can still find the limit after it has raised the maximum length.
    edit->setProperty(kTextLimitProperty, width);
    edit->setMaxLength(width);
    // textEdited fires only on user edits, not on setText, so the handler's own setText does not
    // trigger it again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        int cursor = edit->cursorPosition();
        const QString clean = withoutLoneSurrogates(text, &cursor);
        // Nothing was removed, so the edit and its cursor are left untouched.
        if (clean.size() == text.size())
            return;
        edit->setText(clean);
        edit->setCursorPosition(cursor);
    });
}

void SetWholeText(QLineEdit* edit, const QString& text) {
    const int limit = edit->property(kTextLimitProperty).toInt();
    // Example: with a limit of 10 and a stored text of 14 units, the maximum length becomes 14, so
    // setText does not cut it.
    if (limit > 0)
        edit->setMaxLength(std::max(limit, int(text.size())));
    edit->setText(text);
}

void LimitTextLength(QPlainTextEdit* edit, int width) {
    if (width <= 0)
        return;
    // textChanged also fires for setPlainText below. That second call finds the text within the
    // width and returns.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, width] {
        const QString text = edit->toPlainText();
        if (text.size() <= width)
            return;
        // What was just typed or pasted ends at the cursor: its overflow goes.
        const int cursor = edit->textCursor().position();
        const int excess = int(text.size()) - width;
        // Example: width 5, "xy" typed at 2 in "abcde" gives "abxycde" with the cursor at 4. The
        // excess is 2 and cutFrom is 2, so "abcde" is kept with the cursor at 2. max(0, …) cuts
        // from the start when the excess is larger than the cursor.
        const int cutFrom = std::max(0, cursor - excess);
        QString kept = text.left(cutFrom) + text.mid(cutFrom + excess);
        int keptCursor = cutFrom;
        kept = withoutLoneSurrogates(kept.left(width), &keptCursor);
        edit->setPlainText(kept); // now within the width: this change passes unchanged
        QTextCursor position = edit->textCursor();
        // Clamped because removing surrogates may shorten the text below the computed cursor.
        position.setPosition(std::min(keptCursor, int(kept.size())));
        edit->setTextCursor(position);
    });
}

void ChainTabOrder(std::initializer_list<QWidget*> widgets) {
    // Each widget is linked after the one before it. A list of zero or one widgets sets no order.
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void ShowCharacters(QLineEdit* edit, int characters) {
    // A run of '0' characters stands for a digit string of that length.
    ShowTextWhole(edit, QString(characters, QLatin1Char('0')));
}

void ShowTextWhole(QLineEdit* edit, const QString& text) {
    const QFontMetrics metrics(edit->font());
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QSize content(metrics.horizontalAdvance(text), metrics.height());
    // The frame and the text margins of the style around the text.
    const QSize whole =
        edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content + QSize(8, 0), edit);
    // Only raises the minimum width and never lowers one set earlier.
    edit->setMinimumWidth(std::max(edit->minimumWidth(), whole.width()));
}

void SetDisplayFormat(QLineEdit* edit, const QString& format) {
    edit->setProperty(kDisplayFormatProperty, format);
}

void ClearFormFields(QWidget* window, bool clearEdits, bool clearNotes) {
    if (window == nullptr)
        return;
    if (clearEdits) {
        // findChildren searches recursively, so edits nested in inner containers are cleared too.
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (isStandaloneEdit(edit))
                edit->setText(clearedText(edit));
    }
    if (clearNotes) {
        for (QPlainTextEdit* note : window->findChildren<QPlainTextEdit*>())
            note->clear();
        // QTextEdit is a separate class from QPlainTextEdit, so it needs its own search.
        for (QTextEdit* note : window->findChildren<QTextEdit*>())
            note->clear();
    }
}

} // namespace kw
