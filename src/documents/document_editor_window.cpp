/*
 * Base dialog of the document editors. It holds the items panel, tracks unsaved changes across
 * both the fields and the grid's cells, and sends saving and preview through SubmitBill and
 * SaveBill to the DocumentActions handed in. showEvent starts editing while started_ is false and
 * marks that state clean; done clears the mode and started_ again.
 */
#include "documents/document_editor_window.h"

#include "documents/program_document_context.h"

#include "db/database.h"
#include "db/failure_message.h"
#include "documents/bill_items_model.h"
#include "documents/bill_items_panel.h"
#include "documents/bill_save.h"
#include "ui/keyboard.h"

#include <QTableView>

namespace kw {

DocumentEditorWindow::DocumentEditorWindow(QWidget* parent, DocumentActions& actions)
    : QDialog(parent)
    , actions_(actions) {
    runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    guard_ = GuardUnsavedChanges(this);
    // The fields do not show every line of the grid; its cells count as well.
    guard_->addState([this] {
        // Before a panel exists this yields an empty string, so creating the panel later shows up
        // as a change.
        QStringList cells;
        if (const BillItemsModel* model = itemsPanel_ ? itemsPanel_->model() : nullptr) {
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    cells << model->index(row, column).data().toString();
        }
        return cells.join(QLatin1Char('|'));
    });
}

BillItemsPanel* DocumentEditorWindow::createItemsPanel(BillDraft& draft, const QString& title,
                                                       int rows) {
    itemsPanel_ = new BillItemsPanel(draft, title, rows);
    // Copies the panel's widgets into the window's own members, so code working on the window
    // reaches the grid and buttons directly.
    SG = itemsPanel_->SG;
    AdvGlowButton4 = itemsPanel_->AdvGlowButton4;
    AdvGlowButton5 = itemsPanel_->AdvGlowButton5;
    // The lambda calls runDialog when it runs, so replacing runDialog after this call also covers
    // the panel's dialogs.
    itemsPanel_->runDialog = [this](QDialog& dialog) { return runDialog(dialog); };
    return itemsPanel_;
}

BillItemsModel* DocumentEditorWindow::itemsModel() const {
    return itemsPanel_->model();
}

bool DocumentEditorWindow::openFor(qint64 documentId, const QString& mode) {
    DocumentId = documentId;
    Mode = mode;
    return exec() == QDialog::Accepted;
}

void DocumentEditorWindow::showEvent(QShowEvent* event) {
    if (!started_) {
        startEditing();
        // Marking clean right after startEditing makes the loaded document the baseline for the
        // unsaved-change check.
        guard_->markClean();
    }
    QDialog::showEvent(event);
}

void DocumentEditorWindow::done(int result) {
    if (itemsPanel_ && itemsPanel_->editingCell())
        SG->setCurrentIndex(QModelIndex()); // an open cell editor is dropped, not stored
    Mode.clear();
    started_ = false;
    QDialog::done(result);
}

bool DocumentEditorWindow::submit(BillDraft& draft, DocumentLayout layout) {
    BillSubmitHooks hooks;
    hooks.askTillCash = [this](double total) { return actions_.askTillCash(this, total); };
    hooks.showPrint = [this, layout](qint64 id) { actions_.showPrint(layout, id, false); };
    hooks.offerEmail = [this](qint64 id) { actions_.offerEmail(this, id); };
    if (!SubmitBill(ProgramDocumentContext(), draft, hooks))
        return false;
    // Set only after a successful submit; a false result leaves the dialog open and both ids
    // unchanged.
    DocumentId = LastSavedId = draft.documentId;
    accept();
    return true;
}

void DocumentEditorWindow::preview(BillDraft& draft, DocumentLayout layout) {
    try {
        // LastSavedId then holds the preview row's id. After a DbError a read failure is shown and
        // no printout is offered.
        LastSavedId = SaveBill(ProgramDocumentContext(), draft, BillSaveTarget::Preview);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
        return;
    }
    actions_.showPrint(layout, LastSavedId, true);
}

} // namespace kw
