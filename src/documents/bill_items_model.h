#pragma once

#include "documents/bill_draft.h"

#include <QAbstractTableModel>

// The item grid of the bill and sales document editors over a BillDraft's lines.
// Columns as the editors show them: 0 "Lp.", 1 name, 2 quantity, 3 unit, 4 discount,
// 5 price, 6 value, 7 the "Edytuj | Usuń" links, 8 nothing, then the hidden data columns
// 9 price before discount, 10 goods id, 11 unit id, 12 PKWiU, 13 catalogue number,
// 14 row state. Rows: one item row ("T") per line, the new-item row ("N") below them,
// then free rows, at least kMinimumRows in all.
namespace kw {

inline const QString kNewItemText =
    QStringLiteral("--- Wybierz pozycję z listy lub dodaj nową ---");

class BillItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNumber = 0,
        ColName,
        ColQuantity,
        ColUnit,
        ColDiscount,
        ColPrice,
        ColValue,
        ColOptions,
        ColEmpty,
        ColBasePrice,
        ColGoodsId,
        ColUnitId,
        ColPkwiu,
        ColCatalogueNumber,
        ColState,
        ColumnCount
    };
    // Rows shown at least: the bill editor's grid (11 data rows below the header).
    static constexpr int kMinimumRows = 11;
    // The text of the "Opcje" cell of item rows.
    static const QString& optionsHtml();

    // Goods chosen by name are looked up in `database`.
    BillItemsModel(Database& database, BillDraft& draft, QObject* parent = nullptr,
                   int minimumRows = kMinimumRows);

    // The draft's lines changed outside the model: shows them again.
    void reload();
    bool isItemRow(int row) const { return row >= 0 && row < draft_.lines.size(); }
    bool isNewItemRow(int row) const { return row == draft_.lines.size(); }
    QString rowState(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Quantity, price and discount of item rows (typed text); the name of the new-item
    // row (a goods name, which adds that catalogue entry). Refused input emits
    // inputRefused with its message and changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

Q_SIGNALS:
    void inputRefused(const QString& message);
    // The lines or the total changed.
    void totalsChanged();

private:
    QVariant displayText(int row, int column) const;
    bool setNumber(int row, int column, const QString& text);
    bool chooseGoods(const QString& name);

    Database& database_;
    BillDraft& draft_;
    int minimumRows_;
};

} // namespace kw
