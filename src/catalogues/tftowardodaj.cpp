/*
 * Edits a goods entry or an invoice item in a dialog. The widgets only show and collect the fields
 * kept in logic_, which decides the mode, checks the input and stores the result. Callers pass the
 * fields with setItem before showing; each showing runs logic_.prepare and copies the fields into
 * the widgets. Saving and picking from the search list first copy the widgets back with
 * readFields, so typed edits are not lost. In item mode the search row and the quantity panel with
 * its catalogue tick box are shown, and the window is taller. Enter in the price or quantity field
 * saves, and a refused save moves focus to the field logic_ names.
 */
#include "catalogues/tftowardodaj.h"

#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_combo.h"
#include "core/app_context.h"
#include "core/prompter.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/form_fields.h"
#include "ui/keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kw {

namespace {
const QColor kMandatory(251, 242, 181);

// Both Base and Button are set, so line edits, the text box and combo boxes all take the colour.
// Auto-fill paints the widget's background with it too.
void paint(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kMandatory);
    p.setColor(QPalette::Button, kMandatory);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Accepts digits and spaces, then an optional dot or comma followed by digits. For example "1
// 234,5" passes, "1.2.3" is refused and an empty field is allowed.
QValidator* numberValidator(QObject* parent) {
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]*([.,][0-9]*)?")), parent);
}

// The price field follows the price precision, which the settings may change between
// showings.
void limitPriceField(QLineEdit* price) {
    // The pattern is built from the current price decimals, so it is rebuilt on every showing. The
    // validator is parented to the field.
    price->setValidator(new QRegularExpressionValidator(
        QRegularExpression(PriceInputPattern(PriceDecimals())), price));
}
} // namespace

// A function-local static shared by every instance, and empty until something assigns it, in which
// case "+" does nothing. When the hook returns true, the unit ID is taken from the combo's current
// item.
std::function<bool(QComboBox*)>& TFtowarDodaj::addUnitHook() {
    static std::function<bool(QComboBox*)> hook;
    return hook;
}

TFtowarDodaj::TFtowarDodaj(QWidget* parent)
    : QDialog(parent)
    , logic_(db()) {
    setWindowTitle(QStringLiteral("Towar / usługa"));
    Mnazwa = new QPlainTextEdit;
    Mnazwa->setTabChangesFocus(true);
    Mnazwa->setFixedHeight(48);
    paint(Mnazwa);
    Epkwiu = new QLineEdit;
    LimitTextLength(Epkwiu, GoodsFieldWidth(GoodsField::Pkwiu));
    EnrKat = new QLineEdit;
    LimitTextLength(EnrKat, GoodsFieldWidth(GoodsField::NrKat));
    LimitTextLength(Mnazwa, GoodsFieldWidth(GoodsField::Name));
    CBJedMia = new QComboBox;
    paint(CBJedMia);
    BdodajJedMia = new QPushButton(QStringLiteral("+"));
    // The buttons are not auto-default, so Enter does not press whichever one has focus. Enter is
    // handled by the event filter instead.
    BdodajJedMia->setAutoDefault(false);
    BdodajJedMia->setFixedWidth(28);
    Ecena = new QLineEdit;
    Ecena->setAlignment(Qt::AlignRight);
    Eil = new QLineEdit;
    Eil->setAlignment(Qt::AlignRight);
    Eil->setValidator(numberValidator(Eil));
    CBszukaj = new QComboBox;
    Mnazwa->setObjectName(QStringLiteral("Mnazwa"));
    Epkwiu->setObjectName(QStringLiteral("Epkwiu"));
    EnrKat->setObjectName(QStringLiteral("EnrKat"));
    Ecena->setObjectName(QStringLiteral("Ecena"));
    Eil->setObjectName(QStringLiteral("Eil"));
    CBdopisz = new QCheckBox;
    LBdopisz = new QLabel;
    LBdopisz->setTextFormat(Qt::RichText);
    Bzapisz = new QPushButton(QStringLiteral("&Zapisz"));
    Bzapisz->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"));
    cancel->setAutoDefault(false);

    Psearch = new QWidget;
    auto* searchRow = new QHBoxLayout(Psearch);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("Szukaj nazwy:")));
    searchRow->addWidget(CBszukaj, 1);

    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(CBJedMia, 1);
    unitRow->addWidget(BdodajJedMia);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nazwa:"), Mnazwa);
    form->addRow(QStringLiteral("PKWiU:"), Epkwiu);
    form->addRow(QStringLiteral("Nr katalogowy:"), EnrKat);
    form->addRow(QStringLiteral("Jedn. miary:"), unitRow);
    form->addRow(QStringLiteral("Cena jednostkowa:"), Ecena);

    Pquantity = new QWidget;
    auto* quantityRow = new QFormLayout(Pquantity);
    quantityRow->setContentsMargins(0, 0, 0, 0);
    quantityRow->addRow(QStringLiteral("Ilość:"), Eil);
    auto* tickRow = new QHBoxLayout;
    tickRow->addWidget(CBdopisz);
    tickRow->addWidget(LBdopisz, 1);
    quantityRow->addRow(tickRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Bzapisz);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Psearch);
    layout->addLayout(form);
    layout->addWidget(Pquantity);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(Bzapisz, &QPushButton::clicked, this, &TFtowarDodaj::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    AddSaveShortcut(this, Bzapisz);
    GuardUnsavedChanges(this);
    connect(CBdopisz, &QCheckBox::clicked, this,
            [this](bool on) { logic_.setWritesCatalogue(app().settings(), on); });
    connect(CBszukaj, &QComboBox::activated, this,
            [this] { pickFromList(CurrentItemId(CBszukaj)); });
    connect(CBJedMia, &QComboBox::activated, this, [this] {
        // The chosen unit is looked up by its visible name within the "JedMia" dictionary type,
        // and the result replaces the field's unit ID.
        logic_.fields().unitId =
            DictionaryIdByTypeAndName(db(), CBJedMia->currentText(), QStringLiteral("JedMia"));
    });
    connect(BdodajJedMia, &QPushButton::clicked, this, [this] {
        if (addUnitHook() && addUnitHook()(CBJedMia))
            logic_.fields().unitId = CurrentItemId(CBJedMia);
    });
    Ecena->installEventFilter(this);
    Eil->installEventFilter(this);
}

// Must be called before showing, because prepare works from these fields.
void TFtowarDodaj::setItem(const GoodsItemFields& item, int decimals) {
    logic_.fields() = item;
    quantityDecimals_ = decimals;
}

GoodsItemFields TFtowarDodaj::item() const {
    return logic_.fields();
}

void TFtowarDodaj::showEvent(QShowEvent* event) {
    // Unlike the other editors, the base showEvent runs first and prepare second.
    QDialog::showEvent(event);
    prepare();
}

void TFtowarDodaj::prepare() {
    logic_.prepare(app().settings());
    limitPriceField(Ecena);
    CBdopisz->setChecked(logic_.writesCatalogue());
    const bool item = logic_.itemMode();
    Bzapisz->setText(item ? QStringLiteral("&Dodaj") : QStringLiteral("&Zapisz"));
    Psearch->setVisible(item);
    Pquantity->setVisible(item);
    // The window's height is fixed: 335 in item mode with the search and quantity rows, 255
    // without them.
    setFixedHeight(item ? 335 : 255);
    // Adding a new item resets the quantity to whole numbers, overriding the decimals given by
    // setItem.
    if (logic_.mode() == GoodsEditorMode::AddItem)
        quantityDecimals_ = 0;
    if (item)
        FillGoodsCombo(CBszukaj, logic_.fields().goodsId);
    showFields();
    // The unit combo is filled after the text fields, selecting logic_'s unit ID.
    FillUnitCombo(CBJedMia, logic_.fields().unitId);
    updateCaption();
    Mnazwa->setFocus();
}

void TFtowarDodaj::showFields() {
    const GoodsItemFields& f = logic_.fields();
    Mnazwa->setPlainText(f.name);
    Epkwiu->setText(f.pkwiu);
    EnrKat->setText(f.nrKat);
    Ecena->setText(f.price);
    Eil->setText(f.quantity);
}

void TFtowarDodaj::readFields() {
    GoodsItemFields& f = logic_.fields();
    f.name = Mnazwa->toPlainText();
    f.pkwiu = Epkwiu->text();
    f.nrKat = EnrKat->text();
    f.price = Ecena->text();
    f.quantity = Eil->text();
    f.unitName = CBJedMia->currentText();
}

void TFtowarDodaj::updateCaption() {
    LBdopisz->setText(logic_.saveChangesCaptionShown() ? SaveChangesCaption()
                                                       : AddToCatalogueCaption());
}

void TFtowarDodaj::pickFromList(qint64 goodsId) {
    // The widgets are read first so that pickEntry works from what was typed, not from the last
    // stored fields.
    readFields();
    logic_.pickEntry(goodsId);
    showFields();
    // The unit combo is refilled only for a picked ID of 0 or more.
    if (goodsId >= 0)
        FillUnitCombo(CBJedMia, logic_.fields().unitId);
    // The tick box is shown and its caption updated, since picking may switch between adding to
    // and updating the catalogue.
    CBdopisz->show();
    updateCaption();
}

bool TFtowarDodaj::save() {
    // logic_ sees the current widget texts. A false result means it refused a field, and the
    // window stays open with focus on that field.
    readFields();
    try {
        if (!logic_.save()) {
            focusRefusedField();
            return false;
        }
    } catch (const DbError& error) {
        // A database error is shown, the window stays open and false is returned.
        ShowDbFailure(error, DbTask::SaveData);
        return false;
    }
    accept();
    return true;
}

void TFtowarDodaj::focusRefusedField() {
    switch (logic_.refusedField()) {
    case GoodsField::Name:
        Mnazwa->setFocus();
        break;
    case GoodsField::Pkwiu:
        Epkwiu->setFocus();
        break;
    case GoodsField::NrKat:
        EnrKat->setFocus();
        break;
    case GoodsField::Price:
        Ecena->setFocus();
        // For price and quantity the text is also selected, so typing replaces the refused value.
        Ecena->selectAll();
        break;
    case GoodsField::Quantity:
        Eil->setFocus();
        Eil->selectAll();
        break;
    case GoodsField::None:
        break;
    }
}

void TFtowarDodaj::setQuantityDecimals(int decimals) {
    quantityDecimals_ = decimals;
}

bool TFtowarDodaj::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter or Return in the price or quantity field runs save and is consumed, so the field
        // never receives it. Save's result is ignored here.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            save();
            return true;
        }
        // A decimal separator in the quantity switches it to three decimals.
        if (watched == Eil &&
            (key->text() == QLatin1String(",") || key->text() == QLatin1String(".")))
            setQuantityDecimals(3);
    }
    // Every other key, the separator included, still goes through the base filter and reaches the
    // field.
    return QDialog::eventFilter(watched, event);
}

} // namespace kw
