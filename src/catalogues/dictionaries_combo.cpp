/*
 * Puts the ItemLists from dictionaries.cpp into combo boxes. Each item's ID, days and account
 * number are stored in item roles, so that CurrentItemId and CurrentAccountNumber can read them
 * back later. Plain lists are refilled in place through FillCombo. Bank account lists get a new
 * two-column model and a table popup instead. Signals stay blocked for the whole of each fill,
 * including the setCurrentIndex, so listeners see no index change caused by the refill itself.
 */
#include "catalogues/dictionaries_combo.h"

#include "db/database.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

namespace kw {
namespace {

// A widget that is neither a line edit nor a spin box is left untouched.
void writeDays(QWidget* daysField, int days) {
    if (auto* edit = qobject_cast<QLineEdit*>(daysField))
        edit->setText(QString::number(days));
    else if (auto* spin = qobject_cast<QSpinBox*>(daysField))
        spin->setValue(days);
}

// A two-column popup (bank name, account number) for the bank account list.
void useTwoColumnView(QComboBox* combo) {
    // A refill keeps the table view that an earlier fill installed, rather than replacing it each
    // time.
    if (qobject_cast<QTableView*>(combo->view()))
        return;
    auto* view = new QTableView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    combo->setView(view);
}

} // namespace

void FillCombo(QComboBox* combo, const ItemList& list) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ListItem& item : list.items) {
        // addItem stores its data under Qt::UserRole, which is kItemIdRole, so the ID needs no
        // separate setItemData.
        combo->addItem(item.text, item.id);
        const int row = combo->count() - 1;
        combo->setItemData(row, item.days, kItemDaysRole);
        combo->setItemData(row, item.accountNumber, kAccountNumberRole);
    }
    // A selection of -1 leaves the combo with no current item.
    combo->setCurrentIndex(list.selected);
}

qint64 CurrentItemId(const QComboBox* combo) {
    const QVariant id = combo->currentData(kItemIdRole);
    // A fixed first item stores -1, so it reads as -1 just as an empty combo does.
    return id.isValid() ? id.toLongLong() : -1;
}

void FillUnitCombo(QComboBox* combo, qint64 selectedId) {
    FillCombo(combo, UnitItems(db(), selectedId));
}

void FillPaymentMethodCombo(QComboBox* combo, qint64 selectedId, QWidget* daysField) {
    const ItemList list = PaymentMethodItems(db(), selectedId);
    FillCombo(combo, list);
    // The days are written only when the fill chose a method; otherwise the field keeps its old
    // value.
    if (daysField && list.current())
        writeDays(daysField, list.current()->days);
}

void FillClientCombo(QComboBox* combo, qint64 selectedId) {
    FillCombo(combo, ClientItems(db(), selectedId));
}

void FillDictionaryCombo(QComboBox* combo, qint64 selectedId, const QString& kind, bool withAll,
                         const QString& documentKind) {
    FillCombo(combo, DictionaryItems(db(), selectedId, kind, withAll, documentKind));
}

void FillGoodsCombo(QComboBox* combo, qint64 selectedId) {
    FillCombo(combo, GoodsItems(db(), selectedId));
}

void FillBankAccountCombo(QComboBox* combo, const QString& accountName,
                          const QString& accountNumber) {
    const ItemList list = BankAccountItems(db(), accountName, accountNumber);
    const QSignalBlocker blocker(combo);
    // A new model, owned by the combo, is built on each fill. Column 0 holds the bank name with
    // the ID and number roles, and column 1 holds the number for the popup's second column.
    auto* model = new QStandardItemModel(0, 2, combo);
    for (const ListItem& item : list.items) {
        auto* name = new QStandardItem(item.text);
        name->setData(item.id, kItemIdRole);
        name->setData(item.accountNumber, kAccountNumberRole);
        model->appendRow({name, new QStandardItem(item.accountNumber)});
    }
    combo->setModel(model); // the combo deletes the model it owned before
    // The closed combo shows the bank name, and currentData reads the roles from column 0.
    combo->setModelColumn(0);
    useTwoColumnView(combo);
    combo->setCurrentIndex(list.selected);
}

QString CurrentAccountNumber(const QComboBox* combo) {
    return combo->currentData(kAccountNumberRole).toString();
}

} // namespace kw
