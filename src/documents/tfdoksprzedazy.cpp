/*
 * Builds the window that issues or edits one sales document and keeps its widgets in step with a
 * BillDraft. The constructor takes the register, number and date widgets from a
 * DocumentNumberBlock bound to the same draft. It puts the remarks and note beside that block, and
 * the item grid and store buttons below. startEditing opens the draft for DocumentId, and
 * showDraft copies it into every widget; after that, text changes and the items panel's
 * totalsChanged signal carry edits back. saveDocument and previewDocument first make the items
 * panel finish any open cell edit, then hand the draft to the base window's submit or preview.
 */
#include "documents/tfdoksprzedazy.h"

#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/schema_tables.h"
#include "documents/bill_items_model.h"
#include "documents/bill_items_panel.h"
#include "documents/bill_save.h"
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
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace kw {
namespace {

const QString kCaption = QStringLiteral("UWAGA");

// A multi-line field for a text column of rachunki, taking at most what the column holds.
QPlainTextEdit* newTextField(const char* column) {
    auto* edit = new QPlainTextEdit;
    // Tab leaves the field instead of inserting a tab character, so the Tab chain set in the
    // constructor passes through it.
    edit->setTabChangesFocus(true);
    // The limit is the width the schema reports for that column of rachunki.
    LimitTextLength(edit, schema::textWidth(QStringLiteral("rachunki"), QLatin1String(column)));
    return edit;
}

QLabel* wrappedLabel(const QString& text) {
    // Word wrap lets the long captions break across lines instead of widening the texts panel.
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

TFDokSprzedazy::TFDokSprzedazy(QWidget* parent, DocumentActions& actions)
    : DocumentEditorWindow(parent, actions)
    , numberBlock_(new DocumentNumberBlock(draft_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    const EditorHeading heading = NewEditorHeading(this);
    Linfo = heading.title;
    Linfo2 = heading.subtitle;
    btZakoncz = heading.closeButton;
    layout->addWidget(heading.panel);

    // These public pointers are aliases of the block's own widgets, not separate widgets.
    Lnaglowek = numberBlock_->Lnaglowek;
    CBRej = numberBlock_->CBRej;
    EnrRej = numberBlock_->EnrRej;
    Lrej = numberBlock_->Lrej;
    DatWys = numberBlock_->DatWys;
    // The stretch below the block's last used row keeps its rows at the top when the texts panel
    // beside it is taller.
    numberBlock_->grid()->setRowStretch(DocumentNumberBlock::firstFreeRow(), 1);
    numberBlock_->setMaximumWidth(470);
    auto* header = new QHBoxLayout;
    header->addWidget(numberBlock_, 0);
    header->addWidget(buildTexts(), 1);
    AllowStacking(header);
    layout->addLayout(header);

    // Stretch 1 makes the items panel, and not the header or the bottom row, take any extra
    // height. kGridRows (14) is the number of rows it is sized for.
    layout->addWidget(
        createItemsPanel(draft_, QStringLiteral("Pozycje na dokumencie sprzedaży"), kGridRows), 1);
    layout->addWidget(buildBottom());

    // The caller opens it for sales documents only; the titles say whether a new one is
    // issued or a stored one edited (startEditing).
    Lnaglowek->setText(QStringLiteral("Dokument sprzedaży będzie wystawiony z numerem"));
    numberBlock_->LRej->setText(QStringLiteral("Rejestr rachunku:"));

    // Each totals change reprints the total; showTotal only formats the value the draft already
    // holds.
    connect(itemsPanel_, &BillItemsPanel::totalsChanged, this, &TFDokSprzedazy::showTotal);
    // Remarks and note are stored trimmed, so leading or trailing blank lines never reach the
    // draft.
    connect(Muwagi, &QPlainTextEdit::textChanged, this,
            [this] { draft_.remarks = Muwagi->toPlainText().trimmed(); });
    connect(Mnotatka, &QPlainTextEdit::textChanged, this,
            [this] { draft_.note = Mnotatka->toPlainText().trimmed(); });
    connect(Bzapisz, &QPushButton::clicked, this, &TFDokSprzedazy::saveDocument);
    connect(btPodglad, &QPushButton::clicked, this, &TFDokSprzedazy::previewDocument);
    AddSaveShortcut(this, Bzapisz);
    // Tab goes round the window as it reads; the total is read-only.
    EDoZaplaty->setFocusPolicy(Qt::ClickFocus);
    ChainTabOrder({CBRej, EnrRej, DatWys, Muwagi, Mnotatka, AdvGlowButton4, AdvGlowButton5, SG,
                   btPodglad, Bzapisz, btZakoncz});
    SizeEditorWindow(this);
}

TFDokSprzedazy::~TFDokSprzedazy() = default;

QWidget* TFDokSprzedazy::buildTexts() {
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    Muwagi = newTextField("uwagi");
    Mnotatka = newTextField("notatka");
    grid->addWidget(
        wrappedLabel(QStringLiteral("Uwagi na dokumencie sprzedaży (drukują się na dokumencie)")),
        0, 0);
    grid->addWidget(wrappedLabel(QStringLiteral(
                        "Notatka do dokumentu sprzedaży (nie drukuje się na dokumencie)")),
                    0, 1);
    grid->addWidget(Muwagi, 1, 0);
    grid->addWidget(Mnotatka, 1, 1);
    grid->setRowStretch(1, 1);
    return panel;
}

QWidget* TFDokSprzedazy::buildBottom() {
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    EDoZaplaty = NewAmountField();
    EDoZaplaty->setReadOnly(true);
    row->addWidget(new QLabel(QStringLiteral("Wartość:")));
    row->addWidget(EDoZaplaty);
    row->addWidget(new QLabel(QStringLiteral("PLN")));
    row->addStretch();
    const StoreButtons store = AddStoreButtons(row);
    btPodglad = store.preview;
    Bzapisz = store.save;
    return panel;
}

// ---- opening and closing ----

bool TFDokSprzedazy::edit(qint64 documentId) {
    // The empty mode string is passed on to openFor as it is.
    return openFor(documentId, QString());
}

void TFDokSprzedazy::startEditing() {
    // started_ is raised before the draft opens, so it stays set even when the read below fails.
    started_ = true;
    try {
        draft_.open(db(), DocumentId, doc::kSalesDocument, QString(), clock().today(),
                    CompanyNumberingRules(companySettings()));
    } catch (const DbError& error) {
        // A read failure is reported, and the window still goes on: the titles and fields below
        // are filled from whatever the draft holds.
        ShowDbFailure(error, DbTask::Read);
    }
    // DocumentId is read back from the draft, so it holds what open settled on rather than what
    // the caller set.
    DocumentId = draft_.documentId;
    const QString title = draft_.isNew() ? QStringLiteral("Nowy Dokument Sprzedaży")
                                         : QStringLiteral("Edycja Dokumentu Sprzedaży");
    setWindowTitle(title);
    Linfo->setText(title);
    Linfo2->setText(draft_.isNew() ? QStringLiteral("Wystawianie nowego dokumentu sprzedaży")
                                   : QStringLiteral("Edytowanie zapisanego dokumentu sprzedaży"));
    showDraft();
    SG->setFocus();
}

void TFDokSprzedazy::showDraft() {
    // The number block is refreshed first, then the texts, the item model and the total, all read
    // from draft_.
    numberBlock_->showDraft();
    SetQuietly(Muwagi, draft_.remarks);
    SetQuietly(Mnotatka, draft_.note);
    itemsModel()->reload();
    showTotal();
}

void TFDokSprzedazy::showTotal() {
    SetQuietly(EDoZaplaty, FormatMoney(draft_.total));
}

// ---- store ----

bool TFDokSprzedazy::saveDocument() {
    // A value still open in a grid cell is committed first, so submit checks and stores the draft
    // with it.
    itemsPanel_->finishEditing();
    return submit(draft_, DocumentLayout::SalesDocument);
}

void TFDokSprzedazy::previewDocument() {
    itemsPanel_->finishEditing();
    preview(draft_, DocumentLayout::SalesDocument);
}

} // namespace kw
