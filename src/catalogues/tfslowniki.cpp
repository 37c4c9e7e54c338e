/*
 * Shows the dictionaries window. A links panel on the left switches the view, and a grid on the
 * right lists the current kind's rows. Each view's heading, columns, widths and default-mark
 * column come from DictionaryViewFor. showView rebuilds the columns, and reload refills the rows
 * from the database and keeps one row current by its ID. Add and edit open the shared entry
 * editor, or the bank-account editor for that kind, and reload with the saved ID when it is
 * accepted. Delete asks first and then reloads. Every showing starts on the registers view.
 */
#include "catalogues/tfslowniki.h"

#include "catalogues/dictionaries.h"
#include "catalogues/tfkonban_add.h"
#include "catalogues/tfslownikadd.h"
#include "core/messages.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/grid_columns.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {
namespace {

const QString kCaption = QStringLiteral("UWAGA");

// Maps a column's field name to the row's value. A column with an empty field shows its fixed
// text, and an unknown field name gives an empty cell.
QString cellText(const DictionaryRow& row, const DictionaryColumn& column) {
    if (column.field.isEmpty())
        return column.fixedText;
    if (column.field == QStringLiteral("nazwa"))
        return row.name;
    if (column.field == QStringLiteral("dni"))
        return QString::number(row.days);
    if (column.field == QStringLiteral("nrkonta"))
        return row.accountNumber;
    if (column.field == QStringLiteral("typ"))
        return row.kind;
    return QString();
}

// Cells can be selected but not edited. Every cell carries the row's ID under Qt::UserRole, so
// currentRowId and cellClicked can read it from column 0 whatever that column shows.
QTableWidgetItem* makeCell(const DictionaryRow& row, const DictionaryColumn& column) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (column.checkBox) {
        item->setCheckState(row.isDefault ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(Qt::AlignCenter);
    } else {
        item->setText(cellText(row, column));
    }
    item->setData(Qt::UserRole, row.id);
    return item;
}

// The link's href is the view's kind, so linkActivated hands that kind straight to showView.
QLabel* makeLink(const DictionaryView& view, QWidget* parent) {
    auto* link =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(view.kind, view.linkText), parent);
    link->setObjectName(QStringLiteral("link") + view.kind);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return link;
}

} // namespace

TFslowniki::TFslowniki(QWidget* parent)
    : QDialog(parent)
    , kind_(dict::kRegisters)
    , heading_(new QLabel(this))
    , grid_(new QTableWidget(this))
    , linksPanel_(new QGroupBox(QStringLiteral(" Opcje podstawowe"), this))
    , entryEditor_(new TFslownikAdd(this))
    , accountEditor_(new TFKonBan_Add(this)) {
    setObjectName(QStringLiteral("TFslowniki"));
    setWindowTitle(QStringLiteral("Słowniki"));
    setModal(true);
    resize(760, 460);

    auto* title =
        new QLabel(QStringLiteral("<b>Słowniki</b><br>Tutaj możesz definiować słowniki"), this);
    auto* close = new QPushButton(QStringLiteral("Zakończ"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(close);

    auto* links = new QVBoxLayout(linksPanel_);
    for (const DictionaryView& view : DictionaryViews()) {
        QLabel* link = makeLink(view, linksPanel_);
        connect(link, &QLabel::linkActivated, this, &TFslowniki::showView);
        links->addWidget(link);
    }
    links->addStretch();
    // The filter lets a double-click on the links panel act like a double-click on the grid and
    // edit the current entry.
    linksPanel_->installEventFilter(this);

    grid_->setObjectName(QStringLiteral("SGslowniki"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    fitter_ = new GridColumnFitter(grid_);

    auto* add = new QPushButton(QStringLiteral("dodaj"), this);
    auto* remove = new QPushButton(QStringLiteral("usuń"), this);
    auto* edit = new QPushButton(QStringLiteral("edytuj"), this);
    add->setObjectName(QStringLiteral("btDodaj"));
    remove->setObjectName(QStringLiteral("btUsun"));
    edit->setObjectName(QStringLiteral("btEdytuj"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(edit);

    auto* right = new QVBoxLayout;
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    right->addWidget(heading_);
    right->addWidget(grid_, 1);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addWidget(linksPanel_);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(add, &QPushButton::clicked, this, &TFslowniki::addEntry);
    connect(edit, &QPushButton::clicked, this, &TFslowniki::editEntry);
    connect(remove, &QPushButton::clicked, this, &TFslowniki::deleteEntry);
    connect(grid_, &QTableWidget::cellClicked, this, &TFslowniki::cellClicked);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { editEntry(); });
}

void TFslowniki::showEvent(QShowEvent* event) {
    showView(dict::kRegisters);
    QDialog::showEvent(event);
}

bool TFslowniki::eventFilter(QObject* watched, QEvent* event) {
    if (watched == linksPanel_ && event->type() == QEvent::MouseButtonDblClick)
        editEntry();
    // The base result is returned, so the double-click is observed here but not consumed.
    return QDialog::eventFilter(watched, event);
}

void TFslowniki::showView(const QString& kind) {
    const DictionaryView& view = DictionaryViewFor(kind);
    kind_ = view.kind;
    heading_->setText(view.heading);
    grid_->clear();
    grid_->setColumnCount(view.columns.size());
    QStringList headers;
    for (const DictionaryColumn& column : view.columns)
        headers << column.header;
    grid_->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < view.columns.size(); ++c) {
        grid_->setColumnWidth(c, view.columns.at(c).width);
        // A width of 0 in the view's column list hides that column instead of showing it
        // zero-wide.
        grid_->setColumnHidden(c, view.columns.at(c).width == 0);
    }
    // Called after the new view's widths are set and before reload runs fitColumns for the new
    // columns.
    fitter_->forgetUserSizes();
    // -1 matches no row's ID, so the first row becomes current.
    reload(-1);
}

void TFslowniki::reload(qint64 currentId) {
    const DictionaryView& view = DictionaryViewFor(kind_);
    QVector<DictionaryRow> rows;
    try {
        rows = DictionaryRows(db(), kind_);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    grid_->setRowCount(rows.size());
    // For example, with row IDs 5, 8 and 12 and currentId 8, current ends as 1; with currentId -1
    // it stays 0; with no rows it is -1 and no cell is made current.
    int current = rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < view.columns.size(); ++c)
            grid_->setItem(r, c, makeCell(rows.at(r), view.columns.at(c)));
        if (rows.at(r).id == currentId)
            current = r;
    }
    if (current >= 0)
        grid_->setCurrentCell(current, 1);
    fitter_->fitColumns();
}

qint64 TFslowniki::currentRowId() const {
    // With no current row the item is null and 0 is returned. editEntry passes that 0 on to the
    // editor, while deleteEntry treats it as nothing to delete.
    const QTableWidgetItem* item = grid_->item(grid_->currentRow(), 0);
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void TFslowniki::openEditor(qint64 id) {
    // Bank accounts have their own editor with a number field; every other kind goes to the shared
    // entry editor.
    if (kind_ == dict::kBankAccounts) {
        accountEditor_->setAccountId(id);
        if (accountEditor_->exec() == QDialog::Accepted)
            reload(accountEditor_->accountId());
        return;
    }
    // The kind and ID must be set before exec, because the editor reads them in its showEvent.
    entryEditor_->setKind(kind_);
    entryEditor_->setEntryId(id);
    if (entryEditor_->exec() == QDialog::Accepted)
        reload(entryEditor_->entryId());
}

void TFslowniki::addEntry() {
    openEditor(-1);
}

void TFslowniki::editEntry() {
    openEditor(currentRowId());
}

void TFslowniki::deleteEntry() {
    const qint64 id = currentRowId();
    // The confirmation is asked only when there is a row ID; declining it leaves everything
    // untouched.
    if (id <= 0 || !ConfirmWarning(QStringLiteral("Usunąć wybraną pozycję ?")))
        return;
    try {
        DeleteDictionaryEntry(db(), id);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
    }
    // The grid is reloaded even after a failed delete, and the first row becomes current.
    reload(-1);
}

void TFslowniki::cellClicked(int row, int column) {
    // Clicks outside the view's default-mark column do nothing. A row without a column-0 item is
    // also ignored.
    if (column != DictionaryViewFor(kind_).defaultMarkColumn)
        return;
    const QTableWidgetItem* item = grid_->item(row, 0);
    if (!item)
        return;
    const qint64 id = item->data(Qt::UserRole).toLongLong();
    try {
        ToggleDefaultMark(db(), kind_, id);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
    }
    // Reloading with the clicked ID keeps that row current, whether the toggle succeeded or
    // failed.
    reload(id);
}

} // namespace kw
