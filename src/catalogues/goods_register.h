#pragma once

#include "catalogues/catalogue_search.h"
#include "catalogues/export_xlsx.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kw {

class Database;

namespace GoodsRegisterColumn {
enum : int { Id, Name, Pkwiu, NrKat, Unit, Price, Options, Count };
}
namespace GoodsPickerColumn {
enum : int { Check, Id, Name, Pkwiu, NrKat, Price, Count };
}
namespace GoodsSearchField {
enum : int { Name, NrKat, Pkwiu };
}

// The price as the register shows it: 2, 3 or 4 decimals by the price precision.
QString GoodsRegisterPriceText(const QVariant& price);
// The price as the picker shows it.
QString GoodsPickerPriceText(const QVariant& price);

QVector<QVector<QVariant>> LoadGoodsRegisterRows(Database& database);
QVector<QVector<QVariant>> LoadGoodsPickerRows(Database& database);
SearchBehaviour GoodsRegisterSearchBehaviour();
SearchBehaviour GoodsPickerSearchBehaviour();

QString GoodsDeleteQuestion(const QString& name);
// Deletes the entry (document items keep their own copies) and touches the mark.
// False when the database refused; database.lastError() says why and nothing changed.
bool DeleteGoods(Database& database, qint64 id);

// The register's rows the filter lets through: name, PKWiU, catalogue number, unit, price.
GridExport GoodsRegisterExport(const IncrementalSearch& search, int nameWidthPx);

// The picker's ticks: ids in the order they were ticked.
class GoodsPickerChoice {
public:
    void clear();
    void setTicked(qint64 id, bool ticked);
    bool ticked(qint64 id) const { return ticked_.contains(id); }
    const QList<qint64>& ids() const { return ids_; }

private:
    QList<qint64> ids_;
    QSet<qint64> ticked_;
};

} // namespace kw
