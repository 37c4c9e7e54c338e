#include "catalogues/tfklienci.h"

#include "catalogues/clients_register.h"
#include "catalogues/export_rtf.h"
#include "catalogues/export_xlsx.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tftowary.h"
#include "core/messages.h"
#include "core/prompter.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>

namespace kw {

namespace {
namespace C = ClientRegisterColumn;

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
    s.fieldCaptions = {QStringLiteral("Szukaj po nazwie klienta"),
                       QStringLiteral("Szukaj NIP klienta"), QStringLiteral("Szukaj po adresie")};
    s.nipField = ClientSearchField::Nip;
    s.options = {QStringLiteral("Fklienci"), true};
    s.prefixSearchesAgain = true;
    s.widthsSection = QStringLiteral("grid_klienci");
    s.refreshTable = QStringLiteral("klienci");
    s.countPrefix = QStringLiteral("<P align=\"left\">ilość pozycji w bazie: <B>");
    s.countSuffix = QStringLiteral("</b></P>");
    return s;
}

} // namespace

std::function<bool(QWidget*)>& TFklienci::importHook() {
    static std::function<bool(QWidget*)> hook;
    return hook;
}

TFklienci::TFklienci(QWidget* parent)
    : CatalogueListWindow(registerSetup(), parent) {
    model()->boldSortedHeader = true;
    setWindowState(Qt::WindowMaximized);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = grid()->indexAt(pos);
        if (index.isValid())
            moveCursor(index.row());
        QMenu menu(this);
        menu.addAction(QStringLiteral("Edytuj"), this, [this] { editCurrent(); });
        menu.addAction(QStringLiteral("Usuń"), this, [this] { deleteCurrent(); });
        menu.exec(grid()->viewport()->mapToGlobal(pos));
    });
    addSideButton(QStringLiteral("Dodaj klienta"), [this] { addClient(); });
    addSideButton(QStringLiteral("Edytuj klienta"), [this] { editCurrent(); });
    addSideButton(QStringLiteral("Usuń klienta"), [this] { deleteCurrent(); });
    addSideButton(QStringLiteral("Exportuj do Excela"), [this] { exportXlsx(); });
    addSideButton(QStringLiteral("Exportuj do Worda"), [this] { exportRtf(); });
    addSideButton(QStringLiteral("Importuj klientów"), [this] {
        if (importHook() && importHook()(this))
            reload();
    });
}

TFklientDodaj* TFklienci::editor() {
    if (!editor_)
        editor_ = new TFklientDodaj(this);
    return editor_;
}

void TFklienci::showEvent(QShowEvent* event) {
    for (int c = C::Regon; c < C::Count; ++c)
        grid()->setColumnHidden(c, true);
    grid()->setColumnHidden(C::Options, false);
    prepareForShow();
    reload();
    CatalogueListWindow::showEvent(event);
}

QVector<QVector<QVariant>> TFklienci::loadRows() {
    return LoadClientRegisterRows();
}

bool TFklienci::enterInField() {
    editCurrent();
    return true;
}

void TFklienci::linkClicked(bool secondLink) {
    if (secondLink)
        deleteCurrent();
    else
        editCurrent();
}

void TFklienci::addClient() {
    editor()->setClientId(-1);
    if (editor()->exec() == QDialog::Accepted)
        reload();
}

void TFklienci::editCurrent() {
    const qint64 id = currentId();
    if (id < 0)
        return;
    const int row = search().cursor();
    editor()->setClientId(id);
    if (editor()->exec() == QDialog::Accepted) {
        reload();
        moveCursor(row);
    }
}

void TFklienci::deleteCurrent() {
    const qint64 id = currentId();
    if (id < 0 || !ConfirmWarning(ClientDeleteQuestion(currentCell(C::Name))))
        return;
    DeleteClient(id);
    reload();
}

bool TFklienci::exportTo(const QString& caption, const QString& fileName, const QString& filter,
                         bool rtf) {
    const QString path = prompter().saveFileName(caption, ProposedExportPath(fileName), filter);
    if (path.isEmpty())
        return false;
    const GridExport grid = ClientRegisterExport(search(), rtf ? 200 : currentNameWidth());
    const QString error = rtf ? ExportGridToRtf(grid, path) : ExportGridToXlsx(grid, path);
    if (!error.isEmpty()) {
        prompter().message(QStringLiteral("UWAGA"), error, MessageIcon::Error);
        return false;
    }
    return true;
}

bool TFklienci::exportXlsx() {
    return exportTo(QStringLiteral("Exportuj do Excela"), QStringLiteral("kartoteka klientów.xlsx"),
                    QStringLiteral("Skoroszyt programu Excel (*.xlsx)"), false);
}

bool TFklienci::exportRtf() {
    return exportTo(QStringLiteral("Exportuj do Worda"), QStringLiteral("kartoteka klientów.rtf"),
                    QStringLiteral("Dokument programu Word (*.rtf)"), true);
}

} // namespace kw
