#include "catalogues/goods.h"

#include "catalogues/dictionaries.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {

namespace {
// Widths of the text columns of `towary`; the name is a memo.
constexpr int kNrKatWidth = 100;
constexpr int kPkwiuWidth = 20;

const QString kEditorSection = QStringLiteral("FtowarDodaj");
const QString kWritesCatalogueKey = QStringLiteral("CBdopisz");

QVariant column(const QSqlQuery& q, const char* name) {
    return q.value(q.record().indexOf(QLatin1String(name)));
}

GoodsData goodsFromRow(const QSqlQuery& q) {
    GoodsData d;
    d.name = column(q, "nazwa").toString().trimmed();
    d.nrKat = column(q, "nrKat").toString().trimmed();
    d.pkwiu = column(q, "PKWiU").toString().trimmed();
    d.price = ParseNumber4(column(q, "cena"));
    const QVariant unit = column(q, "ID_JedMia");
    d.unitId = unit.isNull() ? -1 : unit.toLongLong();
    return d;
}
} // namespace

std::optional<GoodsData> LoadGoods(qint64 id) {
    QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT * FROM towary WHERE ID=?"), {id});
    if (!q.next())
        return std::nullopt;
    return goodsFromRow(q);
}

std::optional<std::pair<qint64, GoodsData>> FindGoodsByName(const QString& name) {
    QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT * FROM towary WHERE nazwa=? ORDER BY ID"),
                                 {name.trimmed()});
    if (!q.next())
        return std::nullopt;
    return std::make_pair(column(q, "ID").toLongLong(), goodsFromRow(q));
}

qint64 StoreGoods(qint64 id, const GoodsData& data) {
    Database& base = db();
    const QVariant now = base.dialect().dateTimeValue(clock().now());
    const QVariantList values = {data.name.trimmed(), data.nrKat.trimmed().left(kNrKatWidth),
                                 data.pkwiu.trimmed().left(kPkwiuWidth), data.price, data.unitId, now};
    Database::Transaction transaction(base);
    const bool exists =
        id >= 0 && base.scalar(QStringLiteral("SELECT ID FROM towary WHERE ID=?"), {id}).isValid();
    qint64 storedId = id;
    if (exists) {
        QVariantList params = values;
        params.append(id);
        if (!base.ExecuteSql(QStringLiteral("UPDATE towary SET nazwa=?, nrKat=?, PKWiU=?, cena=?, "
                                            "ID_JedMia=?, data_edit=? WHERE ID=?"),
                             params))
            throw DbError(base.lastError());
    } else {
        QVariantList params = values;
        params.append(now);
        storedId = base.insert(QStringLiteral("INSERT INTO towary (nazwa, nrKat, PKWiU, cena, ID_JedMia, "
                                              "data_edit, data_add) VALUES (?,?,?,?,?,?,?)"),
                               params);
    }
    transaction.commit();
    return storedId;
}

// ---- goods editor ----

GoodsEditorMode GoodsEditorModeFromText(const QString& text) {
    if (text == QLatin1String("POZDODAJ"))
        return GoodsEditorMode::AddItem;
    if (text == QLatin1String("POZEDYTUJ"))
        return GoodsEditorMode::EditItem;
    return GoodsEditorMode::Catalogue;
}

QString GoodsEditorModeText(GoodsEditorMode mode) {
    switch (mode) {
    case GoodsEditorMode::AddItem:
        return QStringLiteral("POZDODAJ");
    case GoodsEditorMode::EditItem:
        return QStringLiteral("POZEDYTUJ");
    case GoodsEditorMode::Catalogue:
        break;
    }
    return QStringLiteral("KARTOTEKA");
}

QString AddToCatalogueCaption() {
    return QStringLiteral("<B>Dopisz nową pozycje do kartoteki towarów i usług</B>");
}

QString SaveChangesCaption() {
    return QStringLiteral("<B>Zapisz zmiany w kartotece towarów i usług</B>");
}

void GoodsEditorLogic::setWritesCatalogue(bool on) {
    writesCatalogue_ = on;
    app().settings().writeBool(kEditorSection, kWritesCatalogueKey, on);
}

void GoodsEditorLogic::prepare() {
    writesCatalogue_ = app().settings().readBool(kEditorSection, kWritesCatalogueKey, true);
    switch (mode_) {
    case GoodsEditorMode::Catalogue: {
        const qint64 id = fields_.goodsId;
        fields_ = {};
        fields_.price = FormatMoney(0);
        const auto found = id >= 0 ? LoadGoods(id) : std::nullopt;
        if (found) {
            fields_.goodsId = id;
            fields_.name = found->name;
            fields_.nrKat = found->nrKat;
            fields_.pkwiu = found->pkwiu;
            fields_.price = FormatPrice(found->price);
            fields_.unitId = found->unitId;
        }
        break;
    }
    case GoodsEditorMode::AddItem:
        saveChangesCaption_ = false;
        fields_ = {};
        fields_.quantity = QStringLiteral("1");
        fields_.price = FormatMoney(0);
        break;
    case GoodsEditorMode::EditItem:
        saveChangesCaption_ = fields_.goodsId >= 0;
        break;
    }
}

void GoodsEditorLogic::pickEntry(const QString& name) {
    saveChangesCaption_ = false;
    if (name.trimmed().isEmpty()) {
        fields_.name.clear();
        fields_.nrKat.clear();
        fields_.pkwiu.clear();
        fields_.price = QStringLiteral("0");
        fields_.quantity = QStringLiteral("1");
        fields_.goodsId = -1;
        return;
    }
    saveChangesCaption_ = true;
    const auto found = FindGoodsByName(name);
    if (!found)
        return;
    fields_.goodsId = found->first;
    fields_.unitId = found->second.unitId;
    fields_.name = found->second.name;
    fields_.nrKat = found->second.nrKat;
    fields_.pkwiu = found->second.pkwiu;
    fields_.price = FormatPrice(found->second.price);
    fields_.quantity = QStringLiteral("1");
}

bool GoodsEditorLogic::save() {
    if (fields_.name.trimmed().isEmpty()) {
        ShowInfoMessage(1);
        return false;
    }
    if (itemMode() && ParseQuantity(fields_.quantity) <= 0) {
        ShowInfoMessage(3);
        return false;
    }
    if (!itemMode() || writesCatalogue_) {
        // The unit is looked up among the units only, so a payment method of the same
        // name is never taken for it.
        const QString unit = fields_.unitName.trimmed();
        fields_.unitId = unit.isEmpty() ? -1 : DictionaryIdByTypeAndName(unit, QStringLiteral("JedMia"));
        GoodsData data{fields_.name, fields_.nrKat, fields_.pkwiu, RoundPrice(fields_.price),
                       fields_.unitId};
        fields_.goodsId = StoreGoods(fields_.goodsId, data);
        db().TouchRefreshMark(QStringLiteral("towary"));
    }
    return true;
}

// ---- register and picker ----

QString GoodsRegisterPriceText(const QVariant& price) {
    const QString precision = PricePrecision();
    if (precision == QLatin1String("0,001"))
        return FormatNumber3(price);
    if (precision == QLatin1String("0,0001"))
        return FormatNumber4(price);
    return FormatMoney(price);
}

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
QString trimmedText(const QSqlQuery& q, int index) { return q.value(index).toString().trimmed(); }
} // namespace

QVector<QVector<QVariant>> LoadGoodsRegisterRows() {
    QSqlQuery q = db().OpenQuery(QStringLiteral(
        "SELECT towary.id, towary.nazwa, towary.pkwiu, towary.nrKat, towary.cena, slowniki.nazwa AS Jed "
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
        row[GoodsRegisterColumn::Options] = QString();
        rows.append(row);
    }
    return rows;
}

QVector<QVector<QVariant>> LoadGoodsPickerRows() {
    QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT * FROM towary WHERE ID<>-1 ORDER BY nazwa"));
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
        row[GoodsPickerColumn::Name] = trimmedText(q, name);
        row[GoodsPickerColumn::Pkwiu] = trimmedText(q, pkwiu);
        row[GoodsPickerColumn::NrKat] = trimmedText(q, nrKat);
        row[GoodsPickerColumn::Price] = ParseNumber4(q.value(price));
        rows.append(row);
    }
    return rows;
}

namespace {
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

SearchBehaviour GoodsPickerSearchBehaviour() {
    namespace C = GoodsPickerColumn;
    return {{goodsField(C::Name, C::Name, MatchRule::FollowPrefixMode),
             goodsField(C::NrKat, -1, MatchRule::AlwaysContains),
             goodsField(C::Pkwiu, -1, MatchRule::AlwaysContains)},
            false};
}

QString GoodsDeleteQuestion(const QString& name) {
    return QStringLiteral("Czy usunąć towar/usługę o nazwie \"") + name.trimmed() + QStringLiteral("\" ?");
}

bool DeleteGoods(qint64 id) {
    const bool done = db().ExecuteSql(QStringLiteral("DELETE FROM towary WHERE ID=?"), {id});
    db().TouchRefreshMark(QStringLiteral("towary"));
    return done;
}

GridExport GoodsRegisterExport(const IncrementalSearch& search, int nameWidthPx) {
    namespace C = GoodsRegisterColumn;
    const int decimals = PriceDecimals();
    GridExport grid;
    grid.columns = {{QStringLiteral("Nazwa towaru / usługi"), nameWidthPx},
                    {QStringLiteral("PKWiU"), 120},
                    {QStringLiteral("Nr. Katalogowy"), 100},
                    {QStringLiteral("J.m."), 40, true},
                    {QStringLiteral("Cena jednostkowa"), 100, true, true, decimals}};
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
