/*
 * Builds the goods picker, a catalogue list in which the user ticks goods to add to the document
 * being written, with side buttons to confirm, add a goods entry or edit one. Ticks are kept in
 * choice_ by entry id, not by row, and the model reads and writes them through two callbacks that
 * map a visible row to its id. Each showing, and each add or edit closed with OK, reloads the
 * rows, clears every tick, sorts by name and puts the cursor on the first row. After OK the caller
 * reads chosenIds().
 */
#include "catalogues/tftowary_lista.h"

#include "catalogues/goods.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary.h"
#include "db/database.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
namespace C = GoodsPickerColumn;

// The first, narrow column holds the tick box, and the ID column has zero width, so it is not
// seen.
CatalogueListSetup pickerSetup() {
    CatalogueListSetup s;
    s.title = QStringLiteral("Dodawanie pozycji do dokumentu");
    s.heading = QStringLiteral("Dodawanie pozycji do dokumentu");
    s.subheading =
        QStringLiteral("Tutaj można wybrać kilka pozycji i dodać je do wystawianego dokumentu");
    s.behaviour = GoodsPickerSearchBehaviour();
    s.columns = {
        {QString(), 30},
        {QStringLiteral("ID"), 0},
        {QStringLiteral("Nazwa towaru / usługi"), 200},
        {QStringLiteral("PKWiU"), 100},
        {QStringLiteral("Nr. Katalogowy"), 105},
        {QStringLiteral("Cena"), 105, Qt::AlignRight | Qt::AlignVCenter, GoodsPickerPriceText}};
    s.nameColumn = C::Name;
    s.idColumn = C::Id;
    s.fieldCaptions = {QStringLiteral("Szukaj nazwy towaru"),
                       QStringLiteral("Szukaj Nr. Katalogowy"), QStringLiteral("Szukaj PKWiU")};
    s.fieldWidths = {GoodsFieldWidth(GoodsField::Name), GoodsFieldWidth(GoodsField::NrKat),
                     GoodsFieldWidth(GoodsField::Pkwiu)};
    s.options = {QStringLiteral("Ftowary"), false};
    s.countPrefix = QStringLiteral("Ilość pozycji w bazie: <B>");
    s.countSuffix = QStringLiteral("</B>");
    return s;
}
} // namespace

TFtowary_Lista::TFtowary_Lista(QWidget* parent)
    : CatalogueListWindow(pickerSetup(), parent) {
    model()->checkColumn = C::Check;
    // Both callbacks look the id up through search(), so a tick stays with its entry when the rows
    // are filtered or sorted.
    model()->isTicked = [this](int row) {
        return choice_.ticked(search().cell(row, C::Id).toLongLong());
    };
    model()->setTicked = [this](int row, bool ticked) {
        choice_.setTicked(search().cell(row, C::Id).toLongLong(), ticked);
    };
    // Accepting closes the picker with OK, and the caller then reads chosenIds(). Because this
    // button is the default, Enter presses it.
    auto* add =
        addSideButton(QStringLiteral("Dodaj zaznaczone pozycje z listy"), [this] { accept(); });
    add->setDefault(true);
    addSideButton(QStringLiteral("Dodaj towar"), [this] { addGoods(); });
    addSideButton(QStringLiteral("Edytuj towar"), [this] { editCurrent(); });
    // The stretch keeps the buttons together at the top of the side panel.
    sidePanel()->addStretch();
}

TFtowarDodaj* TFtowary_Lista::editor() {
    if (!editor_)
        editor_ = new TFtowarDodaj(this);
    return editor_;
}

void TFtowary_Lista::showEvent(QShowEvent* event) {
    prepareForShow();
    reloadAndClearTicks();
    CatalogueListWindow::showEvent(event);
}

void TFtowary_Lista::reloadAndClearTicks() {
    // Ticks are cleared before the reload, so no id of a removed entry can stay chosen. As a
    // consequence, an add or an edit also drops the ticks made before it.
    choice_.clear();
    reload();
    search().sortBy(C::Name, Qt::AscendingOrder);
    model()->refresh();
    moveCursor(0);
}

QVector<QVector<QVariant>> TFtowary_Lista::loadRows() {
    return LoadGoodsPickerRows(db());
}

// The change goes through the model's setData with the check-state role, the same path a click on
// the box takes.
void TFtowary_Lista::setRowTicked(int visibleRow, bool ticked) {
    model()->setData(model()->index(visibleRow, C::Check), ticked ? Qt::Checked : Qt::Unchecked,
                     Qt::CheckStateRole);
}

void TFtowary_Lista::addGoods() {
    if (EditGoodsEntry(editor(), -1))
        reloadAndClearTicks();
}

void TFtowary_Lista::editCurrent() {
    // A negative id opens no editor.
    const qint64 id = currentId();
    if (id >= 0 && EditGoodsEntry(editor(), id))
        reloadAndClearTicks();
}

} // namespace kw
