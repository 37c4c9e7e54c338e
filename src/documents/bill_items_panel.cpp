#include "documents/bill_items_panel.h"

#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary_lista.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "documents/bill_items_model.h"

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

namespace kw {
namespace {

// The item grid's editors and the links of the "Opcje" column.
class BillItemsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != BillItemsModel::ColName)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->addItem(kNewItemText);
        try {
            QSqlQuery query =
                db().OpenQuery(QStringLiteral("SELECT nazwa FROM towary ORDER BY nazwa"));
            while (query.next())
                combo->addItem(ValueToText(query.value(0)));
        } catch (const DbError&) {
            // The list stays with its first item; nothing can be picked.
        }
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            auto* self = const_cast<BillItemsDelegate*>(this);
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(0);
            combo->showPopup();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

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
        const QString text = index.data().toString();
        if (index.column() != BillItemsModel::ColOptions || text.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        QTextDocument document;
        document.setDocumentMargin(1);
        document.setDefaultFont(option.font);
        document.setHtml(text);
        document.setTextWidth(option.rect.width());
        painter->save();
        const int top =
            option.rect.top() + (option.rect.height() - int(document.size().height())) / 2;
        painter->translate(option.rect.left(), top);
        document.drawContents(painter);
        painter->restore();
    }
};

} // namespace

BillItemsPanel::BillItemsPanel(BillDraft& draft, const QString& title, int minimumRows,
                               QWidget* parent)
    : QWidget(parent)
    , draft_(draft)
    , model_(new BillItemsModel(draft, this, minimumRows)) {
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
    SG->setItemDelegate(new BillItemsDelegate(SG));
    SG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    SG->verticalHeader()->hide();
    SG->verticalHeader()->setDefaultSectionSize(22);
    SG->horizontalHeader()->setStretchLastSection(false);
    SG->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {22, 0, 60, 35, 40, 70, 80, 80};
    for (int c = 0; c < BillItemsModel::ColEmpty; ++c)
        SG->setColumnWidth(c, widths[c]);
    // The two links need their room whatever the system font.
    QFont linkFont = SG->font();
    linkFont.setPointSize(8);
    SG->setColumnWidth(
        BillItemsModel::ColOptions,
        std::max(80,
                 QFontMetrics(linkFont).horizontalAdvance(QStringLiteral(" Edytuj | Usuń ")) + 12));
    for (int c = BillItemsModel::ColEmpty; c < BillItemsModel::ColumnCount; ++c)
        SG->setColumnHidden(c, true);
    SG->installEventFilter(this);
    SG->viewport()->installEventFilter(this);
    column->addWidget(SG, 1);
    connect(AdvGlowButton4, &QPushButton::clicked, this, &BillItemsPanel::addItem);
    connect(AdvGlowButton5, &QPushButton::clicked, this, &BillItemsPanel::addItemsFromCatalogue);
    connect(SG, &QTableView::clicked, this, &BillItemsPanel::optionsClicked);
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
    const GoodsItemFields item = goodsEditor_->item();
    BillLine line;
    line.name = item.name.trimmed();
    line.pkwiu = item.pkwiu.trimmed();
    line.catalogueNumber = item.nrKat.trimmed();
    line.unitName = item.unitName.trimmed();
    line.unitId = item.unitId;
    line.goodsId = item.goodsId;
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
    editor->setItem(fields, 0);
    if (!runDialog(*editor))
        return;
    draft_.addLine(lineFromGoodsEditor());
    model_->reload();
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
    fields.price = FormatPrice(line.price);
    fields.quantity = FormatQuantity(line.quantity);
    fields.unitName = line.unitName;
    fields.goodsId = line.goodsId;
    fields.unitId = line.unitId;
    const bool fractional = line.quantity != std::floor(line.quantity);
    editor->setMode(QStringLiteral("POZEDYTUJ"));
    editor->setGoodsId(line.goodsId);
    editor->setItem(fields, fractional ? 3 : 0);
    if (!runDialog(*editor))
        return;
    draft_.addLine(lineFromGoodsEditor(), row);
    model_->reload();
}

void BillItemsPanel::addItemsFromCatalogue() {
    TFtowary_Lista* picker = goodsPicker();
    picker->setGeometry(window()->geometry());
    if (!runDialog(*picker))
        return;
    for (qint64 id : picker->chosenIds()) {
        try {
            if (const std::optional<BillLine> line = LineFromGoods(db(), id))
                draft_.addLine(*line);
        } catch (const DbError& error) {
            ShowDbFailure(error, DbTask::Read);
            break;
        }
    }
    SG->setFocus();
    model_->reload();
}

void BillItemsPanel::deleteItem(int row) {
    if (!model_->isItemRow(row))
        return;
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
    if (lastClick_.x() < cell.center().x())
        editItem(index.row());
    else
        deleteItem(index.row());
}

bool BillItemsPanel::editingCell() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && SG->viewport()->isAncestorOf(focus);
}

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
    if (watched == SG->viewport() && event->type() == QEvent::MouseButtonPress)
        lastClick_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The grid gets its size after the panel's own resize when the window is first shown.
    if (watched == SG->viewport() && event->type() == QEvent::Resize)
        widenNameColumn();
    // Enter in the grid edits the cell instead of pressing "Zapisz".
    if (watched == SG && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !editingCell() &&
            SG->currentIndex().isValid()) {
            SG->edit(SG->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kw
