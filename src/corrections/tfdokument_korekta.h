#pragma once

#include "corrections/correction.h"
#include "documents/document_actions.h"
#include "printing/print_data.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kw {

class TFTowarDodajDoKorekty;

// The correction bill editor: the buyer and number of a correction, the lines of the
// corrected bill and the corrected lines, each with its state before and after.
// Created once and shown again for every correction; every showing reloads everything.
class TFdokument_Korekta : public QDialog {
    Q_OBJECT
public:
    // The printouts are shown through `actions`.
    explicit TFdokument_Korekta(QWidget* parent = nullptr,
                                DocumentActions& actions = NoDocumentActions());

    static constexpr int kMinimumRows = 15;
    // Grid columns.
    enum Column { ColNumber, ColName, ColQuantity, ColPrice, ColValue, ColOptions, ColumnCount };

    // Opens the editor modally for a new correction of the bill, or for the stored
    // correction `correctionId` of `kind`; true when it closed with OK (a save).
    bool editNew(qint64 correctedBillId);
    bool editStored(qint64 correctionId, const QString& kind);
    // The loading part of those, without showing the window; false when the database
    // failed (the error shown).
    bool loadNew(qint64 correctedBillId);
    bool loadStored(qint64 correctionId, const QString& kind);

    // Asks for the state after the correction of a bill line; by default the line dialog.
    std::function<std::optional<CorrectionLineState>(const CorrectionLineState& before)> askLine;

    // Commands of the window.
    void correctSourceRow(int row); // 0-based grid row of the bill's lines
    void removeLine(int row);       // 0-based grid row of the corrected lines
    bool saveCorrection();          // "Zapisz"
    void previewCorrection();       // "Podgląd wydruku"

    const CorrectionDocument& document() const { return doc_; }
    QTableWidget* sourceGrid() const { return SGrachunek; }
    QTableWidget* correctionGrid() const { return SGkorekta; }
    QLabel* titleLabel() const { return Ltytul; }
    QLabel* infoLabel() const { return Linfo; }
    QLabel* sourceHeading() const { return LpozycjeRachunku; }
    QLabel* numberLabel() const { return LNr; }
    QComboBox* registerList() const { return CBRej; }
    QSpinBox* numberField() const { return ENr; }
    QDateEdit* issueDateField() const { return DTdataWystawienia; }
    QDateEdit* paymentDateField() const { return DTdataPlatnosci; }
    QLineEdit* daysField() const { return Edni; }
    QPushButton* daysButton() const { return BTdniPlus; }
    QPushButton* paymentMethodButton() const { return BTSpoPlaPlus; }
    QComboBox* paymentMethodList() const { return CBSpoPla; }
    QComboBox* bankAccountList() const { return CBKonBan; }
    QLineEdit* reasonField() const { return Eprzyczyna; }
    QLineEdit* valueField() const { return Ewartosc; }
    QLineEdit* buyerNameField() const { return EKlientNazwa; }

private:
    DocumentActions& actions_;

    QWidget* buildBuyerPanel();
    QWidget* buildDocumentPanel();
    QWidget* buildLists();
    QTableWidget* buildGrid();
    void connectFields();

    bool load(qint64 correctedBillId, qint64 correctionId, const QString& kind);
    void showDocument();
    void showBuyer();
    void fillGrid(QTableWidget* grid, int rows, const std::function<void(int)>& fillRow);
    void setRow(QTableWidget* grid, int row, const CorrectionLineState& state, int number,
                const QString& option, const QColor& optionColour, bool editable);
    void refreshLists();
    void proposeNumber();
    void updateNumberLabel();
    void lineEdited(int row, int column);
    void collectFields();

    void issueDateChanged();
    void paymentDateChanged();
    void daysTyped();
    void paymentMethodChanged();

    std::optional<CorrectionLineState> askWithDialog(const CorrectionLineState& before);

    CorrectionDocument doc_;
    bool filling_ = false;
    TFTowarDodajDoKorekty* lineDialog_ = nullptr;

    QLabel* Ltytul = nullptr;
    QLabel* Lpodtytul = nullptr;
    QLabel* Linfo = nullptr;
    QLineEdit* EKlientNazwa = nullptr;
    QLineEdit* EKlientNipPrefix = nullptr;
    QLineEdit* EKlientNip = nullptr;
    QComboBox* CBRegonPesel = nullptr;
    QLineEdit* EKlientRegon = nullptr;
    QLineEdit* EKlientAdres = nullptr;
    QLineEdit* EKlientKod = nullptr;
    QLineEdit* EKlientMiasto = nullptr;
    QComboBox* CBRej = nullptr;
    QSpinBox* ENr = nullptr;
    QLabel* LNr = nullptr;
    QDateEdit* DTdataWystawienia = nullptr;
    QDateEdit* DTdataSprzedazy = nullptr;
    QDateEdit* DTdataPlatnosci = nullptr;
    QLineEdit* Edni = nullptr;
    QPushButton* BTdniPlus = nullptr;
    QComboBox* CBSpoPla = nullptr;
    QPushButton* BTSpoPlaPlus = nullptr;
    QComboBox* CBKonBan = nullptr;
    QLineEdit* Eprzyczyna = nullptr;
    QLineEdit* Ewartosc = nullptr;
    QLabel* LpozycjeRachunku = nullptr;
    QTableWidget* SGrachunek = nullptr;
    QTableWidget* SGkorekta = nullptr;
    QPushButton* Bzapisz = nullptr;
    QPushButton* Bpodglad = nullptr;
    QPushButton* Bzakoncz = nullptr;
};

} // namespace kw
