#include "catalogues/tftowary.h"

#include "catalogues/export_rtf.h"
#include "catalogues/export_xlsx.h"
#include "catalogues/goods_register.h"
#include "catalogues/tftowardodaj.h"
#include "core/messages.h"
#include "core/prompter.h"

#include <QDir>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>

namespace kw {

namespace {
namespace C = GoodsRegisterColumn;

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
    s.options = {QStringLiteral("Ftowary"), false};
    s.alphabetClearsSearch = true;
    s.widthsSection = QStringLiteral("grid_towary");
    s.refreshTable = QStringLiteral("towary");
    s.countPrefix = QStringLiteral("<P align=\"left\">ilość pozycji w bazie: <B>");
    s.countSuffix = QStringLiteral("</b></P>");
    return s;
}
} // namespace

QString ProposedExportPath(const QString& fileName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(fileName);
}

bool EditGoodsEntry(TFtowarDodaj* editor, qint64 id) {
    editor->setMode(QStringLiteral("KARTOTEKA"));
    editor->setGoodsId(id);
    return editor->exec() == QDialog::Accepted;
}

std::function<bool(QWidget*)>& TFtowary::importHook() {
    static std::function<bool(QWidget*)> hook;
    return hook;
}

TFtowary::TFtowary(QWidget* parent)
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
    addSideButton(QStringLiteral("Dodaj towar"), [this] { addGoods(); });
    addSideButton(QStringLiteral("Edytuj towar"), [this] { editCurrent(); });
    addSideButton(QStringLiteral("Usuń towar"), [this] { deleteCurrent(); });
    addSideButton(QStringLiteral("Exportuj do Excela"), [this] { exportXlsx(); });
    addSideButton(QStringLiteral("Exportuj do Worda"), [this] { exportRtf(); });
    addSideButton(QStringLiteral("Importuj towary"), [this] {
        if (importHook() && importHook()(this))
            reload();
    });
}

TFtowarDodaj* TFtowary::editor() {
    if (!editor_)
        editor_ = new TFtowarDodaj(this);
    return editor_;
}

void TFtowary::showEvent(QShowEvent* event) {
    prepareForShow();
    search().clearFilter();
    reload();
    search().sortBy(C::Name, Qt::AscendingOrder);
    model()->refresh();
    CatalogueListWindow::showEvent(event);
}

QVector<QVector<QVariant>> TFtowary::loadRows() {
    return LoadGoodsRegisterRows();
}

void TFtowary::linkClicked(bool secondLink) {
    if (secondLink)
        deleteCurrent();
    else
        editCurrent();
}

void TFtowary::addGoods() {
    if (EditGoodsEntry(editor(), -1))
        reload();
}

void TFtowary::editCurrent() {
    const qint64 id = currentId();
    if (id < 0)
        return;
    const int row = search().cursor();
    if (EditGoodsEntry(editor(), id)) {
        reload();
        moveCursor(row);
    }
}

void TFtowary::deleteCurrent() {
    const qint64 id = currentId();
    if (id < 0 || !ConfirmWarning(GoodsDeleteQuestion(currentCell(C::Name))))
        return;
    DeleteGoods(id);
    reload();
}

bool TFtowary::exportTo(const QString& caption, const QString& fileName, const QString& filter,
                        bool rtf) {
    const QString path = prompter().saveFileName(caption, ProposedExportPath(fileName), filter);
    if (path.isEmpty())
        return false;
    const GridExport grid = GoodsRegisterExport(search(), rtf ? 350 : currentNameWidth());
    const QString error = rtf ? ExportGridToRtf(grid, path) : ExportGridToXlsx(grid, path);
    if (!error.isEmpty()) {
        prompter().message(QStringLiteral("UWAGA"), error, MessageIcon::Error);
        return false;
    }
    return true;
}

bool TFtowary::exportXlsx() {
    return exportTo(QStringLiteral("Exportuj do Excela"), QStringLiteral("kartoteka towarów.xlsx"),
                    QStringLiteral("Skoroszyt programu Excel (*.xlsx)"), false);
}

bool TFtowary::exportRtf() {
    return exportTo(QStringLiteral("Exportuj do Worda"), QStringLiteral("kartoteka towarów.rtf"),
                    QStringLiteral("Dokument programu Word (*.rtf)"), true);
}

} // namespace kw
