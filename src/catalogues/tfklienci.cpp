/*
 * Builds the client register window on top of CatalogueRegisterWindow. Two local helpers fill a
 * CatalogueListSetup (captions, grid columns, search fields, count text) and a
 * CatalogueRegisterCommands (command captions, export name, import hook), and both go to the base
 * constructor. Rows come from LoadClientRegisterRows. Adding and editing share one lazily created
 * TFklientDodaj through EditClientEntry, and a successful add reloads the grid. Deleting hands
 * deleteCurrentRow a question, a DeleteClient callback and a failure text.
 */
#include "catalogues/tfklienci.h"

#include "catalogues/clients.h"
#include "catalogues/clients_register.h"
#include "catalogues/tfklientdodaj.h"
#include "core/messages.h"
#include "db/database.h"

#include <QTableView>

namespace kw {

namespace {
namespace C = ClientRegisterColumn;

// The column list is positional, so it must line up with the ClientRegisterColumn values used for
// nameColumn, idColumn and the column hiding in showEvent.
CatalogueListSetup registerSetup() {
    CatalogueListSetup s;
    s.title = QStringLiteral("Kartoteka klientów");
    s.heading = QStringLiteral("Kartoteka klientów");
    s.subheading = QStringLiteral("Tutaj możesz dodawać i edytować klienta");
    s.behaviour = ClientRegisterSearchBehaviour();
    s.columns = {
        {QStringLiteral("Nazwa firmy"), 190},
        {QStringLiteral("Nip firmy"), 100},
        {QStringLiteral("Kod"), 60},
        {QStringLiteral("Miasto"), 100},
        {QStringLiteral("Adres"), 150},
        {QString(), 0},
        {QStringLiteral("Opcje"), 80, Qt::AlignCenter, {}, true, QStringLiteral("Edytuj | Usuń")},
        {QString(), 80},
        {QString(), 80},
        {QString(), 80},
        {QString(), 100},
        {QString(), 100}};
    s.nameColumn = C::Name;
    s.idColumn = C::Id;
    // The three captions pair by position with the three widths below, one per search field: name,
    // NIP, address.
    s.fieldCaptions = {QStringLiteral("Szukaj po nazwie klienta"),
                       QStringLiteral("Szukaj NIP klienta"), QStringLiteral("Szukaj po adresie")};
    s.fieldWidths = {ClientFieldWidth(ClientField::Name), ClientFieldWidth(ClientField::Nip),
                     ClientFieldWidth(ClientField::Address)};
    s.nipField = ClientSearchField::Nip;
    s.options = {QStringLiteral("Fklienci"), true};
    s.prefixSearchesAgain = true;
    s.widthsSection = QStringLiteral("grid_klienci");
    s.refreshTable = QStringLiteral("klienci");
    // The count is shown between these two HTML fragments, so the tags opened in the prefix are
    // closed by the suffix.
    s.countPrefix = QStringLiteral("<P align=\"left\">ilość pozycji w bazie: <B>");
    s.countSuffix = QStringLiteral("</b></P>");
    return s;
}

CatalogueRegisterCommands registerCommands() {
    CatalogueRegisterCommands c;
    c.add = QStringLiteral("Dodaj klienta");
    c.edit = QStringLiteral("Edytuj klienta");
    c.remove = QStringLiteral("Usuń klienta");
    c.import = QStringLiteral("Importuj klientów");
    c.exportName = QStringLiteral("kartoteka klientów");
    c.rtfNameWidth = 200;
    // This stores the address of the function-local static, so whatever the import later assigns
    // to it is seen through this pointer. Until then the std::function is empty.
    c.importHook = &TFklienci::importHook();
    return c;
}

} // namespace

// The id is set before exec, and -1 asks for a new client. The result is true only when the dialog
// is Accepted, which TFklientDodaj::save gives after a successful save.
bool EditClientEntry(TFklientDodaj* editor, qint64 id) {
    editor->setClientId(id);
    return editor->exec() == QDialog::Accepted;
}

// The static is created on the first call and lives for the rest of the program, so every caller
// shares one hook.
std::function<bool(QWidget*)>& TFklienci::importHook() {
    static std::function<bool(QWidget*)> hook;
    return hook;
}

TFklienci::TFklienci(QWidget* parent)
    : CatalogueRegisterWindow(registerSetup(), registerCommands(), parent) {}

// One editor is created on first use, with this window as parent, and reused. Its own showEvent
// reloads it on each opening.
TFklientDodaj* TFklienci::editor() {
    if (!editor_)
        editor_ = new TFklientDodaj(this);
    return editor_;
}

// Every column from C::Regon up to C::Count is hidden on each show, then Options is made visible
// again, so it stays shown even if it falls in that range.
void TFklienci::showEvent(QShowEvent* event) {
    for (int c = C::Regon; c < C::Count; ++c)
        grid()->setColumnHidden(c, true);
    grid()->setColumnHidden(C::Options, false);
    prepareForShow();
    reload();
    CatalogueListWindow::showEvent(event);
}

QVector<QVector<QVariant>> TFklienci::loadRows() {
    return LoadClientRegisterRows(db());
}

void TFklienci::enterInField() {
    editCurrent();
}

// The grid is reloaded only after OK, so a cancelled add leaves it untouched.
void TFklienci::addClient() {
    if (EditClientEntry(editor(), -1))
        reload();
}

void TFklienci::editCurrent() {
    // The lambda opens the shared editor for the ID it is given and reports whether the user
    // confirmed.
    editCurrentRow([this](qint64 id) { return EditClientEntry(editor(), id); });
}

void TFklienci::deleteCurrent() {
    // The question names the client from the current row's Name cell. DeleteClient's result
    // decides whether the failure text is used.
    deleteCurrentRow(
        ClientDeleteQuestion(currentCell(C::Name)),
        [](qint64 id) { return DeleteClient(db(), id); },
        QStringLiteral("Nie udało się usunąć klienta."));
}

GridExport TFklienci::exportedGrid(int nameWidth) {
    return ClientRegisterExport(search(), nameWidth);
}

} // namespace kw
