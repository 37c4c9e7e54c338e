/*
 * Small builders and setters shared by the document editor windows. Each SetQuietly overload
 * blocks the widget's signals for that one call only, so code filling a form from a document does
 * not trip handlers meant for user edits. The New… and Add… functions create widgets with the
 * editors' common look and no parent; the caller places them into a layout, which gives them their
 * parent.
 */
#include "documents/editor_fields.h"

#include "ui/form_fields.h"

#include <QDateEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kw {

void SetQuietly(QLineEdit* edit, const QString& text) {
    // The blocker lives until the function returns, so the signals come back as soon as the value
    // is set.
    const QSignalBlocker blocker(edit);
    SetWholeText(edit, text);
}

void SetQuietly(QPlainTextEdit* edit, const QString& text) {
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text);
}

void SetQuietly(QDateEdit* edit, const QDate& date) {
    const QSignalBlocker blocker(edit);
    edit->setDate(date);
}

void SetQuietly(QSpinBox* spin, int value) {
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

QDateEdit* NewDateField() {
    auto* edit = new QDateEdit;
    edit->setCalendarPopup(true);
    // Dates show as a four-digit year, then a two-digit month and day, joined by dashes.
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QLabel* NewRightLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* NewAmountField() {
    auto* edit = new QLineEdit(QStringLiteral("0,00"));
    edit->setAlignment(Qt::AlignRight);
    // A fixed width keeps every amount field in the bottom row the same size whatever it holds.
    edit->setFixedWidth(110);
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
    return edit;
}

StoreButtons AddStoreButtons(QHBoxLayout* row) {
    StoreButtons buttons;
    buttons.preview = new QPushButton(QStringLiteral("Podgląd wydruku"));
    // Without auto-default, the preview button does not take over Enter when it has focus. Enter
    // keeps going to Zapisz, the one default button.
    buttons.preview->setAutoDefault(false);
    buttons.save = new QPushButton(QStringLiteral("Zapisz"));
    buttons.save->setDefault(true);
    buttons.save->setMinimumWidth(120);
    row->addWidget(buttons.preview);
    row->addWidget(buttons.save);
    return buttons;
}

void SizeEditorWindow(QDialog* dialog) {
    // With no primary screen the window stays 1000 x 720. The height test uses < and the width
    // test uses <=. For example, an 800 x 600 available area gives 780 x 580, while 1366 x 600
    // gives 1000 x 580.
    dialog->resize(1000, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        if (available.height() < 650)
            dialog->resize(dialog->width(), 580);
        if (available.width() <= 800)
            dialog->resize(780, dialog->height());
    }
}

EditorHeading NewEditorHeading(QDialog* dialog) {
    EditorHeading heading;
    heading.panel = new QWidget;
    auto* row = new QHBoxLayout(heading.panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    heading.title = new QLabel;
    QFont big = heading.title->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    heading.title->setFont(big);
    heading.subtitle = new QLabel;
    texts->addWidget(heading.title);
    texts->addWidget(heading.subtitle);
    row->addLayout(texts, 1);
    heading.closeButton = new QPushButton(QStringLiteral("Zakończ"));
    // Tied to reject, so it closes the window with Cancel, as Escape does. Auto-default is off for
    // the same reason as the preview button.
    heading.closeButton->setAutoDefault(false);
    QObject::connect(heading.closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(heading.closeButton, 0, Qt::AlignTop);
    return heading;
}

} // namespace kw
