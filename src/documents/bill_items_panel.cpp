/*
 * Builds the item grid of the bill and sales document editors: a bold title and two buttons over a
 * QTableView on a BillItemsModel, with a delegate that gives the name column a goods combo box and
 * draws the "Opcje" cell as HTML links. Keys inside a cell editor go through the delegate's event
 * filter, which stores the cell, closes the editor and calls cellFinished. Keys on the grid itself
 * go through the panel's eventFilter and keyPressed; both move by editableCell and goOn. A
 * viewport press is remembered in lastClick_ so that the following clicked signal can tell
 * "Edytuj" from "Usuń". The goods editor and the goods picker change draft_.lines, after which
 * model_->reload() shows the lines again.
 */
#include "documents/bill_items_panel.h"

#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary_lista.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "documents/bill_items_model.h"
#include "ui/keyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace kw {
namespace {

using CellExit = BillItemsPanel::CellExit;

// The item grid's editors and the links of the "Opcje" column. Enter and Tab in a cell
// editor store what it holds and hand the move on to the panel.
class BillItemsDelegate : public QStyledItemDelegate {
public:
    // Parented to the view. The callback is the panel's cellFinished and gets the cell that was
    // current before the editor stored its value.
    BillItemsDelegate(QTableView* view,
                      std::function<void(const QModelIndex&, CellExit)> cellFinished)
        : QStyledItemDelegate(view)
        , view_(view)
        , cellFinished_(std::move(cellFinished)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only the name column gets the goods list; every other editable column uses the default
        // editor for its data.
        if (index.column() != BillItemsModel::ColName)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        // The placeholder sits at index 0. eventFilter treats index 0 (or -1) as "nothing chosen",
        // and setEditorData always starts there.
        combo->addItem(kNewItemText);
        // A database failure leaves only the placeholder in the list, so nothing can be picked.
        try {
            combo->addItems(GoodsNamesInOrder(db()));
        } catch (const DbError&) {
            // The list stays with its first item; nothing can be picked.
        }
        // createEditor is const while finish emits delegate signals, hence the const_cast. The
        // connection's context is the combo, so it ends when the editor is destroyed.
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            const_cast<BillItemsDelegate*>(this)->finish(combo, CellExit::Picked);
        });
        return combo;
    }

    // The style delegate filters the events of the editors it creates. These keys are taken first
    // so the base class does not apply its own Tab and Enter handling.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            // Enter on the goods list with nothing chosen yet opens the list.
            auto* combo = qobject_cast<QComboBox*>(editor);
            // Enter with only the placeholder shown opens the list instead of storing the
            // placeholder and moving on.
            if (combo && combo->currentIndex() <= 0 &&
                (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
                combo->showPopup();
                return true;
            }
            // Returning true swallows the key, so the store-and-move happens only once, through
            // finish.
            if (const std::optional<CellExit> exit = exitFor(key)) {
                finish(editor, *exit);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // Whatever the row held, the goods list opens on the placeholder with its popup already shown.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(0);
            combo->showPopup();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // The combo hands its current text to the model, so the placeholder text itself reaches
    // setData when nothing was picked.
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
        // paintCell clears the style's own focus indication, and the 2-pixel frame below replaces
        // it.
        paintCell(painter, option, index);
        // The cell that has the keyboard shows a frame, also inside the selected row.
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(option.palette.color(QPalette::WindowText), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }

    void paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const {
        const QString text = index.data().toString();
        // Ordinary cells, and "Opcje" cells of rows without links, are painted by the base class
        // without the focus state.
        if (index.column() != BillItemsModel::ColOptions || text.isEmpty()) {
            QStyleOptionViewItem plain = option;
            plain.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        // Draws the background and selection with the text removed, then lays the HTML over it.
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        QTextDocument document;
        document.setDocumentMargin(1);
        document.setDefaultFont(option.font);
        document.setHtml(text);
        document.setTextWidth(option.rect.width());
        painter->save();
        // Centres the document vertically: a 22-pixel row with a 16-pixel document starts 3 pixels
        // below the cell top.
        const int top =
            option.rect.top() + (option.rect.height() - int(document.size().height())) / 2;
        painter->translate(option.rect.left(), top);
        document.drawContents(painter);
        painter->restore();
    }

private:
    // Enter stores the cell and goes on; Tab and Shift+Tab go on too, with Ctrl they
    // leave the grid.
    static std::optional<CellExit> exitFor(const QKeyEvent& key) {
        // Shift+Tab usually arrives as Key_Backtab, but a Tab carrying Shift falls through to the
        // same case, so Ctrl+Shift+Tab gives LeaveBackward.
        const bool control = key.modifiers() & Qt::ControlModifier;
        switch (key.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return CellExit::Next;
        case Qt::Key_Tab:
            if (!(key.modifiers() & Qt::ShiftModifier))
                return control ? CellExit::LeaveForward : CellExit::Next;
            [[fallthrough]];
        case Qt::Key_Backtab:
            return control ? CellExit::LeaveBackward : CellExit::Previous;
        default:
            return std::nullopt;
        }
    }

    void finish(QWidget* editor, CellExit exit) {
        // The index is read before commitData, because storing a goods name reloads the model and
        // can change the current index.
        const QModelIndex index = view_->currentIndex();
        Q_EMIT commitData(editor);
        // A stored goods name reloads the grid, which has closed its editors already.
        if (editor->isVisible())
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        cellFinished_(index, exit);
    }

    QTableView* view_;
    std::function<void(const QModelIndex&, CellExit)> cellFinished_;
};

} // namespace

BillItemsPanel::BillItemsPanel(BillDraft& draft, const QString& title, int minimumRows,
                               QWidget* parent)
    : QWidget(parent)
    , draft_(draft)
    , model_(new BillItemsModel(db(), draft, this, minimumRows)) {
    // The default runs the dialog modally. The owner may replace it, and every dialog in this
    // panel is started through it.
    runDialog = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    row->addWidget(heading);
    row->addStretch();
    AdvGlowButton4 = new QPushButton(QStringLiteral("Dodaj pozycję"));
    AdvGlowButton5 = new QPushButton(QStringLiteral("Dodaj pozycję z kartoteki"));
    for (QPushButton* button : {AdvGlowButton4, AdvGlowButton5}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    column->addLayout(row);

    SG = new QTableView;
    SG->setModel(model_);
    SG->setItemDelegate(new BillItemsDelegate(
        SG, [this](const QModelIndex& index, CellExit exit) { cellFinished(index, exit); }));
    // Tab moves through the editable cells and leaves the grid at its ends (see keyPressed).
    SG->setTabKeyNavigation(false);
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell start editing, with the keystroke going to the
    // new editor.
    SG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    SG->verticalHeader()->hide();
    SG->verticalHeader()->setDefaultSectionSize(22);
    SG->horizontalHeader()->setStretchLastSection(false);
    SG->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Widths for columns 0 to 7. The name column starts at 0 and gets its width from
    // widenNameColumn; the options width is replaced just below.
    const int widths[] = {22, 0, 60, 35, 40, 70, 80, 80};
    for (int c = 0; c < BillItemsModel::ColEmpty; ++c)
        SG->setColumnWidth(c, widths[c]);
    // The two links need their room whatever the system font.
    QFont linkFont = SG->font();
    linkFont.setPointSize(8);
    // At least 80 pixels. If the text measures 90 pixels at 8 points, the column becomes 102.
    SG->setColumnWidth(
        BillItemsModel::ColOptions,
        std::max(80,
                 QFontMetrics(linkFont).horizontalAdvance(QStringLiteral(" Edytuj | Usuń ")) + 12));
    // Columns from ColEmpty on hold only data and are never shown.
    for (int c = BillItemsModel::ColEmpty; c < BillItemsModel::ColumnCount; ++c)
        SG->setColumnHidden(c, true);
    // The grid's filter catches keys and focus entry; the viewport's filter catches mouse presses
    // and resizes.
    SG->installEventFilter(this);
    SG->viewport()->installEventFilter(this);
    column->addWidget(SG, 1);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &BillItemsPanel::addItem);
    connect(AdvGlowButton5, &QPushButton::clicked, this, &BillItemsPanel::addItemsFromCatalogue);
    connect(SG, &QTableView::clicked, this, &BillItemsPanel::optionsClicked);
    // A change to the lines may change the widths the name column has to leave free.
    connect(model_, &BillItemsModel::totalsChanged, this, [this] {
        widenNameColumn();
        Q_EMIT totalsChanged();
    });
    connect(model_, &BillItemsModel::inputRefused, this,
            [](const QString& message) { ShowInfo(message, QStringLiteral("UWAGA")); });
}

void BillItemsPanel::finishEditing() {
    if (editingCell())
        SG->setFocus(); // the open cell editor loses the focus and stores what it holds
}

// Created on first use, parented to the panel and reused afterwards, so the dialog lives as long
// as the panel.
TFtowarDodaj* BillItemsPanel::goodsEditor() {
    if (!goodsEditor_)
        goodsEditor_ = new TFtowarDodaj(this);
    return goodsEditor_;
}

TFtowary_Lista* BillItemsPanel::goodsPicker() {
    if (!goodsPicker_)
        goodsPicker_ = new TFtowary_Lista(this);
    return goodsPicker_;
}

// The line the goods editor holds after OK; its price is the price before discount too.
BillLine BillItemsPanel::lineFromGoodsEditor() const {
    // Reads goodsEditor_ directly, so it may only be called after goodsEditor() has created the
    // editor and its dialog was accepted.
    const GoodsItemFields item = goodsEditor_->item();
    BillLine line;
    line.name = item.name.trimmed();
    line.pkwiu = item.pkwiu.trimmed();
    line.catalogueNumber = item.nrKat.trimmed();
    line.unitName = item.unitName.trimmed();
    line.unitId = item.unitId;
    line.goodsId = item.goodsId;
    // The quantity comes as text and the price is rounded before recompute derives the line's
    // other values from them.
    line.quantity = ParseQuantity(item.quantity);
    line.basePrice = RoundPrice(item.price);
    line.recompute();
    return line;
}

void BillItemsPanel::addItem() {
    TFtowarDodaj* editor = goodsEditor();
    editor->setMode(QStringLiteral("POZDODAJ"));
    editor->setGoodsId(-1);
    GoodsItemFields fields;
    fields.quantity = QStringLiteral("1");
    // New items open with quantity "1" and the goods id -1.
    editor->setItem(fields, 0);
    if (!runDialog(*editor))
        return;
    // The line count before the add. focusCell then puts the keyboard on that row's quantity.
    const int row = int(draft_.lines.size());
    draft_.addLine(lineFromGoodsEditor());
    model_->reload();
    focusCell(row, BillItemsModel::ColQuantity);
}

void BillItemsPanel::editItem(int row) {
    if (!model_->isItemRow(row))
        return;
    const BillLine& line = draft_.lines.at(row);
    TFtowarDodaj* editor = goodsEditor();
    GoodsItemFields fields;
    fields.name = line.name;
    fields.nrKat = line.catalogueNumber;
    fields.pkwiu = line.pkwiu;
    // The editor is shown the price after discount, and lineFromGoodsEditor takes whatever comes
    // back as the price before discount.
    fields.price = FormatPrice(line.price);
    fields.quantity = FormatQuantity(line.quantity);
    fields.unitName = line.unitName;
    fields.goodsId = line.goodsId;
    fields.unitId = line.unitId;
    // A quantity of 2.5 has a floor of 2, so setItem gets 3; a quantity of 2.0 gets 0.
    const bool fractional = line.quantity != std::floor(line.quantity);
    editor->setMode(QStringLiteral("POZEDYTUJ"));
    editor->setGoodsId(line.goodsId);
    editor->setItem(fields, fractional ? 3 : 0);
    if (!runDialog(*editor))
        return;
    // The edited line is handed back with the row it came from.
    draft_.addLine(lineFromGoodsEditor(), row);
    model_->reload();
}

void BillItemsPanel::addItemsFromCatalogue() {
    TFtowary_Lista* picker = goodsPicker();
    // The picker is opened over the whole area of the owning window.
    picker->setGeometry(window()->geometry());
    if (!runDialog(*picker))
        return;
    const int firstNew = int(draft_.lines.size());
    // Ids for which LineFromGoods returns nothing are skipped. A database error reports once and
    // stops the loop, and the lines added before it stay.
    for (qint64 id : picker->chosenIds()) {
        try {
            if (const std::optional<BillLine> line = LineFromGoods(db(), id))
                draft_.addLine(*line);
        } catch (const DbError& error) {
            ShowDbFailure(error, DbTask::Read);
            break;
        }
    }
    model_->reload();
    // The first picked line's quantity takes the keyboard.
    focusCell(model_->isItemRow(firstNew) ? firstNew : int(draft_.lines.size()),
              model_->isItemRow(firstNew) ? BillItemsModel::ColQuantity : BillItemsModel::ColName);
}

void BillItemsPanel::deleteItem(int row) {
    if (!model_->isItemRow(row))
        return;
    // The row is selected first so the question visibly refers to it.
    SG->selectRow(row);
    if (!ConfirmWarning(QStringLiteral("Czy usunąć wybraną pozycje z Rachunku?")))
        return;
    draft_.removeLine(row);
    model_->reload();
}

// A click on "Edytuj" (left of the bar) or "Usuń" (right of it) in the "Opcje" column.
void BillItemsPanel::optionsClicked(const QModelIndex& index) {
    if (index.column() != BillItemsModel::ColOptions || !model_->isItemRow(index.row()))
        return;
    const QRect cell = SG->visualRect(index);
    // lastClick_ and visualRect are both in viewport coordinates. For a cell spanning x 400 to
    // 480, a click at 420 edits and a click at 450 deletes.
    if (lastClick_.x() < cell.center().x())
        editItem(index.row());
    else
        deleteItem(index.row());
}

bool BillItemsPanel::editingCell() const {
    const QWidget* focus = QApplication::focusWidget();
    // Cell editors are children of the viewport, so a focused widget inside it means an editor is
    // open.
    return focus && SG->viewport()->isAncestorOf(focus);
}

// The name column takes the viewport's width left over by the other shown columns. With 387 pixels
// of other columns and a 600-pixel viewport, it gets 211; it is never narrower than 120.
void BillItemsPanel::widenNameColumn() {
    int others = 0;
    for (int c = 0; c < BillItemsModel::ColEmpty; ++c)
        if (c != BillItemsModel::ColName)
            others += SG->columnWidth(c);
    SG->setColumnWidth(BillItemsModel::ColName,
                       std::max(120, SG->viewport()->width() - others - 2));
}

void BillItemsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    widenNameColumn();
}

bool BillItemsPanel::eventFilter(QObject* watched, QEvent* event) {
    // Recorded on press because the clicked signal does not carry the position.
    if (watched == SG->viewport() && event->type() == QEvent::MouseButtonPress)
        lastClick_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The grid gets its size after the panel's own resize when the window is first shown.
    if (watched == SG->viewport() && event->type() == QEvent::Resize)
        widenNameColumn();
    // Keys that keyPressed handles never reach the table view.
    if (watched == SG && event->type() == QEvent::KeyPress &&
        keyPressed(*static_cast<QKeyEvent*>(event)))
        return true;
    // Coming in by Tab starts at the first editable cell, by Shift+Tab at the last one.
    if (watched == SG && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            // Starting from an invalid index makes editableCell return the first editable cell, or
            // the last one for Shift+Tab.
            const QModelIndex start = editableCell(QModelIndex(), reason == Qt::TabFocusReason);
            if (start.isValid())
                SG->setCurrentIndex(start);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The grid's own keys while no cell editor is open. Enter goes on to the next editable
// cell and opens the goods list on the new-item row; Tab and Shift+Tab go through the
// editable cells and leave the grid at its ends; Ctrl+Tab always leaves it.
bool BillItemsPanel::keyPressed(const QKeyEvent& key) {
    const QModelIndex current = SG->currentIndex();
    const bool control = key.modifiers() & Qt::ControlModifier;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While an editor is open, Enter belongs to it; the delegate stores the cell and moves on.
        if (editingCell())
            return false;
        if (current.isValid() && model_->isNewItemRow(current.row())) {
            const QModelIndex name = model_->index(current.row(), BillItemsModel::ColName);
            SG->setCurrentIndex(name);
            SG->edit(name);
        } else if (current.isValid() && model_->isItemRow(current.row())) {
            goOn(current, true);
        } else {
            // With no current cell, Enter goes to the new-item row's name.
            focusCell(int(draft_.lines.size()), BillItemsModel::ColName);
        }
        return true;
    case Qt::Key_Tab:
        if (!(key.modifiers() & Qt::ShiftModifier)) {
            if (control)
                MoveFocusOutOf(SG, true);
            else
                goOn(current, true);
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Backtab:
        if (control)
            MoveFocusOutOf(SG, false);
        else
            goOn(current, false);
        return true;
    default:
        return false;
    }
}

// The editable cell after (or before) `from` in reading order; the first (or last) one
// when `from` is not valid. Invalid when there is none.
QModelIndex BillItemsPanel::editableCell(const QModelIndex& from, bool forward) const {
    const int columns = model_->columnCount();
    const int cells = model_->rowCount() * columns;
    // Cells are numbered in reading order: with 15 columns, row 2 column 5 is cell 35. An invalid
    // start becomes -1 forward or `cells` backward, so the first cell checked is 0 or the last
    // one.
    int at = from.isValid() ? from.row() * columns + from.column() : (forward ? -1 : cells);
    for (at += forward ? 1 : -1; at >= 0 && at < cells; at += forward ? 1 : -1) {
        const QModelIndex index = model_->index(at / columns, at % columns);
        // Hidden data columns are skipped even when the model marks them editable.
        if (!SG->isColumnHidden(index.column()) && (model_->flags(index) & Qt::ItemIsEditable))
            return index;
    }
    return {};
}

void BillItemsPanel::goOn(const QModelIndex& from, bool forward) {
    const QModelIndex next = editableCell(from, forward);
    if (next.isValid()) {
        // Focus returns to the grid first, because a closed editor may have held it.
        SG->setFocus();
        SG->setCurrentIndex(next);
    } else {
        // Past the last editable cell (or before the first), the keyboard leaves the grid in the
        // same direction.
        MoveFocusOutOf(SG, forward);
    }
}

void BillItemsPanel::focusCell(int row, int column) {
    SG->setFocus();
    const QModelIndex index = model_->index(row, column);
    SG->setCurrentIndex(index);
    SG->scrollTo(index);
}

void BillItemsPanel::cellFinished(const QModelIndex& index, CellExit exit) {
    if (!index.isValid())
        return;
    // A goods name picked from the new-item row's list: the quantity of the new line comes
    // next; picking nothing leaves the keyboard on the list's cell.
    if (exit == CellExit::Picked) {
        // If the pick produced a line, the former new-item row is now an item row and its quantity
        // comes next. Otherwise the row is still the new-item row.
        if (model_->isItemRow(index.row()))
            focusCell(index.row(), BillItemsModel::ColQuantity);
        else
            focusCell(index.row(), BillItemsModel::ColName);
        return;
    }
    switch (exit) {
    case CellExit::Next:
    case CellExit::Previous:
        goOn(index, exit == CellExit::Next);
        break;
    case CellExit::LeaveForward:
    case CellExit::LeaveBackward:
        // The grid keeps the cell that was left as its current one before the focus moves out.
        SG->setCurrentIndex(index);
        MoveFocusOutOf(SG, exit == CellExit::LeaveForward);
        break;
    // Picked was handled above; this case only keeps the switch complete over CellExit.
    case CellExit::Picked:
        break;
    }
}

} // namespace kw
