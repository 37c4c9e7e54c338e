/*
 * Builds the goods register window on the shared catalogue register window by supplying its
 * columns, search fields, command captions, row loader and export, and opens the goods editor to
 * add and edit entries. One TFtowarDodaj is created on first use, parented to the window and
 * reused for every add and edit. Each showing clears the filter, reloads the rows from the
 * database and sorts them by name before the model refreshes. An add or an edit reloads the list
 * only when the editor closed with OK.
 */
#include "catalogues/tftowary.h"

#include "catalogues/goods.h"
#include "catalogues/goods_register.h"
#include "catalogues/tftowardodaj.h"
#include "core/messages.h"
#include "db/database.h"

namespace kw {

namespace {
namespace C = GoodsRegisterColumn;

// The first column has no caption and zero width, so it is not seen. Prices are shown through
// GoodsRegisterPriceText, and the last column carries the "Edytuj | Usuń" text.
CatalogueListSetup registerSetup() {
    CatalogueListSetup s;
    s.title = QStringLiteral("Kartoteka towarów i usług");
    s.heading = QStringLiteral("Kartoteka towarów i usług");
    s.subheading = QStringLiteral("Tutaj możesz dodawać i edytować towar lub usługę");
    s.behaviour = GoodsRegisterSearchBehaviour();
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    s.columns = {
        {QString(), 0},
        {QStringLiteral("Nazwa towaru / usługi"), 120},
        {QStringLiteral("PKWiU"), 120},
        {QStringLiteral("Nr. Katalogowy"), 100},
        {QStringLiteral("J.m."), 40, right},
        {QStringLiteral("Cena jednostkowa"), 100, right, GoodsRegisterPriceText},
        {QStringLiteral("Opcje"), 80, Qt::AlignCenter, {}, true, QStringLiteral("Edytuj | Usuń")}};
    s.nameColumn = C::Name;
    s.idColumn = C::Id;
    s.fieldCaptions = {QStringLiteral("Szukaj nazwy towaru"),
                       QStringLiteral("Szukaj Nr. Katalogowy"), QStringLiteral("Szukaj PKWiU")};
    s.fieldWidths = {GoodsFieldWidth(GoodsField::Name), GoodsFieldWidth(GoodsField::NrKat),
                     GoodsFieldWidth(GoodsField::Pkwiu)};
    s.options = {QStringLiteral("Ftowary"), false};
    s.alphabetClearsSearch = true;
    s.widthsSection = QStringLiteral("grid_towary");
    s.refreshTable = QStringLiteral("towary");
    // The row count is shown between this prefix and suffix as rich text, in bold.
    s.countPrefix = QStringLiteral("<P align=\"left\">ilość pozycji w bazie: <B>");
    s.countSuffix = QStringLiteral("</b></P>");
    return s;
}

CatalogueRegisterCommands registerCommands() {
    CatalogueRegisterCommands c;
    c.add = QStringLiteral("Dodaj towar");
    c.edit = QStringLiteral("Edytuj towar");
    c.remove = QStringLiteral("Usuń towar");
    c.import = QStringLiteral("Importuj towary");
    c.exportName = QStringLiteral("kartoteka towarów");
    c.rtfNameWidth = 350;
    // This stores the address of the static hook rather than its current value, so a hook filled
    // in after the window is built is still the one used at import time.
    c.importHook = &TFtowary::importHook();
    return c;
}
} // namespace

// The mode and id are set before exec() because the editor reads them when it is shown. exec()
// runs the modal loop, and only an Accepted result counts as OK.
bool EditGoodsEntry(TFtowarDodaj* editor, qint64 id) {
    editor->setMode(QStringLiteral("KARTOTEKA"));
    editor->setGoodsId(id);
    return editor->exec() == QDialog::Accepted;
}

// A function-local static: every register window and every caller share one hook, which stays
// empty until something assigns it.
std::function<bool(QWidget*)>& TFtowary::importHook() {
    static std::function<bool(QWidget*)> hook;
    return hook;
}

TFtowary::TFtowary(QWidget* parent)
    : CatalogueRegisterWindow(registerSetup(), registerCommands(), parent) {}

// The editor is parented to the window, so Qt deletes it together with the window.
TFtowarDodaj* TFtowary::editor() {
    if (!editor_)
        editor_ = new TFtowarDodaj(this);
    return editor_;
}

// All of this happens before the base showEvent, so the first paint already shows the full list,
// unfiltered and sorted by name.
void TFtowary::showEvent(QShowEvent* event) {
    prepareForShow();
    search().clearFilter();
    reload();
    search().sortBy(C::Name, Qt::AscendingOrder);
    model()->refresh();
    CatalogueListWindow::showEvent(event);
}

QVector<QVector<QVariant>> TFtowary::loadRows() {
    return LoadGoodsRegisterRows(db());
}

void TFtowary::addGoods() {
    if (EditGoodsEntry(editor(), -1))
        reload();
}

void TFtowary::editCurrent() {
    // editCurrentRow supplies the current row's id; the lambda reports whether the editor closed
    // with OK.
    editCurrentRow([this](qint64 id) { return EditGoodsEntry(editor(), id); });
}

void TFtowary::deleteCurrent() {
    // The question names the current row's entry, and the text is the message for a removal
    // DeleteGoods could not carry out.
    deleteCurrentRow(
        GoodsDeleteQuestion(currentCell(C::Name)), [](qint64 id) { return DeleteGoods(db(), id); },
        QStringLiteral("Nie udało się usunąć towaru / usługi."));
}

GridExport TFtowary::exportedGrid(int nameWidth) {
    return GoodsRegisterExport(search(), nameWidth);
}

} // namespace kw
