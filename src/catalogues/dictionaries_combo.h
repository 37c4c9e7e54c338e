#pragma once

#include "catalogues/dictionaries.h"

#include <QString>

class QComboBox;
class QWidget;

// Fill drop-down lists from the dictionary lookups. Each item carries its ID in
// kItemIdRole; payment methods carry their days in kItemDaysRole; bank account lists
// show two columns (bank name, account number), the number also in kAccountNumberRole.
namespace kw {

constexpr int kItemIdRole = Qt::UserRole;
constexpr int kItemDaysRole = Qt::UserRole + 1;
constexpr int kAccountNumberRole = Qt::UserRole + 2;

// Replaces the list's items with `list` and makes its chosen item current.
void FillCombo(QComboBox* combo, const ItemList& list);
// The ID of the current item, -1 when there is none or it is a fixed first item.
qint64 CurrentItemId(const QComboBox* combo);

void FillUnitCombo(QComboBox* combo, qint64 selectedId);
// `daysField` (a line edit or a spin box), when given, receives the chosen method's
// days whenever a method is chosen by the fill.
void FillPaymentMethodCombo(QComboBox* combo, qint64 selectedId, QWidget* daysField = nullptr);
void FillClientCombo(QComboBox* combo, qint64 selectedId);
void FillDictionaryCombo(QComboBox* combo, qint64 selectedId, const QString& kind, bool withAll,
                         const QString& documentKind = QString());
void FillGoodsCombo(QComboBox* combo, qint64 selectedId);
void FillBankAccountCombo(QComboBox* combo, const QString& accountName,
                          const QString& accountNumber);
// The account number of the current bank account item.
QString CurrentAccountNumber(const QComboBox* combo);

} // namespace kw
