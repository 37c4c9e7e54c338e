/*
 * A client editor dialog with three panels behind a tab strip: the client's data form, the
 * client's documents and the goods sold to the client. Data passes through logic_. showEvent calls
 * clearAndLoad, which loads logic_ and copies its ClientData into the widgets; save copies the
 * widgets back, lets logic_ save, and accepts only on success. The two list panels are filled when
 * their tab is opened and read their filters from period selectors and combos. Document rows are
 * kept in documents_, so sorting, printing and opening use the loaded rows without a new query.
 */
#include "catalogues/tfklientdodaj.h"

#include "catalogues/dictionaries_combo.h"
#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "core/values.h"
#include "db/database.h"
#include "db/send_log.h"
#include "ui/form_fields.h"
#include "ui/grid_columns.h"
#include "ui/period_selector.h"

#include "db/failure_message.h"
#include "ui/busy_cursor.h"
#include "ui/keyboard.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kw {

namespace {
// Background for required fields. The NIP field swaps between this and kInvalidNip through
// markNip.
const QColor kMandatory(251, 242, 181);
const QColor kInvalidNip(255, 125, 129);
// Tint for every cell of the column the documents are sorted by.
const QColor kSortedTint(255, 255, 128);
// Settings section and keys under which the two period selectors keep their chosen index between
// openings.
const QString kSection = QStringLiteral("FklientDodaj");
const QString kDocumentsPeriodKey = QStringLiteral("VDDataSelect1_index");
const QString kGoodsPeriodKey = QStringLiteral("VDDataSelect2_index");

// These values index both tabs_ and panels_, so they follow the order in which the constructor
// adds the tabs and the panels.
enum Tab { DataTab, DocumentsTab, GoodsTab };

// Documents grid columns.
enum DocColumn {
    // The order must match the header labels and the texts list in showDocuments, both of which
    // are indexed by these values. DCount is the number of columns.
    DId,
    DKindCode,
    DKind,
    DNumber,
    DValue,
    DToPay,
    DIssued,
    DMethod,
    DDays,
    DDue,
    DShow,
    DRej,
    DNr,
    DYear,
    DMonth,
    DPaid,
    DCount
};

// The Base role colours an edit's text area. Autofill is switched on so the colour is actually
// drawn.
void paint(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A line edit that takes at most what the field's column holds.
QLineEdit* lineEdit(ClientField field) {
    auto* edit = new QLineEdit;
    LimitTextLength(edit, ClientFieldWidth(field));
    return edit;
}

// An invalid date, such as a missing due date, becomes an empty cell instead of Qt's text for an
// invalid date.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// logic_ is bound to the database handle before any panel is built, because the panels read its
// id.
TFklientDodaj::TFklientDodaj(QWidget* parent)
    : QDialog(parent)
    , logic_(db()) {
    setWindowTitle(QStringLiteral("Dane klienta"));
    auto* heading = new QLabel(
        QStringLiteral("<b>Dane klienta</b><br>Dodawanie lub edytowanie danych klienta"));
    auto* closeButton = new QPushButton(QStringLiteral("Zakończ"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close); // asks about changes
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(closeButton);

    tabs_ = new QTabBar;
    tabs_->addTab(QStringLiteral("Dane podstawowe"));
    tabs_->addTab(QStringLiteral("Rachunki klienta"));
    tabs_->addTab(QStringLiteral("Towary sprzedane klientowi"));
    panels_ = new QStackedWidget;
    panels_->addWidget(buildDataTab());
    panels_->addWidget(buildDocumentsTab());
    panels_->addWidget(buildGoodsTab());
    // The panel follows the click, not the strip's selection, so that the strip can
    // snap back to the first tab for a client not yet saved.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int tab) {
        // tabBarClicked gives -1 for a click outside any tab, and that click is ignored.
        if (tab >= 0)
            openTab(tab);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_);
    layout->addWidget(panels_, 1);

    // The shortcut belongs to the dialog, so Ctrl+S saves from any panel, not only the data form.
    auto* saveShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), this);
    connect(saveShortcut, &QShortcut::activated, this, &TFklientDodaj::save);
    // Only the client's data is typed work; the document lists are views.
    GuardUnsavedChanges(this, panels_->widget(DataTab));
    resize(760, 560);
}

QWidget* TFklientDodaj::buildDataTab() {
    Mnazwa = new QPlainTextEdit;
    // Without this, Tab would insert a tab character into the name instead of moving focus to the
    // next field.
    Mnazwa->setTabChangesFocus(true);
    Mnazwa->setFixedHeight(54);
    LimitTextLength(Mnazwa, ClientFieldWidth(ClientField::Name));
    Eprefix = lineEdit(ClientField::NipPrefix);
    Eprefix->setFixedWidth(50);
    Enip = lineEdit(ClientField::Nip);
    ShowCharacters(Enip, kNipCharacters);
    Eregon = lineEdit(ClientField::Regon);
    ShowCharacters(Eregon, kRegonCharacters);
    Eadres = lineEdit(ClientField::Address);
    Emiasto = lineEdit(ClientField::City);
    Ekod = lineEdit(ClientField::Postcode);
    EimieNazwisko = lineEdit(ClientField::ContactPerson);
    EnrTel = lineEdit(ClientField::Phone);
    EnrFax = lineEdit(ClientField::Fax);
    Email = lineEdit(ClientField::Mail);
    // Named as the fields they are, for tests and style sheets.
    for (auto [widget, name] :
         std::initializer_list<std::pair<QWidget*, const char*>>{{Mnazwa, "Mnazwa"},
                                                                 {Eprefix, "Eprefix"},
                                                                 {Enip, "Enip"},
                                                                 {Eregon, "Eregon"},
                                                                 {Eadres, "Eadres"},
                                                                 {Emiasto, "Emiasto"},
                                                                 {Ekod, "Ekod"},
                                                                 {EimieNazwisko, "EimieNazwisko"},
                                                                 {EnrTel, "EnrTel"},
                                                                 {EnrFax, "EnrFax"},
                                                                 {Email, "Email"}})
        widget->setObjectName(QLatin1String(name));
    Mopis = new QPlainTextEdit;
    Mopis->setTabChangesFocus(true);
    LimitTextLength(Mopis, ClientFieldWidth(ClientField::Note));
    // The five required fields start painted. Only the NIP colour changes later, through markNip.
    for (QWidget* w : std::initializer_list<QWidget*>{Mnazwa, Enip, Eadres, Emiasto, Ekod})
        paint(w, kMandatory);

    auto* nipRow = new QHBoxLayout;
    nipRow->addWidget(Eprefix);
    nipRow->addWidget(new QLabel(QStringLiteral("/")));
    nipRow->addWidget(Enip, 1);
    nipRow->addWidget(new QLabel(QStringLiteral(" Regon:")));
    nipRow->addWidget(Eregon, 1);

    auto* client = new QFormLayout;
    client->addRow(QStringLiteral("Nazwa:"), Mnazwa);
    client->addRow(QStringLiteral("Prefix / NIP:"), nipRow);
    client->addRow(QStringLiteral("Adres:"), Eadres);
    client->addRow(QStringLiteral("Miasto:"), Emiasto);
    client->addRow(QStringLiteral("Kod Pocz.:"), Ekod);
    auto* clientBox = new QGroupBox(QStringLiteral("Dane klienta"));
    clientBox->setLayout(client);

    auto* contact = new QFormLayout;
    contact->addRow(QStringLiteral("Imię i Nazwisko:"), EimieNazwisko);
    contact->addRow(QStringLiteral("Nr Tel.:"), EnrTel);
    contact->addRow(QStringLiteral("Nr Fax:"), EnrFax);
    contact->addRow(QStringLiteral("E-mail:"), Email);
    contact->addRow(new QLabel(QStringLiteral("Notatka / opis")));
    contact->addRow(Mopis);
    auto* contactBox = new QGroupBox(QStringLiteral("Dane kontaktowe"));
    contactBox->setLayout(contact);

    Bzapisz = new QPushButton(QStringLiteral("&Zapisz"));
    Bzapisz->setToolTip(QStringLiteral("Zapisz (Ctrl+S)"));
    Bzapisz->setAutoDefault(false);
    connect(Bzapisz, &QPushButton::clicked, this, &TFklientDodaj::save);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"));
    cancel->setToolTip(QStringLiteral("Anuluj (Esc)"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Bzapisz);
    buttons->addWidget(cancel);

    // textEdited fires only on user typing, not on setText, so filling the form in fillFields
    // never rewrites the city. Each edit replaces the city with what cityAfterPostcode returns for
    // the code and the current city.
    connect(Ekod, &QLineEdit::textEdited, this, [this](const QString& code) {
        Emiasto->setText(postcodeHelp_.cityAfterPostcode(app().dataDir(), code, Emiasto->text()));
    });
    // The NIP is judged twice: loosely on every keystroke and again when editing finishes. Each
    // result repaints the field through markNip.
    connect(Enip, &QLineEdit::textEdited, this,
            [this](const QString& nip) { markNip(NipMarkWhileTyping(nip)); });
    connect(Enip, &QLineEdit::editingFinished, this,
            [this] { markNip(NipMarkOnLeaving(Enip->text())); });
    // The filter makes Enter save (see eventFilter). The two plain text edits are left out, so
    // Enter there still behaves as it does in a plain text edit.
    for (QLineEdit* e :
         {Eprefix, Enip, Eregon, Eadres, Emiasto, Ekod, EimieNazwisko, EnrTel, EnrFax, Email})
        e->installEventFilter(this);

    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(clientBox, 1);
    boxes->addWidget(contactBox, 1);
    AllowStacking(boxes);
    layout->addLayout(boxes, 1);
    layout->addLayout(buttons);
    // All fields are in the panel now: Tab walks them as they are read, then the buttons.
    ChainTabOrder({Mnazwa, Eprefix, Enip, Eregon, Eadres, Emiasto, Ekod, EimieNazwisko, EnrTel,
                   EnrFax, Email, Mopis, Bzapisz, cancel});
    return panel;
}

QWidget* TFklientDodaj::buildDocumentsTab() {
    documentsPeriod = new PeriodSelector;
    CBzaplaty = new QComboBox;
    CBzaplaty->addItems(PaymentFilterTexts());
    CBrejestr = new QComboBox;
    auto* print = new QPushButton(QStringLiteral("Drukuj listę rachunków klienta"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] {
        // The print hook may be unset, and then the button does nothing. It prints the rows
        // already loaded in documents_, under the trimmed client name.
        if (clientPrintHooks().billsList)
            clientPrintHooks().billsList(documents_, Mnazwa->toPlainText().trimmed());
    });
    // The new period index is stored before reloading, so the next opening of the tab restores it.
    connect(documentsPeriod, &PeriodSelector::periodChanged, this, [this] {
        documentsPeriod->storeIndex(app().settings(), kSection, kDocumentsPeriodKey);
        loadDocuments();
    });
    // activated fires only on a user's choice, so filling CBrejestr in openTab does not reload the
    // list a second time.
    connect(CBzaplaty, &QComboBox::activated, this, &TFklientDodaj::loadDocuments);
    connect(CBrejestr, &QComboBox::activated, this, &TFklientDodaj::loadDocuments);

    SGrachunki = new QTableWidget(0, DCount);
    SGrachunki->setHorizontalHeaderLabels(
        {QString(), QString(), QStringLiteral("Typ Dokumentu"), QStringLiteral("Rejestr "),
         QStringLiteral("Wartość Brutto"), QStringLiteral("Do zapłaty"),
         QStringLiteral("Data wystawienia"), QStringLiteral("Forma płatności"),
         QStringLiteral("Dni"), QStringLiteral("Termin zapłaty"), QStringLiteral("Opcje"),
         QString(), QString(), QString(), QString(), QString()});
    // The columns shown start narrow: the fitter widens each to its header and data, so
    // that the grid, "Pokaż" too, fits a small screen.
    for (int c = 0; c < DCount; ++c)
        SGrachunki->setColumnHidden(c, c < DKind || c > DShow);
    QHeaderView* header = SGrachunki->horizontalHeader();
    // The visible columns are DKind through DShow; DId, DKindCode and everything after DShow stay
    // hidden. Sections start at the minimum width and the fitter widens them.
    header->setDefaultSectionSize(header->minimumSectionSize());
    // "Pokaż" comes first, so that it is in view however narrow the window.
    header->moveSection(header->visualIndex(DShow), header->visualIndex(DKind));
    SGrachunki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGrachunki->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGrachunki->verticalHeader()->hide();
    // The filter lets Enter in the grid open the current document instead of saving.
    SGrachunki->installEventFilter(this);
    connect(SGrachunki, &QTableWidget::cellDoubleClicked, this, [this] { openCurrentDocument(); });
    // A single click opens a document only in the "Pokaż" column. A double click anywhere opens
    // it.
    connect(SGrachunki, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (column == DShow)
            openCurrentDocument();
    });
    // Sorting is done on documents_ and the grid is rebuilt, so grid rows always stay in the order
    // of documents_.
    connect(SGrachunki->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFklientDodaj::sortDocuments);
    documentsFitter_ = new GridColumnFitter(SGrachunki);
    documentsFitter_->setWrapHeaders(true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(documentsPeriod);
    controls->addWidget(new QLabel(QStringLiteral("Zapłaty:")));
    controls->addWidget(CBzaplaty);
    controls->addWidget(new QLabel(QStringLiteral("Rejestr:")));
    controls->addWidget(CBrejestr);
    controls->addStretch();
    // The print button stands under the filters on a narrow screen.
    auto* controlsAndPrint = new QHBoxLayout;
    controlsAndPrint->addLayout(controls, 1);
    controlsAndPrint->addWidget(print, 0, Qt::AlignRight);
    AllowStacking(controlsAndPrint);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(controlsAndPrint);
    layout->addWidget(SGrachunki, 1);
    return panel;
}

QWidget* TFklientDodaj::buildGoodsTab() {
    goodsPeriod = new PeriodSelector;
    auto* print = new QPushButton(QStringLiteral("Drukuj zestawienie"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] {
        if (clientPrintHooks().goodsSalesReport)
            clientPrintHooks().goodsSalesReport(logic_.id(), Mnazwa->toPlainText(), true,
                                                goodsPeriod->firstDay(), goodsPeriod->lastDay());
    });
    // Goods rows have no ID column; they are display-only and are re-queried on every opening of
    // the tab.
    SGtowary = new QTableWidget(0, 3);
    SGtowary->setHorizontalHeaderLabels({QStringLiteral("Nazwa towaru/usługi"),
                                         QStringLiteral("Ilość"), QStringLiteral("Wartość netto")});
    SGtowary->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SGtowary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGtowary->verticalHeader()->hide();
    goodsFitter_ = new GridColumnFitter(SGtowary);
    goodsFitter_->leaveColumn(0); // the name takes the width left over

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("<b>Towary/usługi sprzedane klientowi</b>")));
    controls->addWidget(goodsPeriod);
    controls->addStretch();
    controls->addWidget(print);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(controls);
    layout->addWidget(SGtowary, 1);
    return panel;
}

// The base runs first, then every show resets to the data panel and refills from logic_,
// discarding what was typed during an earlier opening.
void TFklientDodaj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    clearAndLoad();
}

// The strip and the panel are both set, because they are only linked through openTab. The NIP
// colour goes back to the required colour and the postcode helper is reset before the new data is
// shown.
void TFklientDodaj::clearAndLoad() {
    tabs_->setCurrentIndex(DataTab);
    panels_->setCurrentIndex(DataTab);
    markNip(NipMark::Mandatory);
    logic_.load();
    postcodeHelp_.reset();
    fillFields(logic_.data());
    Mnazwa->setFocus();
}

// lineFields handles the ten line edits. The name and the note are plain text edits, so they are
// copied on their own.
void TFklientDodaj::fillFields(const ClientData& d) {
    Mnazwa->setPlainText(d.name);
    for (const auto& [edit, value] : lineFields())
        SetWholeText(edit, d.*value);
    Mopis->setPlainText(d.note);
}

// This is the exact inverse of fillFields, built on the same lineFields table, so the two
// directions stay in step.
ClientData TFklientDodaj::clientData() const {
    ClientData d;
    d.name = Mnazwa->toPlainText();
    for (const auto& [edit, value] : lineFields())
        d.*value = edit->text();
    d.note = Mopis->toPlainText();
    return d;
}

// Each pair links a line edit to the ClientData member it shows. Adding a field here makes both
// fillFields and clientData handle it.
std::vector<std::pair<QLineEdit*, QString ClientData::*>> TFklientDodaj::lineFields() const {
    return {{Eprefix, &ClientData::nipPrefix},
            {Enip, &ClientData::nip},
            {Eregon, &ClientData::regon},
            {Eadres, &ClientData::address},
            {Emiasto, &ClientData::city},
            {Ekod, &ClientData::postcode},
            {EimieNazwisko, &ClientData::contactPerson},
            {EnrTel, &ClientData::phone},
            {EnrFax, &ClientData::fax},
            {Email, &ClientData::email}};
}

// ClientField::None, or any unmatched value, gives nullptr, and focusField then does nothing.
QWidget* TFklientDodaj::fieldWidget(ClientField field) const {
    switch (field) {
    case ClientField::Name:
        return Mnazwa;
    case ClientField::NipPrefix:
        return Eprefix;
    case ClientField::Nip:
        return Enip;
    case ClientField::Regon:
        return Eregon;
    case ClientField::Address:
        return Eadres;
    case ClientField::City:
        return Emiasto;
    case ClientField::Postcode:
        return Ekod;
    case ClientField::ContactPerson:
        return EimieNazwisko;
    case ClientField::Phone:
        return EnrTel;
    case ClientField::Fax:
        return EnrFax;
    case ClientField::Mail:
        return Email;
    case ClientField::Note:
        return Mopis;
    case ClientField::None:
        break;
    }
    return nullptr;
}

void TFklientDodaj::focusField(ClientField field) {
    if (QWidget* widget = fieldWidget(field))
        widget->setFocus();
}

// Only NipMark::Invalid paints the field red. Every other mark paints it with the required colour.
void TFklientDodaj::markNip(NipMark mark) {
    paint(Enip, mark == NipMark::Invalid ? kInvalidNip : kMandatory);
}

// The form is copied into logic_ before saving. A refused save moves focus to the field logic_
// names and leaves the dialog open; a DbError is shown and the dialog also stays open. On success
// the fields are refilled from logic_.data() and accept() makes EditClientEntry return true.
bool TFklientDodaj::save() {
    logic_.data() = clientData();
    try {
        if (!logic_.save()) {
            focusField(logic_.refusedField());
            return false;
        }
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
        return false;
    }
    fillFields(logic_.data());
    accept();
    return true;
}

int TFklientDodaj::shownPanel() const {
    return panels_->currentIndex();
}

// The register combo is refilled and the documents are reloaded on every opening of the tab. For a
// client not yet saved (id < 0), the strip is moved back to the data tab from a zero timer,
// because QTabBar emits tabBarClicked before it sets its own current index, which would override a
// direct setCurrentIndex.
void TFklientDodaj::openTab(int tab) {
    tabs_->setCurrentIndex(tab);
    panels_->setCurrentIndex(tab);
    if (tab == DocumentsTab) {
        documentsPeriod->restoreIndex(app().settings(), kSection, kDocumentsPeriodKey);
        FillDictionaryCombo(CBrejestr, -1, QStringLiteral("RejDok"), true);
        loadDocuments();
    } else if (tab == GoodsTab) {
        goodsPeriod->restoreIndex(app().settings(), kSection, kGoodsPeriodKey);
        loadGoods();
    }
    if (logic_.id() < 0)
        QTimer::singleShot(0, this, [this] { tabs_->setCurrentIndex(DataTab); });
}

// A combo with no current item gives index -1, which is clamped to 0, the first payment filter.
// After loading, the sort state is set to issue date, descending, so the first click on that
// header sorts ascending.
void TFklientDodaj::loadDocuments() {
    ClientDocumentsQuery query;
    query.clientId = logic_.id();
    query.registerName = CBrejestr->currentText();
    query.first = documentsPeriod->firstDay();
    query.last = documentsPeriod->lastDay();
    query.payment = static_cast<PaymentFilter>(std::max(0, CBzaplaty->currentIndex()));
    {
        BusyCursor busy;
        documents_ = LoadClientDocuments(db(), companySettings(), query);
    }
    documentsSortColumn_ = DIssued;
    documentsAscending_ = false;
    showDocuments();
}

// All items are rebuilt from documents_ on every call, after a load and after each sort. Row r is
// always documents_[r].
void TFklientDodaj::showDocuments() {
    const QDate today = clock().today();
    SGrachunki->setRowCount(int(documents_.size()));
    for (int r = 0; r < documents_.size(); ++r) {
        const ClientDocumentRow& d = documents_[r];
        const QStringList texts = {QString::number(d.id),
                                   d.kind,
                                   d.kindText,
                                   d.number,
                                   FormatMoney(d.value),
                                   FormatMoney(d.toPay),
                                   dateText(d.issued),
                                   d.paymentMethod,
                                   QString::number(d.days),
                                   dateText(d.due),
                                   QStringLiteral("Pokaż"),
                                   d.registerName,
                                   QString::number(d.sequence),
                                   d.year,
                                   d.month,
                                   FormatMoney(d.paid)};
        for (int c = 0; c < DCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Money, date and day-count cells are right-aligned so that their digits line up.
            if (c == DValue || c == DToPay || c == DIssued || c == DDays || c == DDue)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A non-empty lastSent adds the sent mark and a tooltip to the document number.
            if (c == DNumber && !d.lastSent.isEmpty()) {
                item->setIcon(SentMarkPixmap());
                item->setToolTip(SentMarkToolTip(d.lastSent));
            }
            if (c == DShow) {
                item->setTextAlignment(Qt::AlignCenter);
                item->setForeground(QColor(0, 128, 0));
            }
            if (c == documentsSortColumn_)
                item->setBackground(kSortedTint);
            // For an unpaid document the to-pay amount turns red. If it is also overdue as of
            // today, both the to-pay and due cells turn bold.
            if ((c == DToPay || c == DDue) && DocumentUnpaid(d)) {
                if (c == DToPay)
                    item->setForeground(Qt::red);
                if (DocumentOverdue(d, today)) {
                    QFont font = item->font();
                    font.setBold(true);
                    item->setFont(font);
                }
            }
            SGrachunki->setItem(r, c, item);
        }
    }
    // The columns are fitted to their new contents first, then the window is widened so the fitted
    // columns can be seen.
    documentsFitter_->fitColumns();
    WidenWindowToShowColumns(SGrachunki);
}

// Clicking the same column flips the direction, and a new column starts ascending. For example,
// DValue clicked twice sorts ascending, then descending. The number, issue date, method and due
// date columns all use the Number order, and every unmapped column uses Kind.
void TFklientDodaj::sortDocuments(int column) {
    documentsAscending_ = column == documentsSortColumn_ ? !documentsAscending_ : true;
    documentsSortColumn_ = column;
    ClientDocumentsOrder order = ClientDocumentsOrder::Kind;
    switch (column) {
    case DNumber:
    case DIssued:
    case DMethod:
    case DDue:
        order = ClientDocumentsOrder::Number;
        break;
    case DValue:
        order = ClientDocumentsOrder::Value;
        break;
    case DToPay:
        order = ClientDocumentsOrder::ToPay;
        break;
    case DDays:
        order = ClientDocumentsOrder::Days;
        break;
    default:
        break;
    }
    SortClientDocuments(documents_, order, documentsAscending_);
    showDocuments();
}

// Nothing happens when no row is current, when the row is outside documents_ or when no
// showDocument hook is set.
void TFklientDodaj::openCurrentDocument() {
    const int row = SGrachunki->currentRow();
    if (row < 0 || row >= documents_.size() || !clientPrintHooks().showDocument)
        return;
    clientPrintHooks().showDocument(documents_[row].id, documents_[row].kind);
}

// The query runs each time the tab opens, with the client ID from logic_ and the period's first
// and last days.
void TFklientDodaj::loadGoods() {
    const auto rows =
        LoadGoodsSoldToClient(db(), logic_.id(), goodsPeriod->firstDay(), goodsPeriod->lastDay());
    SGtowary->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        SGtowary->setItem(r, 0, new QTableWidgetItem(rows[r].name));
        auto* quantity = new QTableWidgetItem(FormatQuantity(rows[r].quantity));
        quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        quantity->setForeground(QColor(0, 0, 128));
        QFont bold = quantity->font();
        bold.setBold(true);
        quantity->setFont(bold);
        SGtowary->setItem(r, 1, quantity);
        auto* value = new QTableWidgetItem(FormatMoney(rows[r].value));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SGtowary->setItem(r, 2, value);
    }
    goodsFitter_->fitColumns();
}

// Return and Enter open the current document in the grid and save everywhere else. Returning true
// stops the key from reaching the widget or the dialog. All other events go to QDialog.
bool TFklientDodaj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == SGrachunki)
                openCurrentDocument();
            else
                save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kw
