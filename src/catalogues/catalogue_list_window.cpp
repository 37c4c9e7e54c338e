/*
 * Shows a searchable catalogue in a dialog. Rows live in an IncrementalSearch, which filters,
 * sorts and keeps the cursor, while CatalogueGridModel shows the search's visible positions
 * through its own copy of them. Each key released in a search field, each header or alphabet click
 * and each checkbox change goes to the search first; afterSearch then copies the search's texts
 * back into the fields, refreshes the model and moves the view to the search's cursor. A
 * RefreshPoller reloads the rows through loadRows when its table changes, and is stopped while a
 * load runs and when the dialog closes. CatalogueRegisterWindow adds side buttons, a context menu
 * and grid links for add, edit, delete, import and export to Excel or Word.
 */
#include "catalogues/catalogue_list_window.h"

#include "catalogues/export_rtf.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/form_fields.h"
#include "ui/grid_columns.h"
#include "ui/grid_text_delegate.h"

#include "ui/busy_cursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kw {

namespace {
// Background of every cell in the column the search is sorted by; it takes precedence over the
// ticked-row colour.
const QColor kSortedTint(255, 255, 128);
// Text colour of the link columns.
const QColor kLinkColour(0, 128, 0);
// Interval handed to the RefreshPoller: the watched table is checked every ten seconds.
constexpr int kPollMs = 10000;
// More runs of rows than this change the grid by one layout change: each run told to
// the view costs a pass over its rows.
constexpr int kMostRowRuns = 16;

} // namespace

// ---- model ----

CatalogueGridModel::CatalogueGridModel(IncrementalSearch* search, QVector<CatalogueColumn> columns,
                                       QObject* parent)
    : QAbstractTableModel(parent)
    , search_(search)
    , columns_(std::move(columns)) {}

// Counts the positions in shown_, not the search's current list, so the view sees a change only
// once refresh has told it.
int CatalogueGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

// A model row is first turned into a search position through shown_; the row must lie within
// shown_.
const QVariant& CatalogueGridModel::cell(int row, int column) const {
    return search_->cellAtPosition(shown_[row], column);
}

int CatalogueGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// Without an isTicked hook no row counts as ticked, so neither the tick, the ticked colour nor the
// bold font appears.
QVariant CatalogueGridModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int column = index.column();
    const CatalogueColumn& spec = columns_[column];
    const bool ticked = isTicked && isTicked(row);
    switch (role) {
    case Qt::DisplayRole:
        // The check column shows only its tick box, never text.
        if (column == checkColumn)
            return {};
        // Link columns show the column's fixed link text whatever the row holds.
        if (spec.link)
            return spec.linkText;
        // A column's format hook, when set, turns the raw value into text; otherwise the value's
        // own string form is shown.
        return spec.format ? spec.format(cell(row, column)) : cell(row, column).toString();
    case Qt::CheckStateRole:
        if (column == checkColumn)
            return ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Links and the check column are centred; every other column uses its own alignment.
        return int(spec.link || column == checkColumn ? Qt::AlignCenter : spec.alignment);
    case Qt::BackgroundRole:
        // Checked before the tick, so a ticked row keeps the sort tint in the sort column and
        // shows the ticked colour only elsewhere.
        if (column == search_->sortColumn())
            return kSortedTint;
        if (ticked)
            return QColor(185, 211, 175);
        return {};
    case Qt::ForegroundRole:
        if (spec.link)
            return kLinkColour;
        return {};
    case Qt::FontRole:
        if (ticked) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant CatalogueGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return columns_[section].header;
    // Only windows that set boldSortedHeader (the register sets it) mark the sorted column's
    // header in bold.
    if (role == Qt::FontRole && boldSortedHeader && section == search_->sortColumn()) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

// No cell is editable; only the check column can be ticked.
Qt::ItemFlags CatalogueGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Refused unless it is a tick change in the check column and a setTicked hook exists; the view
// then keeps its old state.
bool CatalogueGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != checkColumn || !setTicked)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    // The whole row is repainted, as the tick changes the background and font of every cell in it.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void CatalogueGridModel::refresh() {
    const QVector<int>& after = search_->visiblePositions();
    // The search's order generation changes when rows are loaded or sorted; then row numbers
    // cannot be matched, so the model is reset.
    if (shownGeneration_ != search_->orderGeneration()) {
        // Rows loaded or sorted: positions mean other rows now.
        beginResetModel();
        shown_ = after;
        shownGeneration_ = search_->orderGeneration();
        endResetModel();
        return;
    }
    // Nothing moved: no signal, so the view keeps its selection and scroll untouched.
    if (shown_ == after)
        return;
    // A difference of at most kMostRowRuns runs is told to the view run by run; a larger one goes
    // through a single layout change.
    if (const auto changes = DiffVisibleRows(shown_, after, kMostRowRuns))
        moveRows(*changes, after);
    else
        relayout(after);
}

void CatalogueGridModel::moveRows(const VisibleRowChanges& changes, const QVector<int>& after) {
    // Removed from the bottom up, so the rows above each run keep their numbers; then
    // inserted from the top down, so each run lands where it stands in `after`.
    for (auto run = changes.removed.crbegin(); run != changes.removed.crend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        // Runs are inclusive pairs: a run (3, 5) removes three rows starting at row 3.
        shown_.remove(run->first, run->second - run->first + 1);
        endRemoveRows();
    }
    for (const auto& [first, last] : changes.inserted) {
        beginInsertRows({}, first, last);
        // Placeholder positions are inserted and then overwritten with the real ones from `after`,
        // so by endInsertRows every new row already reads its proper cells.
        shown_.insert(first, last - first + 1, 0);
        std::copy(after.cbegin() + first, after.cbegin() + last + 1, shown_.begin() + first);
        endInsertRows();
    }
    shown_ = after; // the same values; shares the search's copy
}

void CatalogueGridModel::relayout(const QVector<int>& after) {
    // Rows only (the columns stay): the horizontal header keeps its hidden and sized
    // columns, persistent indexes (the current row, the selection) follow their rows.
    const auto hint = QAbstractItemModel::VerticalSortHint;
    // The vertical sort hint tells the views that only rows move.
    emit layoutAboutToBeChanged({}, hint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int position = shown_[index.row()];
        // lower_bound relies on `after` holding positions in ascending order. E.g. shown_ [2, 5,
        // 9] becoming [2, 9]: the index on row 2 (position 9) moves to row 1, the one on row 1
        // (position 5) is not found and becomes invalid, leaving the selection.
        const auto at = std::lower_bound(after.cbegin(), after.cend(), position);
        to.append(at != after.cend() && *at == position
                      ? createIndex(int(at - after.cbegin()), index.column())
                      : QModelIndex());
    }
    changePersistentIndexList(from, to);
    shown_ = after;
    emit layoutChanged({}, hint);
}

// ---- window ----

CatalogueListWindow::CatalogueListWindow(CatalogueListSetup setup, QWidget* parent)
    : QDialog(parent)
    , setup_(std::move(setup))
    , search_(setup_.behaviour) {
    setWindowTitle(setup_.title);
    model_ = new CatalogueGridModel(&search_, setup_.columns, this);

    // Bold title with the subheading on the line below.
    auto* heading =
        new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(setup_.heading, setup_.subheading));
    auto* closeButton = new QPushButton(QStringLiteral("Zakończ"));
    // Not an auto-default button, so Enter pressed elsewhere does not close the window through it.
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(closeButton);

    auto* searchRow = new QHBoxLayout;
    // One search field per caption; a caption without a width gets the width list's default value,
    // 0.
    for (int f = 0; f < setup_.fieldCaptions.size(); ++f) {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(setup_.fieldCaptions[f]);
        ShowTextWhole(edit, edit->placeholderText());
        edit->setToolTip(setup_.fieldCaptions[f]);
        LimitTextLength(edit, setup_.fieldWidths.value(f));
        // The field at setup_.nipField accepts only digits, hyphens and spaces.
        if (f == setup_.nipField)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9\\- ]*")), edit));
        // The window filters the field's events: focus-in, Enter and key releases are handled in
        // eventFilter, which finds the field by its index in fields_.
        edit->installEventFilter(this);
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(setup_.fieldCaptions[f]));
        box->addWidget(edit);
        searchRow->addLayout(box);
        fields_.append(edit);
        // lastTexts_ runs parallel to fields_ and holds the text last searched for, so keys that
        // changed nothing can be skipped.
        lastTexts_.append(QString());
    }
    prefixBox_ = new QCheckBox(QStringLiteral("znajdywanie nazwy po pierwszych znakach"));
    filterBox_ = new QCheckBox(QStringLiteral("zawężanie znalezionych wyników"));
    auto* options = new QVBoxLayout;
    options->addWidget(prefixBox_);
    options->addWidget(filterBox_);
    searchRow->addLayout(options);
    // The choice is saved first, then the search mode is set. Setups with prefixSearchesAgain
    // search every field again, from index 0 to the last.
    connect(prefixBox_, &QCheckBox::clicked, this, [this](bool on) {
        SavePrefixMode(setup_.options, on);
        search_.setPrefixMode(on);
        if (setup_.prefixSearchesAgain)
            search_.searchAgain({0, int(fields_.size()) - 1});
        afterSearch();
    });
    // Unlike the prefix box, a change of filter mode does not search again; it only refreshes the
    // grid.
    connect(filterBox_, &QCheckBox::clicked, this, [this](bool on) {
        SaveFilterMode(setup_.options, on);
        search_.setFilterMode(on);
        afterSearch();
    });

    view_ = new QTableView;
    view_->setModel(model_);
    // The grid is repainted on every key of a search: its texts are laid out once.
    view_->setItemDelegate(new GridTextDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    // All rows have the same fixed height of 22 pixels.
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->installEventFilter(this);
    QVector<int> widths;
    for (const auto& c : setup_.columns)
        widths.append(c.width);
    // Stored widths replace the setup's widths when a section is named; a width of 0 hides its
    // column, here and in storeWidths.
    if (!setup_.widthsSection.isEmpty())
        widths = ReadGridWidths(setup_.widthsSection, widths);
    for (int c = 0; c < widths.size(); ++c) {
        // A link column never gets narrower than its link text needs, even when a smaller width
        // was stored.
        view_->setColumnWidth(c, std::max(widths[c], linkColumnWidth(c)));
        view_->setColumnHidden(c, widths[c] == 0);
    }
    // Columns grow to show their headers and data whole; the name takes what is left.
    auto* fitter = new GridColumnFitter(view_);
    fitter->leaveColumn(setup_.nameColumn);
    fitter->setWrapHeaders(true);
    fitter->setFitOnRowChanges(false);
    connect(fitter, &GridColumnFitter::columnsFitted, this, &CatalogueListWindow::fitNameColumn);
    // Clicking the column already sorted ascending sorts it descending; any other click, including
    // one on a descending column, sorts ascending. Three clicks on one column thus give ascending,
    // descending, ascending.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool again =
            search_.sortColumn() == column && search_.sortOrder() == Qt::AscendingOrder;
        search_.sortBy(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
        afterSearch();
    });
    // The cursor follows the click first, so the link acts on the clicked row. The mouse's
    // position in the viewport picks the link: right of the cell's centre is the second link,
    // otherwise the first.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        search_.setCursor(index.row());
        const CatalogueColumn& column = setup_.columns[index.column()];
        if (!column.link)
            return;
        const QRect cell = view_->visualRect(index);
        linkClicked(view_->viewport()->mapFromGlobal(QCursor::pos()).x() > cell.center().x());
    });
    // The search's cursor is set before activation, as the view's current row is not passed to the
    // search on its own.
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        search_.setCursor(index.row());
        activateRow();
    });

    alphabet_ = new QListWidget;
    alphabet_->setFixedWidth(36);
    // With alphabetClearsSearch the fields, texts and filter are cleared first, so the jump covers
    // every row. When no row starts with the letter (-1) the cursor stays where the search has it;
    // the refresh is needed because clearing may have changed the visible rows.
    connect(alphabet_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (setup_.alphabetClearsSearch) {
            for (auto* f : fields_)
                f->clear();
            search_.clearTexts();
            search_.clearFilter();
        }
        const int row = search_.firstRowWithInitial(setup_.nameColumn, item->text());
        model_->refresh();
        moveCursor(row >= 0 ? row : search_.cursor());
    });

    countLabel_ = new QLabel;
    countLabel_->setTextFormat(Qt::RichText);
    side_ = new QVBoxLayout;
    auto* sideBox = new QWidget;
    sideBox->setLayout(side_);
    // At least 190 pixels, and as wide as its longest button caption needs.
    sideBox->setMinimumWidth(190);
    sideBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(sideBox);
    gridRow->addWidget(view_, 1);
    gridRow->addWidget(alphabet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(searchRow);
    layout->addLayout(gridRow, 1);
    layout->addWidget(countLabel_);

    // Polls setup_.refreshTable; on a change the rows are loaded again and the cursor goes back to
    // the same row number, which need not be the same record.
    poller_ = new RefreshPoller(db(), setup_.refreshTable, kPollMs, this);
    connect(poller_, &RefreshPoller::reloadNeeded, this, [this] {
        const int row = search_.cursor();
        reload();
        moveCursor(row);
    });
    resize(900, 600);
}

// Zero for columns without a link, so the max in the constructor keeps their own width.
int CatalogueListWindow::linkColumnWidth(int column) const {
    const CatalogueColumn& spec = setup_.columns[column];
    if (!spec.link)
        return 0;
    // The links show whole: their text and the cell's margins.
    constexpr int kCellMargins = 16;
    return view_->fontMetrics().horizontalAdvance(spec.linkText) + kCellMargins;
}

// Buttons stack in the side column in the order they are added; the button is returned so callers
// can change it further.
QPushButton* CatalogueListWindow::addSideButton(const QString& caption,
                                                const std::function<void()>& action) {
    auto* button = new QPushButton(caption);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    side_->addWidget(button);
    return button;
}

// Reads the stored search options into the search, shows them in the checkboxes and clears every
// search text, both in the search and in the fields and their last texts. It loads no rows.
void CatalogueListWindow::prepareForShow() {
    ReadSearchOptions(search_, setup_.options);
    prefixBox_->setChecked(search_.prefixMode());
    filterBox_->setChecked(search_.filterMode());
    search_.clearTexts();
    for (int f = 0; f < fields_.size(); ++f) {
        fields_[f]->clear();
        lastTexts_[f].clear();
    }
}

void CatalogueListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The name column is fitted again once the window is shown, when the viewport's width is real;
    // the first field takes the focus.
    fitNameColumn();
    if (!fields_.isEmpty())
        fields_[0]->setFocus();
}

void CatalogueListWindow::reload() {
    // The poller is stopped while loading; with the database closed it is told the connection is
    // down and the list keeps its rows.
    poller_->stop();
    if (!db().isOpen()) {
        poller_->connectionDown();
        return;
    }
    try {
        // The busy cursor lasts only for the load and the refresh.
        BusyCursor busy;
        search_.setRows(loadRows());
        model_->refresh();
    } catch (const DbError& error) {
        // The list keeps what it showed; a lost server is polled for and the list loaded
        // again once it is back.
        if (poller_->loadFailed(error))
            ShowDbFailure(error, DbTask::Read);
        return;
    }
    // Shows the count of loaded rows, not of those the search leaves visible.
    countLabel_->setText(setup_.countPrefix + QString::number(search_.loadedCount()) +
                         setup_.countSuffix);
    fillAlphabet();
    // Each load puts the cursor on the first row; callers that want another row move it
    // afterwards.
    moveCursor(0);
    // The poller starts again only when there is a table to watch.
    if (!setup_.refreshTable.isEmpty())
        poller_->loaded();
}

void CatalogueListWindow::fillAlphabet() {
    alphabet_->clear();
    alphabet_->addItems(search_.initials(setup_.nameColumn));
}

// Gives -1 when there is no cursor row, the row lies outside the visible rows, or the id cell is
// null or empty.
qint64 CatalogueListWindow::currentId() const {
    const int row = search_.cursor();
    if (row < 0 || row >= search_.visibleCount())
        return -1;
    const QVariant id = search_.cell(row, setup_.idColumn);
    return id.isNull() || id.toString().isEmpty() ? -1 : id.toLongLong();
}

// An empty string when no row is current.
QString CatalogueListWindow::currentCell(int column) const {
    const int row = search_.cursor();
    return row < 0 || row >= search_.visibleCount() ? QString() : search_.cellText(row, column);
}

void CatalogueListWindow::moveCursor(int visibleRow) {
    search_.setCursor(visibleRow);
    // The search's cursor is read back, as it may differ from the row asked for; -1 means no row,
    // and the selection is cleared.
    const int row = search_.cursor();
    if (row < 0) {
        view_->clearSelection();
        return;
    }
    // The current index goes into the name column.
    const QModelIndex index = model_->index(row, setup_.nameColumn);
    view_->setCurrentIndex(index);
    // The rows may have just changed: the scroll range is brought up to date first, or
    // the scroll would stop at the end of the old range.
    view_->doItemsLayout();
    view_->scrollTo(index);
}

void CatalogueListWindow::afterSearch() {
    for (int f = 0; f < fields_.size(); ++f) {
        // The search may have changed a field's text; the field is updated with its signals
        // blocked so the update is not taken for typing.
        if (fields_[f]->text() != search_.text(f)) {
            const QSignalBlocker block(fields_[f]);
            fields_[f]->setText(search_.text(f));
        }
        // The last text becomes what the search holds, so the next key release compares against
        // it.
        lastTexts_[f] = search_.text(f);
    }
    // Refresh, then cursor: the cursor row must exist in the model before the view selects it.
    model_->refresh();
    moveCursor(search_.cursor());
}

void CatalogueListWindow::typeInField(int field, const QString& text) {
    fields_[field]->setText(text);
    // Key_A stands for any ordinary key: the search runs only if the new text differs from the
    // last one searched.
    fieldKeyReleased(field, Qt::Key_A);
}

void CatalogueListWindow::fieldKeyReleased(int field, int key) {
    const QString text = fields_[field]->text();
    SearchKey searchKey = SearchKey::Other;
    // Down and Enter always reach the search, even with an unchanged text; Down then hands the
    // focus to the grid.
    if (key == Qt::Key_Down)
        searchKey = SearchKey::Down;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        searchKey = SearchKey::Enter;
    else if (text == lastTexts_[field])
        return; // a key that changed nothing (Shift, arrows) does not search again
    search_.setText(field, text);
    search_.keyReleased(field, searchKey);
    afterSearch();
    if (searchKey == SearchKey::Down)
        view_->setFocus();
}

bool CatalogueListWindow::eventFilter(QObject* watched, QEvent* event) {
    const int field = int(fields_.indexOf(static_cast<QLineEdit*>(watched)));
    if (field >= 0) {
        // Entering a field tells the search which field is active and refreshes the grid.
        if (event->type() == QEvent::FocusIn) {
            search_.enterField(field);
            afterSearch();
        } else if (event->type() == QEvent::KeyPress) {
            // Enter in a search field does what the window gives it (or searches on its
            // release); it never reaches the window's default button.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enterInField();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            fieldKeyReleased(field, static_cast<QKeyEvent*>(event)->key());
        }
    } else if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The view's current row is passed to the search first, as keyboard moves in the grid
            // do not update it; both keys are consumed.
            search_.setCursor(view_->currentIndex().row());
            activateRow();
            return true;
        }
        if (key == Qt::Key_Delete) {
            search_.setCursor(view_->currentIndex().row());
            deleteKey();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The name column's width on screen, used by the Excel export.
int CatalogueListWindow::currentNameWidth() const {
    return view_->columnWidth(setup_.nameColumn);
}

// Nothing happens without a current row. Only when edit returns true is the list loaded again,
// with the cursor back on the same row number.
void CatalogueListWindow::editCurrentRow(const std::function<bool(qint64 id)>& edit) {
    const qint64 id = currentId();
    if (id < 0)
        return;
    const int row = search_.cursor();
    if (edit(id)) {
        reload();
        moveCursor(row);
    }
}

// The list is loaded again even when removal fails, after the failure has been shown. The cursor
// keeps its row number or falls to the last row: deleting row 9 of ten leaves nine rows, so min(9,
// 8) = 8; an emptied list gives -1 and clears the selection.
void CatalogueListWindow::deleteCurrentRow(const QString& question,
                                           const std::function<bool(qint64 id)>& remove,
                                           const QString& failure) {
    const qint64 id = currentId();
    if (id < 0 || !ConfirmWarning(question))
        return;
    const int row = search_.cursor();
    if (!remove(id))
        ShowDbFailure(db().lastFailure(), DbTask::Change, failure);
    reload();
    moveCursor(std::min(row, search_.visibleCount() - 1));
}

// The name column gets the viewport's width minus the other visible columns and 30 pixels, but no
// less than its header or 100. E.g. viewport 800 and other columns 500 give 270 when the header is
// narrower.
void CatalogueListWindow::fitNameColumn() {
    int others = 0;
    for (int c = 0; c < setup_.columns.size(); ++c)
        if (c != setup_.nameColumn && !view_->isColumnHidden(c))
            others += view_->columnWidth(c);
    // Never narrower than its header: a small window scrolls the grid sideways instead.
    const int least = std::max(100, HeaderWidth(view_, setup_.nameColumn));
    view_->setColumnWidth(setup_.nameColumn,
                          std::max(least, view_->viewport()->width() - others - 30));
}

void CatalogueListWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitNameColumn();
}

void CatalogueListWindow::storeWidths() {
    // Windows without a widths section keep no widths.
    if (setup_.widthsSection.isEmpty())
        return;
    QVector<int> widths;
    // Hidden columns are stored as 0, which the constructor reads back as hidden.
    for (int c = 0; c < setup_.columns.size(); ++c)
        widths.append(view_->isColumnHidden(c) ? 0 : view_->columnWidth(c));
    WriteGridWidths(setup_.widthsSection, widths);
}

// Every way of closing the dialog goes through done, so the poller always stops and the widths are
// always saved.
void CatalogueListWindow::done(int result) {
    poller_->stop();
    storeWidths();
    QDialog::done(result);
}

// ---- register ----

CatalogueRegisterWindow::CatalogueRegisterWindow(CatalogueListSetup setup,
                                                 CatalogueRegisterCommands commands,
                                                 QWidget* parent)
    : CatalogueListWindow(std::move(setup), parent)
    , commands_(std::move(commands)) {
    // Register windows show the sorted header in bold, open maximised and offer a context menu on
    // the grid.
    model()->boldSortedHeader = true;
    setWindowState(Qt::WindowMaximized);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            &CatalogueRegisterWindow::showContextMenu);
    addSideButton(commands_.add, [this] { addEntry(); });
    addSideButton(commands_.edit, [this] { editCurrent(); });
    addSideButton(commands_.remove, [this] { deleteCurrent(); });
    addSideButton(QStringLiteral("Exportuj do Excela"), [this] { exportXlsx(); });
    addSideButton(QStringLiteral("Exportuj do Worda"), [this] { exportRtf(); });
    // The import hook is reached through a pointer and called only when set; the list is reloaded
    // only when it returns true.
    addSideButton(commands_.import, [this] {
        const auto& hook = *commands_.importHook;
        if (hook && hook(this))
            reload();
    });
}

void CatalogueRegisterWindow::showContextMenu(const QPoint& pos) {
    // A right click on a row makes it the cursor first, so Edit and Delete act on that row; a
    // click outside the rows leaves the cursor where it was.
    const QModelIndex index = grid()->indexAt(pos);
    if (index.isValid())
        moveCursor(index.row());
    QMenu menu(this);
    menu.addAction(QStringLiteral("Edytuj"), this, [this] { editCurrent(); });
    menu.addAction(QStringLiteral("Usuń"), this, [this] { deleteCurrent(); });
    menu.exec(grid()->viewport()->mapToGlobal(pos));
}

// The second link in a cell deletes, the first edits.
void CatalogueRegisterWindow::linkClicked(bool secondLink) {
    if (secondLink)
        deleteCurrent();
    else
        editCurrent();
}

bool CatalogueRegisterWindow::exportTo(const QString& caption, const SavedFileKind& kind,
                                       bool rtf) {
    // An empty path means the user cancelled, and the export ends with false.
    const QString path = AskSavePath(kind, caption, commands_.exportName);
    if (path.isEmpty())
        return false;
    // Word gets the fixed name width from the commands; Excel gets the name column's width on
    // screen.
    const GridExport grid = exportedGrid(rtf ? commands_.rtfNameWidth : currentNameWidth());
    const QString error = rtf ? ExportGridToRtf(grid, path) : ExportGridToXlsx(grid, path);
    // Any error text from the exporter is shown as an error and the export reports false.
    if (!error.isEmpty()) {
        prompter().message(QStringLiteral("UWAGA"), error, MessageIcon::Error);
        return false;
    }
    return true;
}

bool CatalogueRegisterWindow::exportXlsx() {
    return exportTo(QStringLiteral("Exportuj do Excela"),
                    {QStringLiteral("XLSX"), QStringLiteral("Skoroszyt programu Excel"),
                     QStringLiteral(".xlsx")},
                    false);
}

bool CatalogueRegisterWindow::exportRtf() {
    return exportTo(
        QStringLiteral("Exportuj do Worda"),
        {QStringLiteral("RTF"), QStringLiteral("Dokument programu Word"), QStringLiteral(".rtf")},
        true);
}

} // namespace kw
