#include "ui/form_fields.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace kw {
namespace {

// A line edit that is part of a combo box, spin box or date field belongs to that
// control, not to the form.
bool isStandaloneEdit(const QLineEdit* edit) {
    const QWidget* parent = edit->parentWidget();
    return qobject_cast<const QComboBox*>(parent) == nullptr &&
           qobject_cast<const QAbstractSpinBox*>(parent) == nullptr;
}

QString clearedText(const QLineEdit* edit) {
    const QString format = edit->property(kDisplayFormatProperty).toString();
    if (format == kMoneyDisplayFormat)
        return QStringLiteral("0,00");
    if (format == kOneDecimalDisplayFormat)
        return QStringLiteral("0");
    return QString();
}

} // namespace

void PaintMandatory(QWidget* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kMandatoryFieldColor);
    palette.setColor(QPalette::Button, kMandatoryFieldColor);
    field->setPalette(palette);
}

void SetDisplayFormat(QLineEdit* edit, const QString& format) {
    edit->setProperty(kDisplayFormatProperty, format);
}

void ClearFormFields(QWidget* window, bool clearEdits, bool clearNotes) {
    if (window == nullptr)
        return;
    if (clearEdits) {
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (isStandaloneEdit(edit))
                edit->setText(clearedText(edit));
    }
    if (clearNotes) {
        for (QPlainTextEdit* note : window->findChildren<QPlainTextEdit*>())
            note->clear();
        for (QTextEdit* note : window->findChildren<QTextEdit*>())
            note->clear();
    }
}

} // namespace kw
