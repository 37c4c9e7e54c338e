/*
 * A client picker dialog on CatalogueListWindow. It uses the same three search fields as the
 * register but its own column layout, plus side buttons to choose, add and edit. chosenId_ is
 * reset to -1 on every show and set only by choose() just before accept(), so after OK chosenId()
 * names the picked client. Enter in a search field, activating a row and clicking the row's link
 * all go through choose(). Adding and editing reuse one lazily created TFklientDodaj through
 * EditClientEntry.
 */
#include "catalogues/tfklienciLista.h"

#include "catalogues/clients.h"
#include "catalogues/clients_register.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklientdodaj.h"
#include "db/database.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
namespace C = ClientPickerColumn;

CatalogueListSetup pickerSetup() {
    CatalogueListSetup s;
    s.title = QStringLiteral("Wyszukiwanie i dodawanie klienta");
    s.heading = QStringLiteral("Wyszukiwanie i dodawanie klienta");
    s.subheading = QStringLiteral(
        "Tutaj można wybrać klienta, dla którego chcesz wystawić dokument sprzedaży");
    s.behaviour = ClientPickerSearchBehaviour();
    // The first column has no caption and zero width. The positions must match ClientPickerColumn,
    // which supplies nameColumn and idColumn below.
    s.columns = {
        {QString(), 0},
        {QStringLiteral("Nazwa"), 208},
        {QStringLiteral("NIP"), 80},
        {QStringLiteral("Adres"), 110},
        {QStringLiteral("kod"), 45},
        {QStringLiteral("Miasto"), 80},
        {QStringLiteral("Opcje"), 100, Qt::AlignCenter, {}, true, QStringLiteral("Wybierz")}};
    s.nameColumn = C::Name;
    s.idColumn = C::Id;
    s.fieldCaptions = {QStringLiteral("Szukaj po nazwie klienta"),
                       QStringLiteral("Szukaj NIP klienta"), QStringLiteral("Szukaj po adresie")};
    s.fieldWidths = {ClientFieldWidth(ClientField::Name), ClientFieldWidth(ClientField::Nip),
                     ClientFieldWidth(ClientField::Address)};
    s.nipField = ClientSearchField::Nip;
    s.options = {QStringLiteral("FklienciLista"), true};
    s.prefixSearchesAgain = true;
    s.countPrefix = QStringLiteral("Ilość pozycji w bazie: <B>");
    s.countSuffix = QStringLiteral("</B>");
    return s;
}
} // namespace

TFklienciLista::TFklienciLista(QWidget* parent)
    : CatalogueListWindow(pickerSetup(), parent) {
    auto* choose =
        addSideButton(QStringLiteral("Wczytaj wybranego klienta"), [this] { this->choose(); });
    // This is made the dialog's default button, so it is the one a plain Enter in the dialog
    // presses.
    choose->setDefault(true);
    addSideButton(QStringLiteral("Dodaj klienta"), [this] { addClient(); });
    addSideButton(QStringLiteral("Edytuj klienta"), [this] { editCurrent(); });
    // The stretch after the three buttons keeps them packed at the top of the side panel.
    sidePanel()->addStretch();
}

TFklientDodaj* TFklienciLista::editor() {
    if (!editor_)
        editor_ = new TFklientDodaj(this);
    return editor_;
}

void TFklienciLista::showEvent(QShowEvent* event) {
    // The reset means a dialog that is closed without choosing reports -1, not the client picked
    // at an earlier opening.
    chosenId_ = -1;
    prepareForShow();
    reload();
    CatalogueListWindow::showEvent(event);
}

QVector<QVector<QVariant>> TFklienciLista::loadRows() {
    return LoadClientPickerRows(db());
}

void TFklienciLista::enterInField() {
    choose();
}

// A negative currentId means no client is under the cursor. The dialog then stays open and the
// call returns false.
bool TFklienciLista::choose() {
    const qint64 id = currentId();
    if (id < 0)
        return false;
    chosenId_ = id;
    accept();
    return true;
}

// A new client only makes the list reload; it is not chosen automatically.
void TFklienciLista::addClient() {
    if (EditClientEntry(editor(), -1))
        reload();
}

void TFklienciLista::editCurrent() {
    editCurrentRow([this](qint64 id) { return EditClientEntry(editor(), id); });
}

} // namespace kw
