#pragma once

#include "documents/document_actions.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;

namespace kw {

class BillItemsModel;
class BillItemsPanel;
class UnsavedChangesGuard;
struct BillDraft;

// The window side that the bill and sales document editors share. An editor is created
// once and opened modally again and again: the caller sets DocumentId and Mode, the
// opening (startEditing) runs when the window shows, and every close drops a cell editor
// still open in the item grid (what it holds is not stored) and forgets the mode. What
// lies beyond the editor (the printout, the e-mail offer, the till's cash window) it asks
// of the DocumentActions it is built with.
class DocumentEditorWindow : public QDialog {
    Q_OBJECT
public:
    // Set by the caller before showing: -1 for a new document. Mode is reset at closing.
    qint64 DocumentId = -1;
    QString Mode;
    // The id of the last stored row: the document, or its copy in the preview tables.
    qint64 LastSavedId = -1;
    // Runs the modal sub-windows (goods and client editors and pickers); tests replace it.
    std::function<bool(QDialog& dialog)> runDialog;

    // The opening sequence; showing the window runs it once per opening.
    virtual void startEditing() = 0;
    BillItemsModel* itemsModel() const;

    void done(int result) override;
    // Asks before typed work is thrown away by Escape or by closing the window.
    UnsavedChangesGuard* unsavedChanges() const { return guard_; }

    // The item grid and its two buttons.
    QTableView* SG = nullptr;
    QPushButton* AdvGlowButton4 = nullptr;
    QPushButton* AdvGlowButton5 = nullptr;

protected:
    DocumentEditorWindow(QWidget* parent, DocumentActions& actions);

    // The item grid over `draft` under `title`, with at least `rows` rows below its
    // header; the editor's constructor makes it once and places it.
    BillItemsPanel* createItemsPanel(BillDraft& draft, const QString& title, int rows);
    // Sets the inputs and opens modally; true when the window closed with OK.
    bool openFor(qint64 documentId, const QString& mode);
    void showEvent(QShowEvent* event) override;
    // "Zapisz": SubmitBill with the actions (the cash window, the printout in `layout`,
    // the e-mail offer); once stored, DocumentId and LastSavedId name the stored document
    // and the window closes with OK. True when stored.
    bool submit(BillDraft& draft, DocumentLayout layout);
    // "Podgląd wydruku": stores the draft into the preview tables and shows its printout.
    void preview(BillDraft& draft, DocumentLayout layout);

    DocumentActions& actions_;
    BillItemsPanel* itemsPanel_ = nullptr;
    UnsavedChangesGuard* guard_ = nullptr;
    bool started_ = false; // the opening ran for this showing
};

} // namespace kw
