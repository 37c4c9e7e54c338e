/*
 * Builds the editor for bills, pro-forma bills and fiscal receipts, all held in one BillDraft. The
 * constructor builds several parts: a register and payment block (a DocumentNumberBlock extended
 * with sale date, payment method, days, due date and bank account), the buyer block, the order
 * number and texts, the item grid and the bottom row. It then caps the field lengths and wires
 * each widget to its draft field. edit sets DocKind and opens the window. startEditing applies the
 * kind's captions, opens the draft and calls showDraft; showDraft refills the combos and copies
 * the draft into every widget while filling_ mutes the due-date and days handlers. The buyer comes
 * from the quick combo, the client picker or the client editor, each path ending in a change to
 * draft_'s buyer and showBuyer. done resets the kind to a bill for the next opening.
 */
#include "documents/tfnowyrachunek.h"

#include "catalogues/clients.h"
#include "catalogues/dictionaries_combo.h"
#include "catalogues/dictionaries_editor.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tfklientdodaj.h"
#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/schema_tables.h"
#include "documents/bill_items_model.h"
#include "documents/bill_items_panel.h"
#include "documents/company_numbering.h"
#include "documents/document_number_block.h"
#include "documents/editor_fields.h"
#include "ui/form_fields.h"
#include "ui/keyboard.h"
#include "ui/window_fit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace kw {
namespace {

// Background of the fields that must be filled in; the NIP field also returns to it whenever its
// mark is not Invalid.
const QColor kMandatory(251, 242, 181);
// Background of the NIP field when markNip finds the number invalid.
const QColor kInvalidNip(255, 125, 129);

// One row of window and label texts per document kind, found by its code in `kind`.
struct KindCaptions {
    const char* kind;
    const char* info;
    const char* info2;
    const char* heading;
    const char* registerLabel;
    const char* editInfo; // the title while a stored document is edited
    const char* editInfo2;
};

// The first row doubles as the fallback in captionsFor, so its order matters.
const KindCaptions kCaptions[] = {
    {"RA", "Nowy Rachunek", "Wystawianie nowego rachunku", "Rachunek będzie wystawiony w rejestrze",
     "Rejestr rachunku:", "Edycja Rachunku", "Edytowanie zapisanego rachunku"},
    {"RAPRO", "Nowy Rachunek PRO-FORMA", "Wystawianie nowego rachunku PRO-FORMA",
     "Rachunek PRO-FORMA będzie wystawiony w rejestrze",
     "Rejestr proformy:", "Edycja Rachunku PRO-FORMA", "Edytowanie zapisanego rachunku PRO-FORMA"},
    {"PAR", "Nowy Paragon fiskalny", "Wystawianie nowego Paragonu",
     "Paragon będzie wystawiony w rejestrze", "Rejestr paragonu:", "Edycja Paragonu fiskalnego",
     "Edytowanie zapisanego Paragonu"},
};

// Linear search by kind code. Any code not in the table, an empty one included, gets the first
// row; "DS", for example, would show the bill texts.
const KindCaptions& captionsFor(const QString& kind) {
    for (const KindCaptions& captions : kCaptions)
        if (kind == QLatin1String(captions.kind))
            return captions;
    return kCaptions[0];
}

void paint(QWidget* widget, const QColor& colour) {
    // Only the Base role, the background of editable text, is changed, so the frame and text
    // colours stay as they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

QString trimmedText(const QPlainTextEdit* edit) {
    return edit->toPlainText().trimmed();
}

// The client as the party a document names.
Party buyerFromClient(const ClientData& client) {
    return TrimmedClient(client);
}

} // namespace

TFnowyRachunek::TFnowyRachunek(QWidget* parent, DocumentActions& actions)
    : DocumentEditorWindow(parent, actions) {
    setWindowTitle(QStringLiteral("Rachunek"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(buildHeading());
    auto* header = new QHBoxLayout;
    // The width cap keeps the payment block from growing, so the buyer block beside it takes the
    // spare width.
    QWidget* registerAndPayment = buildRegisterAndPayment();
    registerAndPayment->setMaximumWidth(470);
    header->addWidget(registerAndPayment, 0);
    header->addWidget(buildBuyer(), 1);
    header->addStretch(0); // takes the room of a hidden buyer block
    AllowStacking(header);
    layout->addLayout(header);
    layout->addWidget(buildOptions());
    layout->addWidget(createItemsPanel(draft_, QStringLiteral("Pozycje na rachunku"),
                                       BillItemsModel::kMinimumRows),
                      1);
    layout->addWidget(buildBottom());
    // These two run last because they use widgets the builders create. connectFields also needs
    // itemsPanel_ from createItemsPanel and numberBlock_ from buildRegisterAndPayment.
    limitFields();
    connectFields();

    AddSaveShortcut(this, Bzapisz);
    // Tab goes round the window as it reads: register and payment, the buyer, the
    // options, the items, the bottom row and "Zakończ". The total is read-only.
    EDoZaplaty->setFocusPolicy(Qt::ClickFocus);
    ChainTabOrder({CBRej,
                   EnrRej,
                   DatWys,
                   DatSpr,
                   CBSpoPla,
                   GBSpoPla,
                   Edni,
                   DatPla,
                   CBKonBan,
                   GBKonBan,
                   btDodajNabywce,
                   btEdytujNabywce,
                   btSzukajNabywcy,
                   CBklienci,
                   Mnazwa,
                   Eprefix,
                   Enip,
                   Eregon,
                   Eadres,
                   Ekod,
                   Emiasto,
                   ENrZam,
                   Muwagi,
                   Mnotatka,
                   AdvGlowButton4,
                   AdvGlowButton5,
                   SG,
                   Ewplacono,
                   btPodglad,
                   Bzapisz,
                   btZakoncz});
    SizeEditorWindow(this);
}

TFnowyRachunek::~TFnowyRachunek() = default;

QWidget* TFnowyRachunek::buildHeading() {
    const EditorHeading heading = NewEditorHeading(this);
    Linfo = heading.title;
    Linfo2 = heading.subtitle;
    btZakoncz = heading.closeButton;
    return heading.panel;
}

// The register and number block with the payment rows below the issue date.
QWidget* TFnowyRachunek::buildRegisterAndPayment() {
    // The block is created here and not in the initializer list, so numberBlock_ is valid only
    // after this builder has run; connectFields relies on that order.
    numberBlock_ = new DocumentNumberBlock(draft_);
    Lnaglowek = numberBlock_->Lnaglowek;
    LRej = numberBlock_->LRej;
    CBRej = numberBlock_->CBRej;
    EnrRej = numberBlock_->EnrRej;
    Lrej = numberBlock_->Lrej;
    DatWys = numberBlock_->DatWys;
    QGridLayout* grid = numberBlock_->grid();
    // Payment rows go below the rows the block uses. For example, if firstFreeRow is 4: sale date
    // on 4, payment method and days on 5, due date on 6, bank account on 7, and the stretch on 8.
    const int row = DocumentNumberBlock::firstFreeRow();

    DatSpr = NewDateField();
    DatPla = NewDateField();
    grid->addWidget(NewRightLabel(QStringLiteral("Data sprzedaży:")), row, 0);
    grid->addWidget(DatSpr, row, 1);

    CBSpoPla = new QComboBox;
    GBSpoPla = new QPushButton(QStringLiteral("+"));
    GBSpoPla->setToolTip(QStringLiteral("Dodaj sposób płatności"));
    GBSpoPla->setFixedWidth(28);
    // With auto-default off, a focused "+" button does not become the dialog's default, so Enter
    // does not add a dictionary entry.
    GBSpoPla->setAutoDefault(false);
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(CBSpoPla, 1);
    methodRow->addWidget(GBSpoPla);
    Edni = new QSpinBox;
    // The term can be 0 to 99999 days; a negative term cannot be entered here.
    Edni->setRange(0, 99999);
    grid->addWidget(NewRightLabel(QStringLiteral("Sposób płatności:")), row + 1, 0);
    grid->addLayout(methodRow, row + 1, 1);
    grid->addWidget(NewRightLabel(QStringLiteral("Dni:")), row + 1, 2);
    grid->addWidget(Edni, row + 1, 3);
    grid->addWidget(NewRightLabel(QStringLiteral("Termin płatności:")), row + 2, 0);
    grid->addWidget(DatPla, row + 2, 1);

    CBKonBan = new QComboBox;
    CBKonBan->setMinimumWidth(200);
    GBKonBan = new QPushButton(QStringLiteral("+"));
    GBKonBan->setToolTip(QStringLiteral("Dodaj konto bankowe"));
    GBKonBan->setFixedWidth(28);
    GBKonBan->setAutoDefault(false);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(CBKonBan, 1);
    accountRow->addWidget(GBKonBan);
    grid->addWidget(NewRightLabel(QStringLiteral("Konto Bankowe:")), row + 3, 0);
    // The account combo spans three columns, reaching the days column's edge.
    grid->addLayout(accountRow, row + 3, 1, 1, 3);
    grid->setRowStretch(row + 4, 1);
    return numberBlock_;
}

QWidget* TFnowyRachunek::buildBuyer() {
    // Kept as a member because showDraft hides the whole buyer block for kinds that have none.
    PdaneFirmy = new QFrame;
    PdaneFirmy->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(PdaneFirmy);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    LDaneKlienta = new QLabel(QStringLiteral("Dane klienta"));
    QFont bold = LDaneKlienta->font();
    bold.setBold(true);
    LDaneKlienta->setFont(bold);
    grid->addWidget(LDaneKlienta, 0, 0, 1, 2);
    btDodajNabywce = new QPushButton(QStringLiteral("Dodaj"));
    btEdytujNabywce = new QPushButton(QStringLiteral("Edytuj"));
    btSzukajNabywcy = new QPushButton(QStringLiteral("Szukaj"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Auto-default is off so that Enter in the dialog does not press these buttons.
    for (QPushButton* button : {btDodajNabywce, btEdytujNabywce, btSzukajNabywcy}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 2, 1, 4);

    // The line break tag makes the label render as rich text, so the caption takes two lines in a
    // narrow column.
    auto* quick = new QLabel(QStringLiteral("Szybkie<br>szukanie:"));
    quick->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CBklienci = new QComboBox;
    CBklienci->setMaxVisibleItems(20);
    // The combo is sized for 20 characters and not for its longest client name, so a long name
    // does not widen the window.
    CBklienci->setMinimumContentsLength(20);
    CBklienci->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(quick, 1, 0);
    grid->addWidget(CBklienci, 1, 1, 1, 5);

    Mnazwa = new QPlainTextEdit;
    Mnazwa->setTabChangesFocus(true);
    Mnazwa->setFixedHeight(44);
    grid->addWidget(NewRightLabel(QStringLiteral("Nazwa:")), 2, 0);
    grid->addWidget(Mnazwa, 2, 1, 1, 5);

    Eprefix = new QLineEdit;
    Eprefix->setFixedWidth(36);
    Enip = new QLineEdit;
    ShowCharacters(Enip, kNipCharacters);
    Eregon = new QLineEdit;
    ShowCharacters(Eregon, kRegonCharacters);
    auto* nipRow = new QHBoxLayout;
    nipRow->addWidget(Eprefix);
    nipRow->addWidget(new QLabel(QStringLiteral("/")));
    nipRow->addWidget(Enip, 1);
    grid->addWidget(NewRightLabel(QStringLiteral("Prefix/NIP:")), 3, 0);
    grid->addLayout(nipRow, 3, 1, 1, 2);
    grid->addWidget(NewRightLabel(QStringLiteral("Regon:")), 3, 3);
    grid->addWidget(Eregon, 3, 4, 1, 2);

    Eadres = new QLineEdit;
    grid->addWidget(NewRightLabel(QStringLiteral("Adres:")), 4, 0);
    grid->addWidget(Eadres, 4, 1, 1, 5);

    Ekod = new QLineEdit;
    Ekod->setFixedWidth(70);
    Emiasto = new QLineEdit;
    grid->addWidget(NewRightLabel(QStringLiteral("Kod pocz.:")), 5, 0);
    grid->addWidget(Ekod, 5, 1);
    grid->addWidget(NewRightLabel(QStringLiteral("Miasto:")), 5, 2);
    grid->addWidget(Emiasto, 5, 3, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(6, 1);
    // Name, address, postcode and city get the mandatory colour here; the NIP field gets its
    // colour later from markNip.
    paint(Mnazwa, kMandatory);
    paint(Eadres, kMandatory);
    paint(Ekod, kMandatory);
    paint(Emiasto, kMandatory);
    return PdaneFirmy;
}

QWidget* TFnowyRachunek::buildOptions() {
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    ENrZam = new QLineEdit;
    Muwagi = new QPlainTextEdit;
    Mnotatka = new QPlainTextEdit;
    for (QPlainTextEdit* memo : {Muwagi, Mnotatka}) {
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(40);
    }
    // The captions wrap on a narrow screen rather than make the window wider than it.
    const QStringList captions{QStringLiteral("Nr zamówienia:"),
                               QStringLiteral("Uwagi na rachunku (drukują się na rachunku)"),
                               QStringLiteral("Notatka do rachunku (nie drukuje się na rachunku)")};
    for (int column = 0; column < captions.size(); ++column) {
        auto* caption = new QLabel(captions[column]);
        caption->setWordWrap(true);
        grid->addWidget(caption, 0, column, Qt::AlignBottom);
    }
    // AlignTop keeps the one-line order number level with the tops of the two taller text fields.
    grid->addWidget(ENrZam, 1, 0, Qt::AlignTop);
    grid->addWidget(Muwagi, 1, 1);
    grid->addWidget(Mnotatka, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    return panel;
}

QWidget* TFnowyRachunek::buildBottom() {
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    EDoZaplaty = NewAmountField();
    EDoZaplaty->setReadOnly(true);
    // Unlike the total, the paid amount is editable.
    Ewplacono = NewAmountField();
    row->addWidget(new QLabel(QStringLiteral("Wartość:")));
    row->addWidget(EDoZaplaty);
    auto* paidLabel = new QLabel(QStringLiteral("Wpłacono:"));
    paidLabel->setBuddy(Ewplacono);
    row->addWidget(paidLabel);
    row->addWidget(Ewplacono);
    row->addStretch();
    const StoreButtons store = AddStoreButtons(row);
    btPodglad = store.preview;
    Bzapisz = store.save;
    // The label follows the field when it is hidden.
    paidLabel->setObjectName(QStringLiteral("LWplacono"));
    return panel;
}

// Every field takes at most what its column of `rachunki` holds.
void TFnowyRachunek::limitFields() {
    const QString table = QStringLiteral("rachunki");
    const std::pair<QLineEdit*, const char*> edits[] = {
        {Eprefix, "klient_nip-prefix"}, {Enip, "klient_nip"}, {Eregon, "klient_regon"},
        {Eadres, "klient_adres"},       {Ekod, "klient_kod"}, {Emiasto, "klient_miasto"},
        {ENrZam, "nr_zamowienia"},
    };
    // Line edits are capped in one loop; the three plain-text edits follow separately because they
    // are a different widget type.
    for (const auto& [edit, column] : edits)
        LimitTextLength(edit, schema::textWidth(table, QLatin1String(column)));
    LimitTextLength(Mnazwa, schema::textWidth(table, QStringLiteral("klient_nazwa")));
    LimitTextLength(Muwagi, schema::textWidth(table, QStringLiteral("uwagi")));
    LimitTextLength(Mnotatka, schema::textWidth(table, QStringLiteral("notatka")));
}

void TFnowyRachunek::connectFields() {
    connect(Bzapisz, &QPushButton::clicked, this, &TFnowyRachunek::saveDocument);
    connect(btPodglad, &QPushButton::clicked, this, &TFnowyRachunek::previewDocument);
    connect(btDodajNabywce, &QPushButton::clicked, this, &TFnowyRachunek::addClient);
    connect(btEdytujNabywce, &QPushButton::clicked, this, &TFnowyRachunek::editClient);
    connect(btSzukajNabywcy, &QPushButton::clicked, this, &TFnowyRachunek::findClient);
    connect(GBSpoPla, &QPushButton::clicked, this, &TFnowyRachunek::addPaymentMethod);
    connect(GBKonBan, &QPushButton::clicked, this, &TFnowyRachunek::addBankAccount);

    // When the issue date changes in the number block, the sale and due dates are re-shown from
    // the draft.
    connect(numberBlock_, &DocumentNumberBlock::issueDateChanged, this, &TFnowyRachunek::showDates);
    // The sale date goes straight into the draft, with no filling_ check.
    connect(DatSpr, &QDateEdit::dateChanged, this, [this](const QDate& d) { draft_.saleDate = d; });
    connect(DatPla, &QDateEdit::dateChanged, this, &TFnowyRachunek::dueDateChanged);
    connect(Edni, &QSpinBox::valueChanged, this, &TFnowyRachunek::daysChanged);
    // activated fires only on a user's choice, not when code sets the index, so refilling the
    // combos never re-chooses a method or account.
    connect(CBSpoPla, &QComboBox::activated, this, [this] { paymentMethodChosen(); });
    connect(CBKonBan, &QComboBox::activated, this, [this] { bankAccountChosen(); });
    // textEdited fires only on typing, so the paid amount is parsed only from user input. When the
    // field is left, it is reprinted from draft_.paid.
    connect(Ewplacono, &QLineEdit::textEdited, this, &TFnowyRachunek::paidTyped);
    connect(Ewplacono, &QLineEdit::editingFinished, this,
            [this] { SetQuietly(Ewplacono, FormatMoney(draft_.paid)); });

    connect(CBklienci, &QComboBox::activated, this, &TFnowyRachunek::clientChosen);
    connect(Mnazwa, &QPlainTextEdit::textChanged, this,
            [this] { draft_.buyer.name = trimmedText(Mnazwa); });
    // With member pointers, one loop wires six line edits, each writing its trimmed text into its
    // own field of draft_.buyer.
    const std::pair<QLineEdit*, QString Party::*> buyerFields[] = {
        {Eprefix, &Party::nipPrefix}, {Enip, &Party::nip},      {Eregon, &Party::regon},
        {Eadres, &Party::address},    {Ekod, &Party::postcode}, {Emiasto, &Party::city},
    };
    for (const auto& [edit, field] : buyerFields) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit = edit, field = field](const QString& text) {
                    draft_.buyer.*field = text.trimmed();
                });
    }
    // The NIP is marked by the typing rule on each keystroke and by the leaving rule when editing
    // finishes.
    connect(Enip, &QLineEdit::textEdited, this, [this] { markNip(false); });
    connect(Enip, &QLineEdit::editingFinished, this, [this] { markNip(true); });
    // Typing a postcode may fill the city: postcodeHelp_ gets the code and the current city and
    // returns the city to show. Because this hangs on textEdited, showing a stored buyer does not
    // overwrite its city.
    connect(Ekod, &QLineEdit::textEdited, this, [this](const QString& postcode) {
        Emiasto->setText(postcodeHelp_.cityAfterPostcode(postcode, Emiasto->text()));
    });
    connect(ENrZam, &QLineEdit::textChanged, this,
            [this](const QString& text) { draft_.orderNumber = text.trimmed(); });
    connect(Muwagi, &QPlainTextEdit::textChanged, this,
            [this] { draft_.remarks = trimmedText(Muwagi); });
    connect(Mnotatka, &QPlainTextEdit::textChanged, this,
            [this] { draft_.note = trimmedText(Mnotatka); });

    // A change in the items updates both the total and the paid amount.
    connect(itemsPanel_, &BillItemsPanel::totalsChanged, this, &TFnowyRachunek::showAmounts);
}

// ---- opening and closing ----

bool TFnowyRachunek::edit(qint64 documentId, const QString& kind, const QString& mode) {
    // An empty kind keeps whatever DocKind holds; done resets it to a bill after each run.
    if (!kind.isEmpty())
        DocKind = kind;
    return openFor(documentId, mode);
}

void TFnowyRachunek::startEditing() {
    started_ = true;
    // Captions are applied before opening, so the window shows the requested kind's texts even if
    // the read fails; an empty DocKind falls back to the bill.
    applyCaptions(DocKind.isEmpty() ? doc::kBill : DocKind);
    try {
        draft_.open(db(), DocumentId, DocKind, Mode, clock().today(), CompanyNumberingRules());
    } catch (const DbError& error) {
        // A read failure is reported, and the window still goes on with whatever the draft holds.
        ShowDbFailure(error, DbTask::Read);
    }
    DocumentId = draft_.documentId;
    // DocumentId and DocKind are read back from the draft, so they hold what open settled on for
    // this id and mode.
    DocKind = draft_.kind;
    // A stored document is edited under its own kind's titles, never as a new one.
    if (!draft_.isNew())
        applyEditCaptions(draft_.kind);
    showDraft();
    // A new document starts at the client combo, a stored one at the buyer name.
    if (draft_.isNew())
        CBklienci->setFocus();
    else
        Mnazwa->setFocus();
}

void TFnowyRachunek::applyEditCaptions(const QString& kind) {
    // The heading and register label come from applyCaptions; the title lines and window title are
    // then replaced with the edit texts.
    applyCaptions(kind);
    const KindCaptions& captions = captionsFor(kind);
    Linfo->setText(QString::fromUtf8(captions.editInfo));
    Linfo2->setText(QString::fromUtf8(captions.editInfo2));
    setWindowTitle(QString::fromUtf8(captions.editInfo));
}

void TFnowyRachunek::done(int result) {
    // Resetting DocKind on every close means a later edit call with an empty kind opens a bill,
    // not the last kind used.
    DocKind = doc::kBill;
    DocumentEditorWindow::done(result);
}

void TFnowyRachunek::applyCaptions(const QString& kind) {
    const KindCaptions& captions = captionsFor(kind);
    Linfo->setText(QString::fromUtf8(captions.info));
    Linfo2->setText(QString::fromUtf8(captions.info2));
    Lnaglowek->setText(QString::fromUtf8(captions.heading));
    LRej->setText(QString::fromUtf8(captions.registerLabel));
    setWindowTitle(QString::fromUtf8(captions.info));
}

// Shows the whole draft in the fields.
void TFnowyRachunek::showDraft() {
    filling_ = true;
    // The paid field shows only when the company's print setting PozDoZap is "T". Its label, found
    // by the object name set in buildBottom, follows it.
    Ewplacono->setVisible(companySettings().print.PozDoZap == QLatin1String("T"));
    if (QLabel* paidLabel = findChild<QLabel*>(QStringLiteral("LWplacono")))
        paidLabel->setVisible(Ewplacono->isVisibleTo(this));
    try {
        {
            // Each combo's signals are blocked only during its own refill, so rebuilding its list
            // emits nothing to its listeners.
            const QSignalBlocker blocker(CBSpoPla);
            FillPaymentMethodCombo(CBSpoPla, draft_.paymentMethodId);
        }
        {
            const QSignalBlocker blocker(CBKonBan);
            FillBankAccountCombo(CBKonBan,
                                 draft_.accountChosen ? draft_.bankAccountName : QString(),
                                 draft_.accountChosen ? draft_.bankAccountNumber : QString());
            // Without a chosen account, row 0 is selected, which bankAccountChosen treats as no
            // account.
            if (!draft_.accountChosen)
                CBKonBan->setCurrentIndex(0);
        }
        refillClients();
    } catch (const DbError& error) {
        // A read failure skips the remaining refills, but the rest of showDraft still runs and
        // filling_ is still cleared.
        ShowDbFailure(error, DbTask::Read);
    }
    numberBlock_->showDraft();
    showDates();
    SetQuietly(Edni, draft_.days);
    showBuyer();
    SetQuietly(ENrZam, draft_.orderNumber);
    SetQuietly(Muwagi, draft_.remarks);
    SetQuietly(Mnotatka, draft_.note);
    // The buyer block is hidden when the draft reports no buyer block; the header's trailing
    // stretch then takes its room.
    PdaneFirmy->setVisible(draft_.hasBuyerBlock());
    itemsModel()->reload();
    // filling_ is cleared only after every widget is set, so dueDateChanged and daysChanged ignore
    // the changes showDraft makes itself.
    filling_ = false;
}

void TFnowyRachunek::showDates() {
    SetQuietly(DatSpr, draft_.saleDate);
    SetQuietly(DatPla, draft_.dueDate);
}

void TFnowyRachunek::showBuyer() {
    SetQuietly(Mnazwa, draft_.buyer.name);
    SetQuietly(Eprefix, draft_.buyer.nipPrefix);
    SetQuietly(Enip, draft_.buyer.nip);
    SetQuietly(Eregon, draft_.buyer.regon);
    SetQuietly(Eadres, draft_.buyer.address);
    SetQuietly(Ekod, draft_.buyer.postcode);
    SetQuietly(Emiasto, draft_.buyer.city);
    // The postcode helper is reset each time a buyer is shown, so its city suggestions start fresh
    // for that buyer.
    postcodeHelp_.reset();
    markNip(true);
    // Edytuj is enabled only when the draft says its client can be edited.
    btEdytujNabywce->setEnabled(draft_.canEditClient());
}

void TFnowyRachunek::showAmounts() {
    SetQuietly(EDoZaplaty, FormatMoney(draft_.total));
    SetQuietly(Ewplacono, FormatMoney(draft_.paid));
}

void TFnowyRachunek::refillClients() {
    const QSignalBlocker blocker(CBklienci);
    // Signals are blocked so that selecting the draft's client while the list is rebuilt reaches
    // no listener.
    FillClientCombo(CBklienci, draft_.clientId);
}

void TFnowyRachunek::markNip(bool leaving) {
    const QString nip = Enip->text();
    // leaving is true from editingFinished and showBuyer, false while typing. Only an Invalid mark
    // turns the field red; every other mark gives the mandatory colour.
    const NipMark mark = leaving ? NipMarkOnLeaving(nip) : NipMarkWhileTyping(nip);
    paint(Enip, mark == NipMark::Invalid ? kInvalidNip : kMandatory);
}

// ---- register, number, dates and payment ----

void TFnowyRachunek::dueDateChanged(const QDate& date) {
    // During showDraft the change is ignored. Otherwise the draft takes the new due date and the
    // days field shows the term it derives.
    if (filling_)
        return;
    draft_.setDueDate(date);
    SetQuietly(Edni, draft_.days);
}

void TFnowyRachunek::daysChanged(int value) {
    // Only values changed while the spin box has focus count. Days shown by code while focus is
    // elsewhere, such as from dueDateChanged, therefore do not set the due date again.
    if (filling_ || !Edni->hasFocus())
        return;
    draft_.setDays(value);
    showDates();
    showAmounts();
}

void TFnowyRachunek::paymentMethodChosen() {
    const QString name = CBSpoPla->currentText().trimmed();
    // The method's term is looked up by its trimmed name and given to the draft with the method.
    // The days, dates and amounts are then re-shown from the draft.
    draft_.choosePaymentMethod(CurrentItemId(CBSpoPla), name, PaymentDaysByName(db(), name));
    SetQuietly(Edni, draft_.days);
    showDates();
    showAmounts();
}

void TFnowyRachunek::addPaymentMethod() {
    AddDictionaryEntryFromEditor(CBSpoPla, dict::kPaymentMethods);
    // The draft re-reads the combo's current method whatever the dictionary editor returns.
    paymentMethodChosen();
}

void TFnowyRachunek::addBankAccount() {
    // The account is taken into the draft only when the editor reports that an entry was added.
    if (AddDictionaryEntryFromEditor(CBKonBan, dict::kBankAccounts))
        bankAccountChosen();
}

void TFnowyRachunek::bankAccountChosen() {
    // Row 0 stands for no account; any later row stores that row's name and number, both trimmed.
    if (CBKonBan->currentIndex() > 0)
        draft_.setBankAccount(CBKonBan->currentText().trimmed(),
                              CurrentAccountNumber(CBKonBan).trimmed());
    else
        draft_.clearBankAccount();
}

// The typed amount stays as typed unless it is more than the total (or there is no total).
void TFnowyRachunek::paidTyped(const QString& text) {
    // The typed value goes to setPaid in every case; only the field's text changes. For example,
    // with a total of 100, typing 150 shows 100 formatted, while typing 40 leaves the field alone.
    // With a total of 0 or less, it shows 0.
    const double typed = ParseMoney(text);
    draft_.setPaid(typed);
    if (draft_.total <= 0)
        SetQuietly(Ewplacono, FormatMoney(0));
    else if (typed > draft_.total)
        SetQuietly(Ewplacono, FormatMoney(draft_.total));
}

// ---- buyer ----

void TFnowyRachunek::clientChosen(int index) {
    // Row 0, or -1 when nothing is selected, clears the buyer instead of loading one.
    if (index <= 0) {
        draft_.clearBuyer();
        showBuyer();
        return;
    }
    // The client's id is read from the item data under kItemIdRole.
    loadBuyer(CBklienci->itemData(index, kItemIdRole).toLongLong());
}

// The buyer of client `clientId` from the database; the list follows.
void TFnowyRachunek::loadBuyer(qint64 clientId) {
    try {
        // If the database returns no party for the id, the draft's buyer stays as it was.
        // showBuyer runs in every case, after a read failure too.
        if (const std::optional<Party> buyer = LoadClientParty(db(), clientId)) {
            draft_.setBuyer(clientId, *buyer);
            // The list is refilled so that it selects the newly chosen client.
            refillClients();
        }
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    showBuyer();
}

void TFnowyRachunek::addClient() {
    TFklientDodaj* editor = clientEditor();
    // An id of -1 opens the editor for a new client; on cancel nothing changes.
    editor->setClientId(-1);
    if (!runDialog(*editor))
        return;
    // The buyer is taken from the editor's data directly, without reading the database again.
    draft_.setBuyer(editor->clientId(), buyerFromClient(editor->clientData()));
    refillClients();
    showBuyer();
}

void TFnowyRachunek::editClient() {
    if (!draft_.canEditClient())
        return;
    TFklientDodaj* editor = clientEditor();
    editor->setClientId(draft_.clientId);
    // After a save the buyer is reloaded from the database, so the draft carries the edited data.
    if (runDialog(*editor))
        loadBuyer(editor->clientId());
}

void TFnowyRachunek::findClient() {
    TFklienciLista* picker = clientPicker();
    // A chosen id below 0 means no client was picked, so nothing is loaded.
    if (runDialog(*picker) && picker->chosenId() >= 0)
        loadBuyer(picker->chosenId());
}

TFklientDodaj* TFnowyRachunek::clientEditor() {
    // The editor and picker are created on first use as children of this window and reused by
    // later openings.
    if (!clientEditor_)
        clientEditor_ = new TFklientDodaj(this);
    return clientEditor_;
}

TFklienciLista* TFnowyRachunek::clientPicker() {
    if (!clientPicker_)
        clientPicker_ = new TFklienciLista(this);
    return clientPicker_;
}

// ---- items ----

// ---- store ----

void TFnowyRachunek::addItem() {
    // These item actions hand the work to the items panel, which holds the grid and draft_'s
    // items.
    itemsPanel_->addItem();
}

void TFnowyRachunek::addItemsFromCatalogue() {
    itemsPanel_->addItemsFromCatalogue();
}

void TFnowyRachunek::editItem(int row) {
    itemsPanel_->editItem(row);
}

void TFnowyRachunek::deleteItem(int row) {
    itemsPanel_->deleteItem(row);
}

bool TFnowyRachunek::saveDocument() {
    itemsPanel_->finishEditing();
    return submit(draft_, DocumentLayout::Bill);
}

void TFnowyRachunek::previewDocument() {
    // The draft is passed to the base window's preview as it stands.
    preview(draft_, DocumentLayout::Bill);
}

} // namespace kw
