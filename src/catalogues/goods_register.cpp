/*
 * Builds the rows and search settings for two grids over `towary`. The register lists every entry
 * with its unit name; the picker lists entries sorted by name for ticking. Rows are vectors
 * indexed by the GoodsRegisterColumn or GoodsPickerColumn constants. GoodsRegisterExport turns the
 * register's visible rows into a GridExport for the file exports, and GoodsPickerChoice records
 * the picker's ticks.
 */
#include "catalogues/goods_register.h"

#include "core/values.h"
#include "db/database.h"
#include "db/polish_collation.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {

QString GoodsRegisterPriceText(const QVariant& price) {
    return FormatPrice(price);
}

// The text of the precision setting picks the format: "0,01" gives money format, "0,001" quantity
// format and "0,0001" four decimals. Any other setting gives an empty text.
QString GoodsPickerPriceText(const QVariant& price) {
    const QString precision = PricePrecision();
    if (precision == QLatin1String("0,01"))
        return FormatMoney(price);
    if (precision == QLatin1String("0,001"))
        return FormatQuantity(price);
    if (precision == QLatin1String("0,0001"))
        return FormatNumber4(price);
    return {};
}

namespace {
QString trimmedText(const QSqlQuery& q, int index) {
    return q.value(index).toString().trimmed();
}
} // namespace

QVector<QVector<QVariant>> LoadGoodsRegisterRows(Database& database) {
    // The outer join keeps goods that have no unit, or whose unit row is gone; their unit comes
    // out as an empty text. There is no ORDER BY, so rows come in whatever order the database
    // returns.
    QSqlQuery q = database.OpenQuery(
        QStringLiteral("SELECT towary.id, towary.nazwa, towary.pkwiu, towary.nrKat, towary.cena, "
                       "slowniki.nazwa AS Jed "
                       "FROM towary LEFT OUTER JOIN slowniki ON towary.ID_JedMia=slowniki.ID"));
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(GoodsRegisterColumn::Count);
        row[GoodsRegisterColumn::Id] = q.value(0).toLongLong();
        row[GoodsRegisterColumn::Name] = q.value(1).toString();
        row[GoodsRegisterColumn::Pkwiu] = q.value(2).toString();
        row[GoodsRegisterColumn::NrKat] = q.value(3).toString();
        row[GoodsRegisterColumn::Price] = ParseNumber4(q.value(4));
        row[GoodsRegisterColumn::Unit] = q.value(5).toString();
        // Options holds no data; it only gives the grid's options column a cell.
        row[GoodsRegisterColumn::Options] = QString();
        rows.append(row);
    }
    return rows;
}

QVector<QVector<QVariant>> LoadGoodsPickerRows(Database& database) {
    // The row with ID -1 is left out of the picker. SELECT * fixes no column order, so the column
    // indexes are looked up by name once, before the loop.
    QSqlQuery q = database.OpenQuery(QStringLiteral("SELECT * FROM towary WHERE ID<>-1 ORDER BY ") +
                                     PolishOrder(database, QStringLiteral("nazwa")));
    const QSqlRecord r = q.record();
    const int id = r.indexOf(QLatin1String("ID"));
    const int name = r.indexOf(QLatin1String("nazwa"));
    const int pkwiu = r.indexOf(QLatin1String("PKWiU"));
    const int nrKat = r.indexOf(QLatin1String("nrKat"));
    const int price = r.indexOf(QLatin1String("cena"));
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(GoodsPickerColumn::Count);
        row[GoodsPickerColumn::Check] = QString();
        row[GoodsPickerColumn::Id] = q.value(id).toLongLong();
        // Picker texts are trimmed, unlike the register's texts.
        row[GoodsPickerColumn::Name] = trimmedText(q, name);
        row[GoodsPickerColumn::Pkwiu] = trimmedText(q, pkwiu);
        row[GoodsPickerColumn::NrKat] = trimmedText(q, nrKat);
        row[GoodsPickerColumn::Price] = ParseNumber4(q.value(price));
        rows.append(row);
    }
    return rows;
}

namespace {
// The one column serves for filtering, finding and sorting. A sortColumn of -1 is passed through
// as given.
SearchFieldSpec goodsField(int column, int sortColumn, MatchRule findRule) {
    SearchFieldSpec spec;
    spec.filterColumns = {column};
    spec.findColumn = column;
    spec.sortColumn = sortColumn;
    spec.findRule = findRule;
    return spec;
}
} // namespace

SearchBehaviour GoodsRegisterSearchBehaviour() {
    namespace C = GoodsRegisterColumn;
    return {{goodsField(C::Name, C::Name, MatchRule::FollowPrefixMode),
             goodsField(C::NrKat, C::NrKat, MatchRule::AlwaysContains),
             goodsField(C::Pkwiu, C::Pkwiu, MatchRule::AlwaysContains)},
            false};
}

// Unlike in the register, only the name field has a sort column here.
SearchBehaviour GoodsPickerSearchBehaviour() {
    namespace C = GoodsPickerColumn;
    return {{goodsField(C::Name, C::Name, MatchRule::FollowPrefixMode),
             goodsField(C::NrKat, -1, MatchRule::AlwaysContains),
             goodsField(C::Pkwiu, -1, MatchRule::AlwaysContains)},
            false};
}

QString GoodsDeleteQuestion(const QString& name) {
    return QStringLiteral("Czy usunąć towar/usługę o nazwie \"") + name.trimmed() +
           QStringLiteral("\" ?");
}

// The refresh mark is touched only when the delete succeeded.
bool DeleteGoods(Database& database, qint64 id) {
    if (!database.ExecuteSql(QStringLiteral("DELETE FROM towary WHERE ID=?"), {id}))
        return false;
    database.TouchRefreshMark(QStringLiteral("towary"));
    return true;
}

GridExport GoodsRegisterExport(const IncrementalSearch& search, int nameWidthPx) {
    namespace C = GoodsRegisterColumn;
    const int decimals = PriceDecimals();
    GridExport grid;
    // The braces follow GridExportColumn's field order: header, width, right-aligned, numeric,
    // decimals. Only the price is numeric, with the decimals of the price precision; the unit is
    // right-aligned but stays text.
    grid.columns = {{QStringLiteral("Nazwa towaru / usługi"), nameWidthPx},
                    {QStringLiteral("PKWiU"), 120},
                    {QStringLiteral("Nr. Katalogowy"), 100},
                    {QStringLiteral("J.m."), 40, true},
                    {QStringLiteral("Cena jednostkowa"), 100, true, true, decimals}};
    // Rows follow the search's visible order. Texts come as the grid shows them, while the price
    // is the raw cell so that the exports can write it as a number.
    for (int v = 0; v < search.visibleCount(); ++v)
        grid.rows.append({search.cellText(v, C::Name), search.cellText(v, C::Pkwiu),
                          search.cellText(v, C::NrKat), search.cellText(v, C::Unit),
                          search.cell(v, C::Price)});
    return grid;
}

void GoodsPickerChoice::clear() {
    ids_.clear();
    ticked_.clear();
}

// Ticking an ID that is already ticked changes nothing. An ID that is unticked and then ticked
// again goes to the end of ids_. The set answers ticked() without searching the list.
void GoodsPickerChoice::setTicked(qint64 id, bool ticked) {
    if (ticked) {
        if (!ticked_.contains(id))
            ids_.append(id);
        ticked_.insert(id);
    } else {
        ids_.removeAll(id);
        ticked_.remove(id);
    }
}

} // namespace kw
