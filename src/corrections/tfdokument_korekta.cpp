/*
 * A dialog for issuing or editing a correction of a bill: the buyer panel and document panel, one
 * grid with the corrected bill's lines and one with the lines after correction. load() fills doc_
 * through LoadCorrection, then showDocument() copies doc_ into the widgets while filling_ is set,
 * so the signal handlers ignore those programmatic changes. After that, clicks, keys and cell
 * edits change doc_ through the correction functions, and refreshLists() redraws both grids and
 * the gross total from doc_. Saving or previewing first copies the fields back into doc_ with
 * collectFields(), then calls SaveCorrection for either the stored tables or the temporary preview
 * tables.
 */
#include "corrections/tfdokument_korekta.h"

#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_combo.h"
#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "corrections/correction_store.h"
#include "corrections/tftowar_dodaj_do_korekty.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "documents/company_numbering.h"
#include "ui/busy_cursor.h"
#include "ui/form_fields.h"
#include "ui/keyboard.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

namespace {

// The colour of quantities, prices and values in both grids.
const QColor kAmountColour(0, 64, 128);
// The colour of the "Koryguj" link; setRow also makes a link bold only when it has this colour.
const QColor kCorrectColour(0, 128, 0);
const QColor kRemoveColour(255, 0, 0);
// The longest reason that can be typed; a longer stored reason is still shown whole.
constexpr int kReasonLength = 255;
// The upper bound of the number spin box, whose lower bound is 1.
constexpr int kHighestNumber = 10000000;

// Used for the buyer fields and the total, which are filled from doc_ and never typed.
QLineEdit* readOnlyField() {
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus); // Tab goes to the fields that take input
    return field;
}

QDateEdit* dateField() {
    auto* field = new QDateEdit;
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return field;
}

// Database failures caught in this dialog (loading and number proposal) are all reported as
// reading failures; SaveCorrection shows its own reasons.
void showDatabaseError(const DbError& error) {
    ShowDbFailure(error, DbTask::Read);
}

} // namespace

TFdokument_Korekta::TFdokument_Korekta(QWidget* parent, DocumentActions& actions)
    : QDialog(parent)
    , actions_(actions) {
    Ltytul = new QLabel;
    QFont titleFont = Ltytul->font();
    titleFont.setBold(true);
    // The title is drawn bold at 1.3 times the label's normal point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    Ltytul->setFont(titleFont);
    Lpodtytul = new QLabel(QStringLiteral("Za pomocą tego okna wystawisz fakturę korygującą"));
    Linfo = new QLabel;
    Linfo->setTextFormat(Qt::RichText);

    Bzapisz = new QPushButton(QStringLiteral("&Zapisz"));
    Bzapisz->setToolTip(QStringLiteral("Zapisz (Ctrl+S)"));
    Bpodglad = new QPushButton(QStringLiteral("&Podgląd wydruku"));
    Bzakoncz = new QPushButton(QStringLiteral("Zakończ"));
    // Without autoDefault these buttons never become the dialog's default, so Enter (which
    // corrects a line in the bill grid) does not press one of them.
    for (QPushButton* button : {Bzapisz, Bpodglad, Bzakoncz})
        button->setAutoDefault(false);

    auto* heading = new QVBoxLayout;
    heading->addWidget(Ltytul);
    heading->addWidget(Lpodtytul);
    auto* top = new QHBoxLayout;
    top->addLayout(heading, 1);
    top->addWidget(Bzakoncz, 0, Qt::AlignTop);

    auto* panels = new QHBoxLayout;
    panels->addWidget(buildBuyerPanel(), 1);
    panels->addWidget(buildDocumentPanel(), 1);
    AllowStacking(panels);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Bpodglad);
    buttons->addWidget(Bzapisz);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panels);
    layout->addWidget(Linfo);
    layout->addWidget(buildLists(), 1);
    layout->addLayout(buttons);

    // Created once and reused for every line that is corrected.
    lineDialog_ = new TFTowarDodajDoKorekty(this);
    // correctSourceRow does nothing when askLine is empty; here it goes through the line dialog.
    askLine = [this](const CorrectionLineState& before) { return askWithDialog(before); };
    connectFields();
    AddSaveShortcut(this, Bzapisz);
    // The corrected lines count as typed work beside the fields.
    GuardUnsavedChanges(this)->addState([this] {
        // Every cell text of the corrected grid, joined with '|', so any change to a corrected
        // line's name, quantity or price changes the guarded state.
        QStringList cells;
        for (int row = 0; row < SGkorekta->rowCount(); ++row)
            for (int column = 0; column < SGkorekta->columnCount(); ++column)
                if (const QTableWidgetItem* item = SGkorekta->item(row, column))
                    cells << item->text();
        return cells.join(QLatin1Char('|'));
    });
    // The dialog's starting size in pixels.
    resize(1000, 740);
}

QWidget* TFdokument_Korekta::buildBuyerPanel() {
    auto* panel = new QGroupBox(QStringLiteral("Nabywca"));
    EKlientNazwa = readOnlyField();
    EKlientNipPrefix = readOnlyField();
    EKlientNipPrefix->setMaximumWidth(40);
    EKlientNip = readOnlyField();
    // The buyer is not edited here, so the Regon/Pesel choice stays disabled on Regon, like the
    // read-only buyer fields.
    CBRegonPesel = new QComboBox;
    CBRegonPesel->addItems({QStringLiteral("Regon"), QStringLiteral("Pesel")});
    CBRegonPesel->setCurrentIndex(0);
    CBRegonPesel->setEnabled(false);
    EKlientRegon = readOnlyField();
    EKlientAdres = readOnlyField();
    EKlientKod = readOnlyField();
    EKlientKod->setMaximumWidth(70);
    EKlientMiasto = readOnlyField();

    auto* nip = new QHBoxLayout;
    nip->addWidget(EKlientNipPrefix);
    nip->addWidget(EKlientNip, 1);
    nip->addWidget(CBRegonPesel);
    nip->addWidget(EKlientRegon, 1);
    auto* town = new QHBoxLayout;
    town->addWidget(EKlientKod);
    town->addWidget(EKlientMiasto, 1);
    auto* form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Nazwa:"), EKlientNazwa);
    form->addRow(QStringLiteral("NIP:"), nip);
    form->addRow(QStringLiteral("Adres:"), EKlientAdres);
    form->addRow(QStringLiteral("Kod, miasto:"), town);
    return panel;
}

QWidget* TFdokument_Korekta::buildDocumentPanel() {
    auto* panel = new QGroupBox(QStringLiteral("Dane dokumentu"));
    CBRej = new QComboBox;
    ENr = new QSpinBox;
    // With no buttons, the number can only be typed; typing updates the label through
    // updateNumberLabel.
    ENr->setRange(1, kHighestNumber);
    ENr->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ENr->setAlignment(Qt::AlignRight);
    LNr = new QLabel;
    DTdataWystawienia = dateField();
    DTdataSprzedazy = dateField();
    DTdataSprzedazy->setVisible(false); // kept equal to the issue date
    DTdataPlatnosci = dateField();
    Edni = new QLineEdit;
    // Days may be negative; an empty field reads as 0 wherever toInt() is used on it.
    Edni->setValidator(new QIntValidator(-9999, 9999, Edni));
    Edni->setMaximumWidth(50);
    Edni->setAlignment(Qt::AlignRight);
    BTdniPlus = new QPushButton(QStringLiteral("+"));
    BTdniPlus->setMaximumWidth(24);
    CBSpoPla = new QComboBox;
    BTSpoPlaPlus = new QPushButton(QStringLiteral("+"));
    BTSpoPlaPlus->setMaximumWidth(24);
    for (QPushButton* button : {BTdniPlus, BTSpoPlaPlus})
        button->setAutoDefault(false);
    CBKonBan = new QComboBox;
    Eprzyczyna = new QLineEdit;
    LimitTextLength(Eprzyczyna, kReasonLength);
    Ewartosc = readOnlyField();
    Ewartosc->setAlignment(Qt::AlignRight);
    ShowCharacters(Ewartosc, kAmountCharacters); // the largest amount whole
    // Capping the maximum at the minimum keeps the total field exactly as wide as the largest
    // amount needs.
    Ewartosc->setMaximumWidth(Ewartosc->minimumWidth());

    auto* number = new QHBoxLayout;
    number->addWidget(CBRej);
    number->addWidget(ENr);
    number->addWidget(LNr, 1);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTdataWystawienia);
    dates->addWidget(new QLabel(QStringLiteral("Termin płatności:")));
    dates->addWidget(DTdataPlatnosci);
    dates->addWidget(new QLabel(QStringLiteral("dni:")));
    dates->addWidget(Edni);
    dates->addWidget(BTdniPlus);
    dates->addStretch(1);
    auto* payment = new QHBoxLayout;
    payment->addWidget(CBSpoPla, 1);
    payment->addWidget(BTSpoPlaPlus);
    payment->addWidget(new QLabel(QStringLiteral("wartość brutto:")));
    payment->addWidget(Ewartosc);
    auto* form = new QFormLayout(panel);
    form->addRow(QStringLiteral("Numer:"), number);
    form->addRow(QStringLiteral("Data wystawienia:"), dates);
    form->addRow(QStringLiteral("Sposób zapłaty:"), payment);
    form->addRow(QStringLiteral("Konto bankowe:"), CBKonBan);
    form->addRow(QStringLiteral("Przyczyna korekty:"), Eprzyczyna);
    return panel;
}

QTableWidget* TFdokument_Korekta::buildGrid() {
    // The six labels fill the columns by position; the grid starts with kMinimumRows rows, which
    // fillGrid resets on every refresh.
    auto* grid = new QTableWidget(kMinimumRows, ColumnCount);
    grid->setHorizontalHeaderLabels({QStringLiteral("Lp."), QStringLiteral("Nazwa towaru / usługi"),
                                     QStringLiteral("Ilość"), QStringLiteral("Cena Brutto"),
                                     QStringLiteral("Wartość Brutto"), QStringLiteral("Opcje")});
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false); // Tab goes on to the next field
    // These triggers only work on cells whose item flags allow editing; setRow grants that only
    // for name, quantity and price of corrected lines.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid->setColumnWidth(ColNumber, 22);
    grid->setColumnWidth(ColQuantity, 50);
    grid->setColumnWidth(ColPrice, 90);
    grid->setColumnWidth(ColValue, 100);
    grid->setColumnWidth(ColOptions, 85);
    return grid;
}

QWidget* TFdokument_Korekta::buildLists() {
    auto* panel = new QWidget;
    LpozycjeRachunku = new QLabel;
    SGrachunek = buildGrid();
    // The bill's lines are never edited in place, only corrected through the line dialog.
    SGrachunek->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGkorekta = buildGrid();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LpozycjeRachunku);
    layout->addWidget(SGrachunek, 1);
    layout->addWidget(new QLabel(QStringLiteral("<b>Pozycje po korekcie</b>")));
    layout->addWidget(SGkorekta, 1);
    return panel;
}

void TFdokument_Korekta::connectFields() {
    // The result of saveCorrection is not needed here; on failure the dialog simply stays open.
    connect(Bzapisz, &QPushButton::clicked, this, [this] { saveCorrection(); });
    connect(Bpodglad, &QPushButton::clicked, this, &TFdokument_Korekta::previewCorrection);
    // Closing asks first when the correction holds changes, as Escape does.
    connect(Bzakoncz, &QPushButton::clicked, this, &QWidget::close);
    // From the keyboard: Enter corrects the chosen line of the bill, Delete takes a
    // corrected line away again.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // An invalid index (no current cell) is ignored.
        RunOnKey(SGrachunek, key, [this](const QModelIndex& index) {
            if (index.isValid())
                correctSourceRow(index.row());
        });
    }
    RunOnKey(SGkorekta, Qt::Key_Delete, [this](const QModelIndex& index) {
        if (index.isValid())
            removeLine(index.row());
    });
    // A single click corrects a line only on the Opcje column; a double click corrects it from any
    // column.
    connect(SGrachunek, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == ColOptions)
            correctSourceRow(row);
    });
    connect(SGrachunek, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { correctSourceRow(row); });
    // A click on the Opcje column ("Usuń") removes that corrected line.
    connect(SGkorekta, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == ColOptions)
            removeLine(row);
    });
    // fillGrid blocks this grid's signals, so only user edits reach lineEdited, not the redraw.
    connect(SGkorekta, &QTableWidget::cellChanged, this, &TFdokument_Korekta::lineEdited);
    // Only a new correction gets a fresh number proposal; a stored one has the register combo
    // disabled and keeps its number.
    connect(CBRej, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_ && doc_.isNew())
            proposeNumber();
    });
    // proposeNumber blocks this signal and sets the label itself, so this only runs for typed
    // numbers.
    connect(ENr, &QSpinBox::valueChanged, this, [this] {
        if (!filling_)
            updateNumberLabel();
    });
    connect(DTdataWystawienia, &QDateEdit::dateChanged, this,
            &TFdokument_Korekta::issueDateChanged);
    connect(DTdataPlatnosci, &QDateEdit::dateChanged, this,
            &TFdokument_Korekta::paymentDateChanged);
    connect(Edni, &QLineEdit::textEdited, this, &TFdokument_Korekta::daysTyped);
    // activated fires only on a user's choice, not when the combo is filled; it recalculates the
    // payment date the same way as typed days do.
    connect(CBSpoPla, &QComboBox::activated, this, &TFdokument_Korekta::paymentMethodChanged);
    connect(BTSpoPlaPlus, &QPushButton::clicked, this, &TFdokument_Korekta::paymentMethodChanged);
}

// ---- showing ----

bool TFdokument_Korekta::editNew(qint64 correctedBillId) {
    // Returns false without showing the dialog when loading fails, and false when the dialog is
    // closed without saving.
    return loadNew(correctedBillId) && exec() == QDialog::Accepted;
}

bool TFdokument_Korekta::editStored(qint64 correctionId, const QString& kind) {
    return loadStored(correctionId, kind) && exec() == QDialog::Accepted;
}

// A new correction has no id yet (-1) and gets the correction kind.
bool TFdokument_Korekta::loadNew(qint64 correctedBillId) {
    return load(correctedBillId, -1, kCorrectionKind);
}

// A stored correction's bill id (-1 here) is read by LoadCorrection from the stored header.
bool TFdokument_Korekta::loadStored(qint64 correctionId, const QString& kind) {
    return load(-1, correctionId, kind);
}

bool TFdokument_Korekta::load(qint64 correctedBillId, qint64 correctionId, const QString& kind) {
    // Starting from an empty document leaves nothing from an earlier use of this dialog.
    doc_ = CorrectionDocument();
    doc_.correctedBillId = correctedBillId;
    doc_.id = correctionId;
    try {
        LoadCorrection(db(), companySettings(), doc_, clock().today());
        // An empty kind keeps the kind that LoadCorrection set.
        if (!kind.isEmpty())
            doc_.kind = kind;
        // Showing runs inside the try, so a DbError thrown while filling the combos also ends
        // loading with false.
        showDocument();
    } catch (const DbError& error) {
        showDatabaseError(error);
        return false;
    }
    return true;
}

void TFdokument_Korekta::showDocument() {
    // Handlers that check filling_ ignore the widget changes made from here until it is reset
    // below.
    filling_ = true;
    const QString title = doc_.isNew() ? QStringLiteral("Nowy Rachunek Korygujący")
                                       : QStringLiteral("Edycja Rachunku Korygującego");
    setWindowTitle(title);
    Ltytul->setText(title);
    showBuyer();
    SetWholeText(Eprzyczyna, doc_.reason); // a longer stored reason stays whole
    // The register and number can be chosen only for a new correction; a stored one shows its
    // stored number text in the label.
    CBRej->setEnabled(doc_.isNew());
    ENr->setEnabled(doc_.isNew());
    if (!doc_.isNew()) {
        ENr->setValue(doc_.number);
        LNr->setText(doc_.storedNumber);
    }
    DTdataWystawienia->setDate(doc_.issueDate);
    DTdataSprzedazy->setDate(doc_.issueDate);
    Edni->setText(QString::number(doc_.days));
    // For a new correction the payment method combo may rewrite the days field, so the days and
    // the payment date are read back from it into doc_.
    if (doc_.isNew()) {
        FillPaymentMethodCombo(CBSpoPla, -1, Edni);
        doc_.days = Edni->text().toInt();
        doc_.paymentDate = PaymentDateFor(doc_.issueDate, doc_.days);
    } else {
        FillPaymentMethodCombo(
            CBSpoPla, DictionaryIdByTypeAndName(db(), doc_.paymentMethod, dict::kPaymentMethods));
    }
    DTdataPlatnosci->setDate(doc_.paymentDate);
    Linfo->setText(CorrectionInfoText(doc_));
    LpozycjeRachunku->setText(CorrectionSourceHeading(doc_));
    // A stored correction selects its register by symbol; a new one passes -1.
    const qint64 registerId =
        doc_.isNew() ? -1 : DictionaryIdByTypeAndName(db(), doc_.registerSymbol, dict::kRegisters);
    FillDictionaryCombo(CBRej, registerId, dict::kRegisters, false, kCorrectionKind);
    FillBankAccountCombo(CBKonBan, doc_.storedBankName, doc_.storedBankNumber);
    filling_ = false;
    // This must come after filling_ is reset and after the register combo and issue date are
    // filled, because the proposal reads both.
    if (doc_.isNew())
        proposeNumber();
    refreshLists();
}

void TFdokument_Korekta::showBuyer() {
    const CorrectionBuyer& buyer = doc_.buyer;
    EKlientNazwa->setText(buyer.name);
    EKlientNipPrefix->setText(buyer.nipPrefix);
    EKlientNip->setText(buyer.nip);
    EKlientRegon->setText(buyer.regon);
    EKlientAdres->setText(buyer.address);
    EKlientKod->setText(buyer.postcode);
    EKlientMiasto->setText(buyer.city);
}

// The proposal depends on the register, the issue date and the company's numbering rules; on a
// DbError the number and label stay as they were.
void TFdokument_Korekta::proposeNumber() {
    try {
        const CorrectionNumberProposal proposal =
            ProposeCorrectionNumber(db(), CBRej->currentText(), DTdataWystawienia->date(),
                                    CompanyNumberingRules(companySettings()));
        // Blocked so the spin box change does not rebuild the label; the proposal already brings
        // its text.
        const QSignalBlocker blocker(ENr);
        ENr->setValue(proposal.number);
        LNr->setText(proposal.text);
    } catch (const DbError& error) {
        showDatabaseError(error);
    }
}

void TFdokument_Korekta::updateNumberLabel() {
    // A stored correction keeps the stored number text set in showDocument.
    if (doc_.isNew())
        LNr->setText(CorrectionNumberText(CBRej->currentText(), ENr->value(),
                                          DTdataWystawienia->date(),
                                          CompanyNumberingRules(companySettings())));
}

// ---- the two lists ----

void TFdokument_Korekta::setRow(QTableWidget* grid, int row, const CorrectionLineState& state,
                                int number, const QString& option, const QColor& optionColour,
                                bool editable) {
    // Each cell gets a fresh item, enabled and selectable, and editable only when canEdit is set.
    // Lp., value and options cells are never editable.
    auto cell = [&](int column, const QString& text, Qt::Alignment align, bool canEdit) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(align | Qt::AlignVCenter);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (canEdit)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        grid->setItem(row, column, item);
        return item;
    };
    cell(ColNumber, QString::number(number), Qt::AlignRight, false);
    cell(ColName, state.name, Qt::AlignLeft, editable);
    cell(ColQuantity, FormatQuantity(state.quantity), Qt::AlignRight, editable)
        ->setForeground(kAmountColour);
    cell(ColPrice, FormatMoney(state.price), Qt::AlignRight, editable)
        ->setForeground(kAmountColour);
    // The value is computed from the line state, so it follows any change of quantity or price
    // after the next refresh.
    cell(ColValue, FormatMoney(state.value()), Qt::AlignRight, false)->setForeground(kAmountColour);
    QTableWidgetItem* link = cell(ColOptions, option, Qt::AlignCenter, false);
    link->setForeground(optionColour);
    QFont bold = link->font();
    // Only the "Koryguj" link is bold; both links are underlined.
    bold.setBold(optionColour == kCorrectColour);
    bold.setUnderline(true);
    link->setFont(bold);
}

void TFdokument_Korekta::fillGrid(QTableWidget* grid, int rows,
                                  const std::function<void(int)>& fillRow) {
    // Blocked so that filling cells does not fire cellChanged and re-enter lineEdited.
    const QSignalBlocker blocker(grid);
    grid->clearContents();
    // The corrected grid keeps one empty row below its lines, and both grids keep at least
    // kMinimumRows rows. For example, 3 corrected lines give max(kMinimumRows, 4) rows.
    grid->setRowCount(std::max(kMinimumRows, rows + (grid == SGkorekta ? 1 : 0)));
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (row < rows) {
            fillRow(row);
            continue;
        }
        // Filler rows are enabled but neither selectable nor editable.
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(row, column, item);
        }
    }
}

// Both grids and the gross total are rebuilt from doc_ in full each time, so doc_ is the only
// state the grids show.
void TFdokument_Korekta::refreshLists() {
    fillGrid(SGrachunek, doc_.sourceLines.size(), [this](int row) {
        setRow(SGrachunek, row, doc_.sourceLines[row].state, row + 1, QStringLiteral("Koryguj"),
               kCorrectColour, false);
    });
    fillGrid(SGkorekta, doc_.lines.size(), [this](int row) {
        setRow(SGkorekta, row, doc_.lines[row].after, row + 1, QStringLiteral("Usuń"),
               kRemoveColour, true);
    });
    Ewartosc->setText(FormatMoney(doc_.total()));
}

void TFdokument_Korekta::correctSourceRow(int row) {
    // Grid rows are zero-based while the source row passed on is one-based: the first row of the
    // bill becomes source row 1.
    const int sourceRow = row + 1;
    // CanCorrectSourceRow decides which rows may be corrected, including the empty filler rows,
    // before sourceLines is indexed.
    if (!CanCorrectSourceRow(doc_, sourceRow) || !askLine)
        return;
    const std::optional<CorrectionLineState> after = askLine(doc_.sourceLines[row].state);
    // The grids are redrawn only when a line was returned and AddCorrectionLine accepted it.
    if (after && AddCorrectionLine(doc_, sourceRow, *after))
        refreshLists();
}

void TFdokument_Korekta::removeLine(int row) {
    // The row is a zero-based index into doc_.lines; the grids are redrawn only when
    // RemoveCorrectionLine reports a removal.
    if (RemoveCorrectionLine(doc_, row))
        refreshLists();
}

void TFdokument_Korekta::lineEdited(int row, int column) {
    // Skips changes made while filling and the empty row below the corrected lines.
    if (filling_ || row < 0 || row >= doc_.lines.size())
        return;
    // The item exists, because fillGrid gives every cell one.
    const QString text = SGkorekta->item(row, column)->text();
    if (column == ColName)
        SetCorrectedName(doc_, row, text);
    else if (column == ColQuantity)
        SetCorrectedQuantity(doc_, row, text);
    else if (column == ColPrice)
        SetCorrectedPrice(doc_, row, text);
    // Also after a refused edit: the cell shows the line's value again.
    refreshLists();
}

std::optional<CorrectionLineState>
TFdokument_Korekta::askWithDialog(const CorrectionLineState& before) {
    // The dialog starts from the bill line's state; cancelling yields no line.
    lineDialog_->setLine(before);
    if (lineDialog_->exec() != QDialog::Accepted)
        return std::nullopt;
    return lineDialog_->acceptedLine();
}

// ---- dates and payment ----

void TFdokument_Korekta::issueDateChanged() {
    // Ignored while showDocument sets the dates.
    if (filling_)
        return;
    // The hidden sale date always mirrors the issue date.
    DTdataSprzedazy->setDate(DTdataWystawienia->date());
    // Blocked so that moving the payment date does not recompute the days back through
    // paymentDateChanged.
    const QSignalBlocker blocker(DTdataPlatnosci);
    DTdataPlatnosci->setDate(PaymentDateFor(DTdataWystawienia->date(), Edni->text().toInt()));
    // The shown number text depends on the issue date.
    updateNumberLabel();
}

void TFdokument_Korekta::paymentDateChanged() {
    if (filling_)
        return;
    // setText does not emit textEdited, so this does not call daysTyped and start a loop.
    Edni->setText(QString::number(DaysBetween(DTdataWystawienia->date(), DTdataPlatnosci->date())));
}

void TFdokument_Korekta::daysTyped() {
    // textEdited comes only from typing, so no filling_ check is needed; the blocker keeps
    // paymentDateChanged from rewriting the days just typed.
    const QSignalBlocker blocker(DTdataPlatnosci);
    DTdataPlatnosci->setDate(PaymentDateFor(DTdataWystawienia->date(), Edni->text().toInt()));
    refreshLists();
}

void TFdokument_Korekta::paymentMethodChanged() {
    daysTyped();
}

// ---- saving ----

void TFdokument_Korekta::collectFields() {
    // Register and number are taken only for a new correction; a stored one keeps what was loaded.
    if (doc_.isNew()) {
        doc_.registerSymbol = CBRej->currentText();
        doc_.number = ENr->value();
    }
    doc_.reason = Eprzyczyna->text();
    doc_.issueDate = DTdataWystawienia->date();
    doc_.paymentDate = DTdataPlatnosci->date();
    doc_.days = Edni->text().toInt();
    doc_.paymentMethod = CBSpoPla->currentText();
    // Index 0 counts as no account chosen, and then both bank fields are empty.
    const bool accountChosen = CBKonBan->currentIndex() > 0;
    doc_.bankName = accountChosen ? CBKonBan->currentText() : QString();
    doc_.bankNumber = accountChosen ? CurrentAccountNumber(CBKonBan) : QString();
}

bool TFdokument_Korekta::saveCorrection() {
    collectFields();
    bool saved = false;
    {
        BusyCursor busy;
        saved = SaveCorrection(db(), doc_, DocumentTables::Stored, companySettings(),
                               CompanyNumberingRules(companySettings()), clock().now());
    }
    // SaveCorrection has already shown the reason; the dialog stays open with its data.
    if (!saved)
        return false;
    if (AskQuestion(Question::PrintSavedBill))
        actions_.showPrint(DocumentLayout::Correction, doc_.savedId, false);
    // Accepting makes editNew and editStored return true.
    accept();
    return true;
}

// The preview writes only the temporary copy and keeps the dialog open; a new correction keeps
// doc_.id -1, so a later save still numbers and stores it as new.
void TFdokument_Korekta::previewCorrection() {
    collectFields();
    bool saved = false;
    {
        BusyCursor busy;
        saved = SaveCorrection(db(), doc_, DocumentTables::Temporary, companySettings(),
                               CompanyNumberingRules(companySettings()), clock().now());
    }
    if (saved)
        actions_.showPrint(DocumentLayout::Correction, doc_.savedId, true);
}

} // namespace kw
