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

qint64 StoreGoods(qint64 id, const GoodsData& data) {
    Database& base = db();
    const QVariant now = base.dialect().dateTimeValue(clock().now());
    const QVariantList values = {data.name.trimmed(),
                                 data.nrKat.trimmed().left(kNrKatWidth),
                                 data.pkwiu.trimmed().left(kPkwiuWidth),
                                 data.price,
                                 data.unitId,
                                 now};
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
        storedId =
            base.insert(QStringLiteral("INSERT INTO towary (nazwa, nrKat, PKWiU, cena, ID_JedMia, "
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

void GoodsEditorLogic::pickEntry(qint64 goodsId) {
    saveChangesCaption_ = false;
    if (goodsId < 0) {
        fields_.name.clear();
        fields_.nrKat.clear();
        fields_.pkwiu.clear();
        fields_.price = QStringLiteral("0");
        fields_.quantity = QStringLiteral("1");
        fields_.goodsId = -1;
        return;
    }
    saveChangesCaption_ = true;
    const auto found = LoadGoods(goodsId);
    if (!found)
        return;
    fields_.goodsId = goodsId;
    fields_.unitId = found->unitId;
    fields_.name = found->name;
    fields_.nrKat = found->nrKat;
    fields_.pkwiu = found->pkwiu;
    fields_.price = FormatPrice(found->price);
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
        fields_.unitId =
            unit.isEmpty() ? -1 : DictionaryIdByTypeAndName(unit, QStringLiteral("JedMia"));
        GoodsData data{fields_.name, fields_.nrKat, fields_.pkwiu, RoundPrice(fields_.price),
                       fields_.unitId};
        fields_.goodsId = StoreGoods(fields_.goodsId, data);
        db().TouchRefreshMark(QStringLiteral("towary"));
    }
    return true;
}

} // namespace kw
