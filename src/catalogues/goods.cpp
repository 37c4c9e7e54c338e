/*
 * Reads and writes rows of the goods catalogue `towary` and holds the decisions of the goods
 * editor. LoadGoods and StoreGoods move GoodsData in and out of the table. GoodsFieldTooLong and
 * PriceProblem check values before they reach it, since a value longer than its column makes
 * StoreGoods throw. GoodsEditorLogic keeps the editor's field texts: the caller sets the mode,
 * calls prepare before showing, calls pickEntry when an entry is chosen and calls save on OK. save
 * runs the checks in order and writes the catalogue when the mode or the check box says so.
 */
#include "catalogues/goods.h"

#include "catalogues/dictionaries.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"
#include "db/table_write.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kw {

namespace {
const QString kEditorSection = QStringLiteral("FtowarDodaj");
const QString kWritesCatalogueKey = QStringLiteral("CBdopisz");

// A NULL unit becomes -1, the same "no unit" value that StoreGoods writes back.
GoodsData goodsFromRow(const QSqlQuery& q) {
    GoodsData d;
    d.name = ColumnText(q, QStringLiteral("nazwa"));
    d.nrKat = ColumnText(q, QStringLiteral("nrKat"));
    d.pkwiu = ColumnText(q, QStringLiteral("PKWiU"));
    d.price = ParseNumber4(q.value(QStringLiteral("cena")));
    const QVariant unit = q.value(QStringLiteral("ID_JedMia"));
    d.unitId = unit.isNull() ? -1 : unit.toLongLong();
    return d;
}
} // namespace

// Empty when no row has this ID.
std::optional<GoodsData> LoadGoods(Database& database, qint64 id) {
    QSqlQuery q = database.OpenQuery(QStringLiteral("SELECT * FROM towary WHERE ID=?"), {id});
    if (!q.next())
        return std::nullopt;
    return goodsFromRow(q);
}

namespace {

const QString kGoodsTable = QStringLiteral("towary");

// The column a text field is stored in; empty for the others.
QString goodsColumn(GoodsField field) {
    switch (field) {
    case GoodsField::Name:
        return QStringLiteral("nazwa");
    case GoodsField::Pkwiu:
        return QStringLiteral("PKWiU");
    case GoodsField::NrKat:
        return QStringLiteral("nrKat");
    default:
        return QString();
    }
}

QString fieldText(const GoodsData& data, GoodsField field) {
    switch (field) {
    case GoodsField::Name:
        return data.name.trimmed();
    case GoodsField::Pkwiu:
        return data.pkwiu.trimmed();
    case GoodsField::NrKat:
        return data.nrKat.trimmed();
    default:
        return QString();
    }
}

} // namespace

// Price, Quantity and None have no column and get 0, which GoodsFieldTooLong takes as no limit.
int GoodsFieldWidth(GoodsField field) {
    const QString column = goodsColumn(field);
    return column.isEmpty() ? 0 : schema::textWidth(kGoodsTable, column);
}

// Fields are checked in the order name, PKWiU, catalogue number, each by the character count of
// its trimmed text. Only the first field over its width is reported, even when several are too
// long.
GoodsField GoodsFieldTooLong(const GoodsData& data) {
    for (const GoodsField field : {GoodsField::Name, GoodsField::Pkwiu, GoodsField::NrKat}) {
        const int width = GoodsFieldWidth(field);
        if (width > 0 && CharacterCount(fieldText(data, field)) > width)
            return field;
    }
    return GoodsField::None;
}

QString GoodsTooLongText(GoodsField field, const GoodsData& data) {
    return TextTooLongMessage(FieldLabelOf(kGoodsTable, goodsColumn(field)), GoodsFieldWidth(field),
                              fieldText(data, field));
}

// Both timestamps come from one clock reading, and data_add is added only for a new row. The
// existence check runs inside the transaction. A negative ID, or an ID whose row is gone,
// therefore leads to an insert, and the returned ID then differs from `id`.
qint64 StoreGoods(Database& database, qint64 id, const GoodsData& data) {
    const QVariant now = database.dialect().dateTimeValue(clock().now());
    ColumnValues row;
    row.addText(QStringLiteral("nazwa"), data.name);
    row.addText(QStringLiteral("nrKat"), data.nrKat);
    row.addText(QStringLiteral("PKWiU"), data.pkwiu);
    row.add(QStringLiteral("cena"), data.price);
    row.add(QStringLiteral("ID_JedMia"), data.unitId);
    row.add(QStringLiteral("data_edit"), now);
    Database::Transaction transaction(database);
    const bool exists =
        id >= 0 &&
        database.scalar(QStringLiteral("SELECT ID FROM towary WHERE ID=?"), {id}).isValid();
    qint64 storedId = id;
    if (exists)
        UpdateRow(database, kGoodsTable, id, row);
    else
        storedId = InsertRow(database, kGoodsTable, row.add(QStringLiteral("data_add"), now));
    transaction.commit();
    return storedId;
}

// ---- goods editor ----

GoodsEditorMode GoodsEditorModeFromText(const QString& text) {
    // The match is exact and case-sensitive, so "pozdodaj" gives Catalogue.
    if (text == QLatin1String("POZDODAJ"))
        return GoodsEditorMode::AddItem;
    if (text == QLatin1String("POZEDYTUJ"))
        return GoodsEditorMode::EditItem;
    return GoodsEditorMode::Catalogue;
}

// Catalogue breaks out of the switch, so its text is also what a value not listed would get.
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

// ---- the price field ----

QString PriceInputPattern(int decimals) {
    // The pattern also accepts partial inputs such as "-", "12," or an empty text, so typing is
    // not blocked halfway; PriceProblem judges the finished text. For 2 decimals it reads
    // -?(?:[0-9] ?){0,12}(?:[.,][0-9]{0,2})?. A negative count is taken as 0, which allows the
    // separator with no decimals after it.
    return QStringLiteral("-?(?:[0-9] ?){0,%1}(?:[.,][0-9]{0,%2})?")
        .arg(kMaxPriceIntegerDigits)
        .arg(std::max(decimals, 0));
}

// Blanks and no-break spaces only group digits and are removed first, so "1 234,50" is checked as
// "1234,50". The number of decimals is not checked here.
QString PriceProblem(const QString& text) {
    QString number = text.trimmed();
    number.remove(QLatin1Char(' '));
    number.remove(QChar(0x00A0));
    if (number.isEmpty())
        return {};
    static const QRegularExpression form(QStringLiteral("^-?([0-9]*)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch match = form.match(number);
    // At least one digit is needed on either side of the separator: ",5" and "5," pass, while "-"
    // and "," do not.
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return QStringLiteral("Nieprawidłowa cena: \"%1\". Podaj liczbę, np. 12,50.").arg(text);
    // Leading zeros do not count towards the limit: "000123" counts 3 digits, and "0" keeps its
    // one digit.
    QString whole = match.captured(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > kMaxPriceIntegerDigits)
        return QStringLiteral("Cena jest za duża: może mieć najwyżej %1 cyfr przed przecinkiem.")
            .arg(kMaxPriceIntegerDigits);
    return {};
}

QString AddToCatalogueCaption() {
    return QStringLiteral("<B>Dopisz nową pozycje do kartoteki towarów i usług</B>");
}

QString SaveChangesCaption() {
    return QStringLiteral("<B>Zapisz zmiany w kartotece towarów i usług</B>");
}

// The choice is written to the settings file at once, so it holds for the next editor even when
// this one is cancelled.
void GoodsEditorLogic::setWritesCatalogue(IniFile& settings, bool on) {
    writesCatalogue_ = on;
    settings.writeBool(kEditorSection, kWritesCatalogueKey, on);
}

// The check box defaults to on when the settings file has no value for it.
void GoodsEditorLogic::prepare(const IniFile& settings) {
    writesCatalogue_ = settings.readBool(kEditorSection, kWritesCatalogueKey, true);
    switch (mode_) {
    case GoodsEditorMode::Catalogue: {
        // The ID is taken before the fields are cleared. When it is negative or no longer in the
        // table, the editor opens empty with goodsId -1 and a price of zero.
        const qint64 id = fields_.goodsId;
        fields_ = {};
        fields_.price = FormatMoney(0);
        const auto found = id >= 0 ? LoadGoods(database_, id) : std::nullopt;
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
        // An edited item shows the "save changes" caption only when it refers to a catalogue
        // entry.
        saveChangesCaption_ = fields_.goodsId >= 0;
        break;
    }
}

// -1 clears the texts and the ID but keeps the unit. For an ID with no row, the fields are left as
// they were.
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
    const auto found = LoadGoods(database_, goodsId);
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
    // Cleared first, so a successful save leaves None and a refusal names only the field that
    // stopped it.
    refusedField_ = GoodsField::None;
    if (fields_.name.trimmed().isEmpty()) {
        refusedField_ = GoodsField::Name;
        ShowInfoMessage(InfoMessage::GoodsNameMissing);
        return false;
    }
    if (const QString problem = PriceProblem(fields_.price); !problem.isEmpty()) {
        refusedField_ = GoodsField::Price;
        ShowInfo(problem, QStringLiteral("UWAGA"));
        return false;
    }
    // Only document items have a quantity, so the catalogue mode skips this check.
    if (itemMode() && ParseQuantity(fields_.quantity) <= 0) {
        refusedField_ = GoodsField::Quantity;
        ShowInfoMessage(InfoMessage::QuantityInvalid);
        return false;
    }
    // An item save with the check box off stores nothing and still returns true.
    if (!itemMode() || writesCatalogue_) {
        // The unit is looked up among the units only, so a payment method of the same
        // name is never taken for it.
        const QString unit = fields_.unitName.trimmed();
        // The unit ID is looked up again from the typed name, so an ID kept from an earlier pick
        // never outlives a changed unit name. An empty name means no unit.
        fields_.unitId = unit.isEmpty()
                             ? -1
                             : DictionaryIdByTypeAndName(database_, unit, QStringLiteral("JedMia"));
        GoodsData data{fields_.name, fields_.nrKat, fields_.pkwiu, RoundPrice(fields_.price),
                       fields_.unitId};
        if (const GoodsField tooLong = GoodsFieldTooLong(data); tooLong != GoodsField::None) {
            refusedField_ = tooLong;
            ShowInfo(GoodsTooLongText(tooLong, data), QStringLiteral("UWAGA"));
            return false;
        }
        // Keeping the returned ID makes a second save update the same row instead of adding
        // another one.
        fields_.goodsId = StoreGoods(database_, fields_.goodsId, data);
        database_.TouchRefreshMark(QStringLiteral("towary"));
    }
    return true;
}

} // namespace kw
