/*
 * Lays out an entry editor: heading, subheading, form fields, and a row of save and cancel buttons
 * below them. Cancel rejects the dialog, while save only calls the caller's callback, which
 * decides whether the dialog is accepted.
 */
#include "catalogues/entry_editor_layout.h"
#include "ui/keyboard.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

EntryEditorButtons LayOutEntryEditor(QDialog* editor, QLabel* heading, QLabel* subheading,
                                     QFormLayout* fields, const std::function<void()>& save) {
    editor->setModal(true);
    auto* saveButton = new QPushButton(QStringLiteral("&Zapisz"), editor);
    auto* cancelButton = new QPushButton(QStringLiteral("Anuluj"), editor);
    saveButton->setObjectName(QStringLiteral("Bzapisz"));
    cancelButton->setObjectName(QStringLiteral("Banuluj"));
    // As the default button, save is triggered by Enter in the fields.
    saveButton->setDefault(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    // The fields take the width the user gives the window.
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* layout = new QVBoxLayout(editor);
    layout->addWidget(heading);
    layout->addWidget(subheading);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Passing the editor as context ties the connection to the dialog's lifetime.
    QObject::connect(saveButton, &QPushButton::clicked, editor, save);
    QObject::connect(cancelButton, &QPushButton::clicked, editor, &QDialog::reject);
    AddSaveShortcut(editor, saveButton);
    GuardUnsavedChanges(editor);
    return {saveButton, cancelButton};
}

} // namespace kw
