#pragma once

#include "documents/bill_draft.h"
#include "documents/document_editor_window.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kw {

class DocumentNumberBlock;

// The sales document editor: issues and edits sales documents ("DS"), which
// have no buyer and no payment terms and are always paid in cash. It is the bill
// editor's reduced twin: the same draft, register and number block, item grid and save,
// with one date, the remarks and the note. Sales documents are neither copied nor
// converted, so the editor has no mode. The caller sets DocumentId and shows the window;
// it closes with OK after a save.
class TFDokSprzedazy : public DocumentEditorWindow {
    Q_OBJECT
public:
    explicit TFDokSprzedazy(QWidget* parent = nullptr,
                            DocumentActions& actions = NoDocumentActions());
    ~TFDokSprzedazy() override;

    // Rows of the item grid below its header.
    static constexpr int kGridRows = 14;

    // Opens modally for a new document (-1) or a stored one; true when it was saved.
    bool edit(qint64 documentId);

    BillDraft& draft() { return draft_; }
    const BillDraft& draft() const { return draft_; }
    void startEditing() override;
    // "Zapisz": checks, stores and offers the printout; true when stored (the window
    // then closes with OK).
    bool saveDocument();
    // "Podgląd wydruku": stores the preview copy and shows its printout.
    void previewDocument();

    // heading
    QLabel* Linfo;
    QLabel* Linfo2;
    QPushButton* btZakoncz;
    // register, number and date
    QLabel* Lnaglowek;
    QComboBox* CBRej;
    QSpinBox* EnrRej;
    QLabel* Lrej;
    QDateEdit* DatWys;
    // remarks and note
    QPlainTextEdit* Muwagi;
    QPlainTextEdit* Mnotatka;
    // bottom
    QLineEdit* EDoZaplaty;
    QPushButton* Bzapisz;
    QPushButton* btPodglad;

private:
    QWidget* buildTexts();
    QWidget* buildBottom();
    void showDraft();
    void showTotal();

    BillDraft draft_;
    DocumentNumberBlock* numberBlock_;
};

} // namespace kw
