#pragma once

#include "documents/bill_draft.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace kw {

class BillItemsModel;
class BillItemsPanel;
class DocumentNumberBlock;

// The sales document editor: issues, edits and copies sales documents ("DS"), which
// have no buyer and no payment terms and are always paid in cash. It is the bill
// editor's reduced twin: the same draft, register and number block, item grid and save,
// with one date, the remarks and the note. The caller sets DocumentId (and Mode for a
// copy) and shows the window; it closes with OK after a save.
class TFDokSprzedazy : public QDialog {
    Q_OBJECT
public:
    explicit TFDokSprzedazy(QWidget* parent = nullptr);
    ~TFDokSprzedazy() override;

    // Rows of the item grid below its header.
    static constexpr int kGridRows = 14;

    // Set by the caller before showing: -1 for a new document, else the document to edit
    // or, with Mode "KLONUJ", to copy as a new one. Mode is reset when the window closes.
    qint64 DocumentId = -1;
    QString Mode;
    // The id of the last stored row (the document, or its preview copy).
    qint64 LastSavedId = -1;

    // Sets the inputs and opens modally; true when the document was saved.
    bool edit(qint64 documentId, const QString& mode = QString());

    // Shows the sales document printout of a stored document, or of the preview copy
    // with `previewTables`; filled by start-up.
    std::function<void(qint64 documentId, bool previewTables)> showPrint;
    // Runs the goods editor and picker; tests replace it.
    std::function<bool(QDialog& dialog)> runDialog;

    BillDraft& draft() { return draft_; }
    const BillDraft& draft() const { return draft_; }
    BillItemsModel* itemsModel() const;

    // The opening; showing the window runs it.
    void startEditing();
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
    // items
    QTableView* SG;
    QPushButton* AdvGlowButton4;
    QPushButton* AdvGlowButton5;
    // bottom
    QLineEdit* EDoZaplaty;
    QPushButton* Bzapisz;
    QPushButton* btPodglad;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTexts();
    QWidget* buildBottom();
    void showDraft();
    void showTotal();

    BillDraft draft_;
    DocumentNumberBlock* numberBlock_;
    BillItemsPanel* itemsPanel_;
    bool started_ = false;
};

} // namespace kw
