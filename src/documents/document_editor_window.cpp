#include "documents/document_editor_window.h"

#include "documents/bill_items_model.h"
#include "documents/bill_items_panel.h"
#include "ui/keyboard.h"

#include <QTableView>

namespace kw {

DocumentEditorWindow::DocumentEditorWindow(QWidget* parent)
    : QDialog(parent) {
    runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    guard_ = GuardUnsavedChanges(this);
    // The fields do not show every line of the grid; its cells count as well.
    guard_->addState([this] {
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
    SG = itemsPanel_->SG;
    AdvGlowButton4 = itemsPanel_->AdvGlowButton4;
    AdvGlowButton5 = itemsPanel_->AdvGlowButton5;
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

} // namespace kw
