#include "documents/tfnowyrachunek.h"

#include "catalogues/clients.h"
#include "catalogues/dictionaries_combo.h"
#include "catalogues/dictionaries_editor.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary_lista.h"
#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"
#include "documents/bill_items_model.h"
#include "documents/company_numbering.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kw {
namespace {

const QColor kMandatory(251, 242, 181);
const QColor kInvalidNip(255, 125, 129);

struct KindCaptions {
    const char* kind;
    const char* info;
    const char* info2;
    const char* heading;
    const char* registerLabel;
};

const KindCaptions kCaptions[] = {
    {"RA", "Nowy Rachunek", "Wystawianie nowego rachunku", "Rachunek będzie wystawiony w rejestrze",
     "Rejestr rachunku:"},
    {"RAPRO", "Nowy Rachunek PRO-FORMA", "Wystawianie nowego rachunku PRO-FORMA",
     "Rachunek PRO-FORMA będzie wystawiony w rejestrze", "Rejestr proformy:"},
    {"PAR", "Nowy Paragon fiskalny", "Wystawianie nowego Paragonu",
     "Paragon będzie wystawiony w rejestrze", "Rejestr paragonu:"},
};

const KindCaptions& captionsFor(const QString& kind) {
    for (const KindCaptions& captions : kCaptions)
        if (kind == QLatin1String(captions.kind))
            return captions;
    return kCaptions[0];
}

void paint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void setText(QLineEdit* edit, const QString& text) {
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

void setText(QPlainTextEdit* edit, const QString& text) {
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text);
}

void setDate(QDateEdit* edit, const QDate& date) {
    const QSignalBlocker blocker(edit);
    edit->setDate(date);
}

void setValue(QSpinBox* spin, int value) {
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

QString trimmedText(const QPlainTextEdit* edit) {
    return edit->toPlainText().trimmed();
}

// A multi-line field that takes at most `width` characters of its column.
void limitPlainText(QPlainTextEdit* edit, int width) {
    if (width <= 0)
        return;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, width] {
        const QString text = edit->toPlainText();
        if (text.size() <= width)
            return;
        const QSignalBlocker blocker(edit);
        edit->setPlainText(CutToWidth(text, width));
        edit->moveCursor(QTextCursor::End);
    });
}

BillBuyer buyerFromClient(const ClientData& client) {
    const ClientData c = TrimmedClient(client);
    return {c.name, c.nipPrefix, c.nip, c.regon, c.address, c.postcode, c.city};
}

QDateEdit* dateField() {
    auto* edit = new QDateEdit;
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QLabel* rightLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The item grid's editors and the links of the "Opcje" column.
class BillItemsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != BillItemsModel::ColName)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->addItem(kNewItemText);
        try {
            QSqlQuery query =
                db().OpenQuery(QStringLiteral("SELECT nazwa FROM towary ORDER BY nazwa"));
            while (query.next())
                combo->addItem(ValueToText(query.value(0)));
        } catch (const DbError&) {
            // The list stays with its first item; nothing can be picked.
        }
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<BillItemsDelegate*>(this);
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(0);
            combo->showPopup();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (index.column() != BillItemsModel::ColOptions || text.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        QTextDocument document;
        document.setDocumentMargin(1);
        document.setDefaultFont(option.font);
        document.setHtml(text);
        document.setTextWidth(option.rect.width());
        painter->save();
        const int top =
            option.rect.top() + (option.rect.height() - int(document.size().height())) / 2;
        painter->translate(option.rect.left(), top);
        document.drawContents(painter);
        painter->restore();
    }
};

} // namespace

BillEditorHooks& TFnowyRachunek::hooks() {
    static BillEditorHooks hooks;
    return hooks;
}

TFnowyRachunek::TFnowyRachunek(QWidget* parent)
    : QDialog(parent)
    , items_(new BillItemsModel(draft_, this)) {
    setWindowTitle(QStringLiteral("Rachunek"));
    runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(buildHeading());
    auto* header = new QHBoxLayout;
    QWidget* registerAndPayment = buildRegisterAndPayment();
    registerAndPayment->setMaximumWidth(470);
    header->addWidget(registerAndPayment, 0);
    header->addWidget(buildBuyer(), 1);
    header->addStretch(0); // takes the room of a hidden buyer block
    layout->addLayout(header);
    layout->addWidget(buildOptions());
    layout->addWidget(buildItems(), 1);
    layout->addWidget(buildBottom());
    limitFields();
    connectFields();

    resize(1000, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        if (available.height() < 650)
            resize(width(), 580);
        if (available.width() <= 800)
            resize(780, height());
    }
}

TFnowyRachunek::~TFnowyRachunek() = default;

QWidget* TFnowyRachunek::buildHeading() {
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    Linfo = new QLabel;
    QFont big = Linfo->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    Linfo->setFont(big);
    Linfo2 = new QLabel;
    texts->addWidget(Linfo);
    texts->addWidget(Linfo2);
    row->addLayout(texts, 1);
    btZakoncz = new QPushButton(QStringLiteral("Zakończ"));
    btZakoncz->setAutoDefault(false);
    connect(btZakoncz, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(btZakoncz, 0, Qt::AlignTop);
    return panel;
}

QWidget* TFnowyRachunek::buildRegisterAndPayment() {
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    Lnaglowek = new QLabel;
    QFont bold = Lnaglowek->font();
    bold.setBold(true);
    Lnaglowek->setFont(bold);
    grid->addWidget(Lnaglowek, 0, 0, 1, 4);

    LRej = rightLabel(QString());
    CBRej = new QComboBox;
    EnrRej = new QSpinBox;
    EnrRej->setRange(1, 10000000);
    EnrRej->setKeyboardTracking(false);
    Lrej = new QLabel;
    Lrej->setFont(bold);
    Lrej->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(LRej, 1, 0);
    grid->addWidget(CBRej, 1, 1);
    grid->addWidget(rightLabel(QStringLiteral("nr:")), 1, 2);
    grid->addWidget(EnrRej, 1, 3);
    grid->addWidget(Lrej, 2, 1, 1, 3);

    DatWys = dateField();
    DatSpr = dateField();
    DatPla = dateField();
    grid->addWidget(rightLabel(QStringLiteral("Data wystawienia:")), 3, 0);
    grid->addWidget(DatWys, 3, 1);
    grid->addWidget(rightLabel(QStringLiteral("Data sprzedaży:")), 4, 0);
    grid->addWidget(DatSpr, 4, 1);

    CBSpoPla = new QComboBox;
    GBSpoPla = new QPushButton(QStringLiteral("+"));
    GBSpoPla->setToolTip(QStringLiteral("Dodaj sposób płatności"));
    GBSpoPla->setFixedWidth(28);
    GBSpoPla->setAutoDefault(false);
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(CBSpoPla, 1);
    methodRow->addWidget(GBSpoPla);
    Edni = new QSpinBox;
    Edni->setRange(0, 99999);
    grid->addWidget(rightLabel(QStringLiteral("Sposób płatności:")), 5, 0);
    grid->addLayout(methodRow, 5, 1);
    grid->addWidget(rightLabel(QStringLiteral("Dni:")), 5, 2);
    grid->addWidget(Edni, 5, 3);
    grid->addWidget(rightLabel(QStringLiteral("Termin płatności:")), 6, 0);
    grid->addWidget(DatPla, 6, 1);

    CBKonBan = new QComboBox;
    CBKonBan->setMinimumWidth(200);
    GBKonBan = new QPushButton(QStringLiteral("+"));
    GBKonBan->setToolTip(QStringLiteral("Dodaj konto bankowe"));
    GBKonBan->setFixedWidth(28);
    GBKonBan->setAutoDefault(false);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(CBKonBan, 1);
    accountRow->addWidget(GBKonBan);
    grid->addWidget(rightLabel(QStringLiteral("Konto Bankowe:")), 7, 0);
    grid->addLayout(accountRow, 7, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);
    return panel;
}

QWidget* TFnowyRachunek::buildBuyer() {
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
    for (QPushButton* button : {btDodajNabywce, btEdytujNabywce, btSzukajNabywcy}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 2, 1, 4);

    auto* quick = new QLabel(QStringLiteral("Szybkie<br>szukanie:"));
    quick->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CBklienci = new QComboBox;
    CBklienci->setMaxVisibleItems(20);
    CBklienci->setMinimumContentsLength(20);
    CBklienci->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(quick, 1, 0);
    grid->addWidget(CBklienci, 1, 1, 1, 5);

    Mnazwa = new QPlainTextEdit;
    Mnazwa->setTabChangesFocus(true);
    Mnazwa->setFixedHeight(44);
    grid->addWidget(rightLabel(QStringLiteral("Nazwa:")), 2, 0);
    grid->addWidget(Mnazwa, 2, 1, 1, 5);

    Eprefix = new QLineEdit;
    Eprefix->setFixedWidth(36);
    Enip = new QLineEdit;
    Eregon = new QLineEdit;
    auto* nipRow = new QHBoxLayout;
    nipRow->addWidget(Eprefix);
    nipRow->addWidget(new QLabel(QStringLiteral("/")));
    nipRow->addWidget(Enip, 1);
    grid->addWidget(rightLabel(QStringLiteral("Prefix/NIP:")), 3, 0);
    grid->addLayout(nipRow, 3, 1, 1, 2);
    grid->addWidget(rightLabel(QStringLiteral("Regon:")), 3, 3);
    grid->addWidget(Eregon, 3, 4, 1, 2);

    Eadres = new QLineEdit;
    grid->addWidget(rightLabel(QStringLiteral("Adres:")), 4, 0);
    grid->addWidget(Eadres, 4, 1, 1, 5);

    Ekod = new QLineEdit;
    Ekod->setFixedWidth(70);
    Emiasto = new QLineEdit;
    grid->addWidget(rightLabel(QStringLiteral("Kod pocz.:")), 5, 0);
    grid->addWidget(Ekod, 5, 1);
    grid->addWidget(rightLabel(QStringLiteral("Miasto:")), 5, 2);
    grid->addWidget(Emiasto, 5, 3, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(6, 1);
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
    grid->addWidget(new QLabel(QStringLiteral("Nr zamówienia:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Uwagi na rachunku (drukują sie na rachunku)")), 0,
                    1);
    grid->addWidget(new QLabel(QStringLiteral("Notatka do rachunku (nie drukuje sie na rachunku)")),
                    0, 2);
    grid->addWidget(ENrZam, 1, 0, Qt::AlignTop);
    grid->addWidget(Muwagi, 1, 1);
    grid->addWidget(Mnotatka, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);
    return panel;
}

QWidget* TFnowyRachunek::buildItems() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Pozycje na rachunku"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addStretch();
    AdvGlowButton4 = new QPushButton(QStringLiteral("Dodaj pozycję"));
    AdvGlowButton5 = new QPushButton(QStringLiteral("Dodaj pozycję z kartoteki"));
    for (QPushButton* button : {AdvGlowButton4, AdvGlowButton5}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    column->addLayout(row);

    SG = new QTableView;
    SG->setModel(items_);
    SG->setItemDelegate(new BillItemsDelegate(SG));
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    SG->verticalHeader()->hide();
    SG->verticalHeader()->setDefaultSectionSize(22);
    SG->horizontalHeader()->setStretchLastSection(false);
    SG->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {22, 0, 60, 35, 40, 70, 80, 80};
    for (int c = 0; c < BillItemsModel::ColEmpty; ++c)
        SG->setColumnWidth(c, widths[c]);
    // The two links need their room whatever the system font.
    QFont linkFont = SG->font();
    linkFont.setPointSize(8);
    SG->setColumnWidth(
        BillItemsModel::ColOptions,
        std::max(80,
                 QFontMetrics(linkFont).horizontalAdvance(QStringLiteral(" Edytuj | Usuń ")) + 12));
    for (int c = BillItemsModel::ColEmpty; c < BillItemsModel::ColumnCount; ++c)
        SG->setColumnHidden(c, true);
    SG->installEventFilter(this);
    SG->viewport()->installEventFilter(this);
    column->addWidget(SG, 1);
    return panel;
}

QWidget* TFnowyRachunek::buildBottom() {
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    EDoZaplaty = new QLineEdit(QStringLiteral("0,00"));
    EDoZaplaty->setReadOnly(true);
    Ewplacono = new QLineEdit(QStringLiteral("0,00"));
    QFont bold = EDoZaplaty->font();
    bold.setBold(true);
    for (QLineEdit* edit : {EDoZaplaty, Ewplacono}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(110);
        edit->setFont(bold);
    }
    row->addWidget(new QLabel(QStringLiteral("Wartość:")));
    row->addWidget(EDoZaplaty);
    auto* paidLabel = new QLabel(QStringLiteral("Wpłacono:"));
    paidLabel->setBuddy(Ewplacono);
    row->addWidget(paidLabel);
    row->addWidget(Ewplacono);
    row->addStretch();
    btPodglad = new QPushButton(QStringLiteral("Podgląd wydruku"));
    btPodglad->setAutoDefault(false);
    Bzapisz = new QPushButton(QStringLiteral("Zapisz"));
    Bzapisz->setDefault(true);
    Bzapisz->setMinimumWidth(120);
    row->addWidget(btPodglad);
    row->addWidget(Bzapisz);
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
    for (const auto& [edit, column] : edits)
        edit->setMaxLength(schema::textWidth(table, QLatin1String(column)));
    limitPlainText(Mnazwa, schema::textWidth(table, QStringLiteral("klient_nazwa")));
    limitPlainText(Muwagi, schema::textWidth(table, QStringLiteral("uwagi")));
    limitPlainText(Mnotatka, schema::textWidth(table, QStringLiteral("notatka")));
}

void TFnowyRachunek::connectFields() {
    connect(Bzapisz, &QPushButton::clicked, this, &TFnowyRachunek::saveDocument);
    connect(btPodglad, &QPushButton::clicked, this, &TFnowyRachunek::previewDocument);
    connect(btDodajNabywce, &QPushButton::clicked, this, &TFnowyRachunek::addClient);
    connect(btEdytujNabywce, &QPushButton::clicked, this, &TFnowyRachunek::editClient);
    connect(btSzukajNabywcy, &QPushButton::clicked, this, &TFnowyRachunek::findClient);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &TFnowyRachunek::addItem);
    connect(AdvGlowButton5, &QPushButton::clicked, this, &TFnowyRachunek::addItemsFromCatalogue);
    connect(GBSpoPla, &QPushButton::clicked, this, &TFnowyRachunek::addPaymentMethod);
    connect(GBKonBan, &QPushButton::clicked, this, &TFnowyRachunek::addBankAccount);

    connect(CBRej, &QComboBox::activated, this, [this] { registerChosen(); });
    connect(EnrRej, &QSpinBox::valueChanged, this, &TFnowyRachunek::numberChanged);
    connect(DatWys, &QDateEdit::dateChanged, this, &TFnowyRachunek::issueDateChanged);
    connect(DatSpr, &QDateEdit::dateChanged, this, [this](const QDate& d) { draft_.saleDate = d; });
    connect(DatPla, &QDateEdit::dateChanged, this, &TFnowyRachunek::dueDateChanged);
    connect(Edni, &QSpinBox::valueChanged, this, &TFnowyRachunek::daysChanged);
    connect(CBSpoPla, &QComboBox::activated, this, [this] { paymentMethodChosen(); });
    connect(CBKonBan, &QComboBox::activated, this, [this] { bankAccountChosen(); });
    connect(Ewplacono, &QLineEdit::textEdited, this, &TFnowyRachunek::paidTyped);
    connect(Ewplacono, &QLineEdit::editingFinished, this,
            [this] { setText(Ewplacono, FormatMoney(draft_.paid)); });

    connect(CBklienci, &QComboBox::activated, this, &TFnowyRachunek::clientChosen);
    connect(Mnazwa, &QPlainTextEdit::textChanged, this,
            [this] { draft_.buyer.name = trimmedText(Mnazwa); });
    const std::pair<QLineEdit*, QString BillBuyer::*> buyerFields[] = {
        {Eprefix, &BillBuyer::nipPrefix}, {Enip, &BillBuyer::nip},      {Eregon, &BillBuyer::regon},
        {Eadres, &BillBuyer::address},    {Ekod, &BillBuyer::postcode}, {Emiasto, &BillBuyer::city},
    };
    for (const auto& [edit, field] : buyerFields) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit = edit, field = field](const QString& text) {
                    draft_.buyer.*field = text.trimmed();
                });
    }
    connect(Enip, &QLineEdit::textEdited, this, [this] { markNip(false); });
    connect(Enip, &QLineEdit::editingFinished, this, [this] { markNip(true); });
    connect(Ekod, &QLineEdit::textEdited, this,
            [this](const QString& postcode) { Emiasto->setText(CityForPostcode(postcode)); });
    connect(ENrZam, &QLineEdit::textChanged, this,
            [this](const QString& text) { draft_.orderNumber = text.trimmed(); });
    connect(Muwagi, &QPlainTextEdit::textChanged, this,
            [this] { draft_.remarks = trimmedText(Muwagi); });
    connect(Mnotatka, &QPlainTextEdit::textChanged, this,
            [this] { draft_.note = trimmedText(Mnotatka); });

    connect(items_, &BillItemsModel::totalsChanged, this, [this] {
        showAmounts();
        widenNameColumn();
    });
    connect(items_, &BillItemsModel::inputRefused, this,
            [](const QString& message) { ShowInfo(message, QStringLiteral("UWAGA")); });
    connect(SG, &QTableView::clicked, this, &TFnowyRachunek::optionsClicked);
}

// ---- opening and closing ----

bool TFnowyRachunek::edit(qint64 documentId, const QString& kind, const QString& mode) {
    DocumentId = documentId;
    if (!kind.isEmpty())
        DocKind = kind;
    Mode = mode;
    return exec() == QDialog::Accepted;
}

void TFnowyRachunek::showEvent(QShowEvent* event) {
    if (!started_)
        startEditing();
    QDialog::showEvent(event);
}

void TFnowyRachunek::startEditing() {
    started_ = true;
    TillCash = 0;
    applyCaptions(DocKind.isEmpty() ? doc::kBill : DocKind);
    try {
        draft_.open(db(), DocumentId, DocKind, Mode, clock().today(), CompanyNumberingRules());
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
    DocumentId = draft_.documentId;
    DocKind = draft_.kind;
    showDraft();
    if (draft_.isNew())
        CBklienci->setFocus();
    else
        Mnazwa->setFocus();
}

void TFnowyRachunek::done(int result) {
    if (editingCell())
        SG->setCurrentIndex(QModelIndex()); // an open cell editor is dropped, not stored
    DocKind = doc::kBill;
    Mode.clear();
    started_ = false;
    QDialog::done(result);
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
    Ewplacono->setVisible(companySettings().print.PozDoZap == QLatin1String("T"));
    if (QLabel* paidLabel = findChild<QLabel*>(QStringLiteral("LWplacono")))
        paidLabel->setVisible(Ewplacono->isVisibleTo(this));
    try {
        {
            const QSignalBlocker blocker(CBRej);
            FillDictionaryCombo(CBRej, draft_.registerId, dict::kRegisters, false, draft_.kind);
        }
        {
            const QSignalBlocker blocker(CBSpoPla);
            FillPaymentMethodCombo(CBSpoPla, draft_.paymentMethodId);
        }
        {
            const QSignalBlocker blocker(CBKonBan);
            FillBankAccountCombo(CBKonBan,
                                 draft_.accountChosen ? draft_.bankAccountName : QString(),
                                 draft_.accountChosen ? draft_.bankAccountNumber : QString());
            if (!draft_.accountChosen)
                CBKonBan->setCurrentIndex(0);
        }
        refillClients();
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
    CBRej->setEnabled(draft_.numberEditable());
    EnrRej->setEnabled(draft_.numberEditable());
    showNumber();
    showDates();
    setValue(Edni, draft_.days);
    showBuyer();
    setText(ENrZam, draft_.orderNumber);
    setText(Muwagi, draft_.remarks);
    setText(Mnotatka, draft_.note);
    PdaneFirmy->setVisible(draft_.hasBuyerBlock());
    items_->reload();
    filling_ = false;
}

void TFnowyRachunek::showNumber() {
    setValue(EnrRej, std::max(1, draft_.number));
    Lrej->setText(draft_.numberText(CompanyNumberingRules()));
}

void TFnowyRachunek::showDates() {
    setDate(DatWys, draft_.issueDate);
    setDate(DatSpr, draft_.saleDate);
    setDate(DatPla, draft_.dueDate);
}

void TFnowyRachunek::showBuyer() {
    setText(Mnazwa, draft_.buyer.name);
    setText(Eprefix, draft_.buyer.nipPrefix);
    setText(Enip, draft_.buyer.nip);
    setText(Eregon, draft_.buyer.regon);
    setText(Eadres, draft_.buyer.address);
    setText(Ekod, draft_.buyer.postcode);
    setText(Emiasto, draft_.buyer.city);
    markNip(true);
    btEdytujNabywce->setEnabled(draft_.canEditClient());
}

void TFnowyRachunek::showAmounts() {
    setText(EDoZaplaty, FormatMoney(draft_.total));
    setText(Ewplacono, FormatMoney(draft_.paid));
}

void TFnowyRachunek::refillClients() {
    const QSignalBlocker blocker(CBklienci);
    FillClientCombo(CBklienci, draft_.clientId);
}

void TFnowyRachunek::markNip(bool leaving) {
    const QString nip = Enip->text();
    const NipMark mark = leaving ? NipMarkOnLeaving(nip) : NipMarkWhileTyping(nip);
    paint(Enip, mark == NipMark::Invalid ? kInvalidNip : kMandatory);
}

// ---- register, number, dates and payment ----

void TFnowyRachunek::registerChosen() {
    if (!draft_.isNew())
        return;
    draft_.registerId = CurrentItemId(CBRej);
    draft_.registerSymbol = CBRej->currentText().trimmed();
    try {
        draft_.proposeNumber(db(), CompanyNumberingRules());
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
    showNumber();
}

void TFnowyRachunek::numberChanged(int value) {
    if (filling_)
        return;
    draft_.number = value;
    const NumberingRules rules = CompanyNumberingRules();
    try {
        if (draft_.isNew() && draft_.numberTaken(db(), rules)) {
            ShowInfo(QStringLiteral("Rachunek o numerze %1 już istnieje").arg(value),
                     QStringLiteral("UWAGA"));
            draft_.proposeNumber(db(), rules);
        }
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
    showNumber();
}

void TFnowyRachunek::issueDateChanged(const QDate& date) {
    if (filling_)
        return;
    draft_.setIssueDate(date);
    try {
        draft_.proposeNumber(db(), CompanyNumberingRules());
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
    showNumber();
    showDates();
}

void TFnowyRachunek::dueDateChanged(const QDate& date) {
    if (filling_)
        return;
    draft_.setDueDate(date);
    setValue(Edni, draft_.days);
}

void TFnowyRachunek::daysChanged(int value) {
    if (filling_ || !Edni->hasFocus())
        return;
    draft_.setDays(value);
    showDates();
    showAmounts();
}

void TFnowyRachunek::paymentMethodChosen() {
    const QString name = CBSpoPla->currentText().trimmed();
    draft_.choosePaymentMethod(CurrentItemId(CBSpoPla), name, PaymentDaysByName(name));
    setValue(Edni, draft_.days);
    showDates();
    showAmounts();
}

void TFnowyRachunek::addPaymentMethod() {
    AddDictionaryEntryFromEditor(CBSpoPla, dict::kPaymentMethods);
    paymentMethodChosen();
}

void TFnowyRachunek::addBankAccount() {
    if (AddDictionaryEntryFromEditor(CBKonBan, dict::kBankAccounts))
        bankAccountChosen();
}

void TFnowyRachunek::bankAccountChosen() {
    if (CBKonBan->currentIndex() > 0)
        draft_.setBankAccount(CBKonBan->currentText().trimmed(),
                              CurrentAccountNumber(CBKonBan).trimmed());
    else
        draft_.clearBankAccount();
}

// The typed amount stays as typed unless it is more than the total (or there is no total).
void TFnowyRachunek::paidTyped(const QString& text) {
    const double typed = ParseMoney(text);
    draft_.setPaid(typed);
    if (draft_.total <= 0)
        setText(Ewplacono, FormatMoney(0));
    else if (typed > draft_.total)
        setText(Ewplacono, FormatMoney(draft_.total));
}

// ---- buyer ----

void TFnowyRachunek::clientChosen(int index) {
    if (index <= 0) {
        draft_.clearBuyer();
        showBuyer();
        return;
    }
    loadBuyer(CBklienci->itemData(index, kItemIdRole).toLongLong());
}

// The buyer of client `clientId` from the database; the list follows.
void TFnowyRachunek::loadBuyer(qint64 clientId) {
    try {
        if (const std::optional<BillBuyer> buyer = LoadBuyerOfClient(db(), clientId)) {
            draft_.setBuyer(clientId, *buyer);
            refillClients();
        }
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
    showBuyer();
}

void TFnowyRachunek::addClient() {
    TFklientDodaj* editor = clientEditor();
    editor->setClientId(-1);
    if (!runDialog(*editor))
        return;
    draft_.setBuyer(editor->clientId(), buyerFromClient(editor->clientData()));
    refillClients();
    showBuyer();
}

void TFnowyRachunek::editClient() {
    if (!draft_.canEditClient())
        return;
    TFklientDodaj* editor = clientEditor();
    editor->setClientId(draft_.clientId);
    if (runDialog(*editor))
        loadBuyer(editor->clientId());
}

void TFnowyRachunek::findClient() {
    TFklienciLista* picker = clientPicker();
    if (runDialog(*picker) && picker->chosenId() >= 0)
        loadBuyer(picker->chosenId());
}

TFklientDodaj* TFnowyRachunek::clientEditor() {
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

TFtowarDodaj* TFnowyRachunek::goodsEditor() {
    if (!goodsEditor_)
        goodsEditor_ = new TFtowarDodaj(this);
    return goodsEditor_;
}

TFtowary_Lista* TFnowyRachunek::goodsPicker() {
    if (!goodsPicker_)
        goodsPicker_ = new TFtowary_Lista(this);
    return goodsPicker_;
}

// The line the goods editor holds after OK; its price is the price before discount too.
BillLine TFnowyRachunek::lineFromGoodsEditor() const {
    const GoodsItemFields item = goodsEditor_->item();
    BillLine line;
    line.name = item.name.trimmed();
    line.pkwiu = item.pkwiu.trimmed();
    line.catalogueNumber = item.nrKat.trimmed();
    line.unitName = item.unitName.trimmed();
    line.unitId = item.unitId;
    line.goodsId = item.goodsId;
    line.quantity = ParseQuantity(item.quantity);
    line.basePrice = RoundPrice(item.price);
    line.recompute();
    return line;
}

void TFnowyRachunek::addItem() {
    TFtowarDodaj* editor = goodsEditor();
    editor->setMode(QStringLiteral("POZDODAJ"));
    editor->setGoodsId(-1);
    GoodsItemFields fields;
    fields.quantity = QStringLiteral("1");
    editor->setItem(fields, 0);
    if (!runDialog(*editor))
        return;
    draft_.addLine(lineFromGoodsEditor());
    items_->reload();
}

void TFnowyRachunek::editItem(int row) {
    if (!items_->isItemRow(row))
        return;
    const BillLine& line = draft_.lines.at(row);
    TFtowarDodaj* editor = goodsEditor();
    GoodsItemFields fields;
    fields.name = line.name;
    fields.nrKat = line.catalogueNumber;
    fields.pkwiu = line.pkwiu;
    fields.price = FormatPrice(line.price);
    fields.quantity = FormatQuantity(line.quantity);
    fields.unitName = line.unitName;
    fields.goodsId = line.goodsId;
    fields.unitId = line.unitId;
    const bool fractional = line.quantity != std::floor(line.quantity);
    editor->setMode(QStringLiteral("POZEDYTUJ"));
    editor->setGoodsId(line.goodsId);
    editor->setItem(fields, fractional ? 3 : 0);
    if (!runDialog(*editor))
        return;
    draft_.addLine(lineFromGoodsEditor(), row);
    items_->reload();
}

void TFnowyRachunek::addItemsFromCatalogue() {
    TFtowary_Lista* picker = goodsPicker();
    picker->setGeometry(geometry());
    if (!runDialog(*picker))
        return;
    for (qint64 id : picker->chosenIds()) {
        try {
            if (const std::optional<BillLine> line = LineFromGoods(db(), id))
                draft_.addLine(*line);
        } catch (const DbError& error) {
            ShowInfo(error.text(), QStringLiteral("UWAGA"));
            break;
        }
    }
    SG->setFocus();
    items_->reload();
}

void TFnowyRachunek::deleteItem(int row) {
    if (!items_->isItemRow(row))
        return;
    SG->selectRow(row);
    if (!ConfirmWarning(QStringLiteral("Czy usunąć wybraną pozycje z Rachunku?")))
        return;
    draft_.removeLine(row);
    items_->reload();
}

// A click on "Edytuj" (left of the bar) or "Usuń" (right of it) in the "Opcje" column.
void TFnowyRachunek::optionsClicked(const QModelIndex& index) {
    if (index.column() != BillItemsModel::ColOptions || !items_->isItemRow(index.row()))
        return;
    const QRect cell = SG->visualRect(index);
    if (lastClick_.x() < cell.center().x())
        editItem(index.row());
    else
        deleteItem(index.row());
}

bool TFnowyRachunek::editingCell() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && SG->viewport()->isAncestorOf(focus);
}

void TFnowyRachunek::widenNameColumn() {
    int others = 0;
    for (int c = 0; c < BillItemsModel::ColEmpty; ++c)
        if (c != BillItemsModel::ColName)
            others += SG->columnWidth(c);
    SG->setColumnWidth(BillItemsModel::ColName,
                       std::max(120, SG->viewport()->width() - others - 2));
}

void TFnowyRachunek::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    widenNameColumn();
}

bool TFnowyRachunek::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SG->viewport() && event->type() == QEvent::MouseButtonPress)
        lastClick_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Enter in the grid edits the cell instead of pressing "Zapisz".
    if (watched == SG && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !editingCell() &&
            SG->currentIndex().isValid()) {
            SG->edit(SG->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- store ----

bool TFnowyRachunek::saveDocument() {
    if (editingCell())
        SG->setFocus(); // closes an open cell editor and stores what it holds
    if (!hooks().save)
        return false;
    if (!hooks().save(*this))
        return false;
    accept();
    return true;
}

void TFnowyRachunek::previewDocument() {
    if (hooks().preview)
        hooks().preview(*this);
}

} // namespace kw
