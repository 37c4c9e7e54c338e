#pragma once

#include "catalogues/clients.h"
#include "documents/bill_draft.h"
#include "documents/document_editor_window.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kw {

class BillItemsModel;
class BillItemsPanel;
class DocumentNumberBlock;
class TFklienciLista;
class TFklientDodaj;
class TFnowyRachunek;

// The bill editor: issues or edits a bill, a pro-forma or a receipt. The caller sets
// DocumentId, DocKind and Mode and shows the window; everything it edits is kept in
// draft(), which the save reads.
class TFnowyRachunek : public DocumentEditorWindow {
    Q_OBJECT
public:
    explicit TFnowyRachunek(QWidget* parent = nullptr,
                            DocumentActions& actions = NoDocumentActions());
    ~TFnowyRachunek() override;

    // Set by the caller before showing, beside DocumentId and Mode; reset at closing.
    QString DocKind = doc::kBill;

    // Sets the three inputs and opens modally; true when the document was saved.
    bool edit(qint64 documentId, const QString& kind, const QString& mode);

    BillDraft& draft() { return draft_; }
    const BillDraft& draft() const { return draft_; }

    void startEditing() override;
    // The buttons and links, as a click runs them. "Zapisz" checks, stores the document
    // and offers the printout; true when stored (the editor then closes with OK).
    bool saveDocument();
    void previewDocument();
    void addClient();
    void editClient();
    void findClient();
    void addItem();
    void addItemsFromCatalogue();
    void editItem(int row);
    void deleteItem(int row);
    void addPaymentMethod();
    void addBankAccount();

    TFklientDodaj* clientEditor();
    TFklienciLista* clientPicker();

    // heading
    QLabel* Linfo;
    QLabel* Linfo2;
    QPushButton* btZakoncz;
    // register and number
    QLabel* Lnaglowek;
    QLabel* LRej;
    QComboBox* CBRej;
    QSpinBox* EnrRej;
    QLabel* Lrej;
    // dates and payment
    QDateEdit* DatSpr;
    QDateEdit* DatWys;
    QDateEdit* DatPla;
    QComboBox* CBSpoPla;
    QSpinBox* Edni;
    QPushButton* GBSpoPla;
    QComboBox* CBKonBan;
    QPushButton* GBKonBan;
    // buyer
    QFrame* PdaneFirmy;
    QLabel* LDaneKlienta;
    QComboBox* CBklienci;
    QPlainTextEdit* Mnazwa;
    QLineEdit* Eprefix;
    QLineEdit* Enip;
    QLineEdit* Eregon;
    QLineEdit* Eadres;
    QLineEdit* Ekod;
    QLineEdit* Emiasto;
    QPushButton* btDodajNabywce;
    QPushButton* btEdytujNabywce;
    QPushButton* btSzukajNabywcy;
    // extra options
    QLineEdit* ENrZam;
    QPlainTextEdit* Muwagi;
    QPlainTextEdit* Mnotatka;
    // bottom
    QLineEdit* EDoZaplaty;
    QLineEdit* Ewplacono;
    QPushButton* Bzapisz;
    QPushButton* btPodglad;

    void done(int result) override;

private:
    QWidget* buildHeading();
    QWidget* buildRegisterAndPayment();
    QWidget* buildBuyer();
    QWidget* buildOptions();
    QWidget* buildBottom();
    void limitFields();
    void connectFields();

    void applyCaptions(const QString& kind);
    void applyEditCaptions(const QString& kind);
    void showDraft();
    void showDates();
    void showBuyer();
    void showAmounts();
    void refillClients();
    void loadBuyer(qint64 clientId);
    void markNip(bool leaving);
    void clientChosen(int index);
    void dueDateChanged(const QDate& date);
    void daysChanged(int value);
    void paymentMethodChosen();
    void bankAccountChosen();
    void paidTyped(const QString& text);

    BillDraft draft_;
    DocumentNumberBlock* numberBlock_ = nullptr;
    PostcodeCityHelp postcodeHelp_; // fills the city from the postcode, never over a typed one
    TFklientDodaj* clientEditor_ = nullptr;
    TFklienciLista* clientPicker_ = nullptr;
    bool filling_ = false; // the fields are being filled from the draft
};

} // namespace kw
