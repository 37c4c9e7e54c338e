#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace kw {

class Database;
class IniFile;

// A catalogue entry of goods or services (a row of `towary`).
struct GoodsData {
    QString name;
    QString nrKat;
    QString pkwiu;
    double price = 0;
    qint64 unitId = -1;
};

std::optional<GoodsData> LoadGoods(Database& database, qint64 id);
// Writes the trimmed values: updates the row `id` when it exists, else appends a new
// one. Returns the row's ID. Throws DbError, also for a value longer than its column
// (check GoodsFieldTooLong first), so nothing is ever cut.
qint64 StoreGoods(Database& database, qint64 id, const GoodsData& data);

// ---- goods editor ----

enum class GoodsEditorMode { Catalogue, AddItem, EditItem };
// "KARTOTEKA", "POZDODAJ", "POZEDYTUJ"; anything else is taken as "KARTOTEKA".
GoodsEditorMode GoodsEditorModeFromText(const QString& text);
QString GoodsEditorModeText(GoodsEditorMode mode);

// ---- the price field ----

// The most digits a price may have before the decimal separator (below 10^12 its
// grosze are exact in a float column and in every text form).
constexpr int kMaxPriceIntegerDigits = 12;
// What a price field accepts while the user types: an optional minus, at most
// kMaxPriceIntegerDigits digits (blanks between them allowed), then a decimal comma or
// point and at most `decimals` decimals.
QString PriceInputPattern(int decimals);
// Why a typed price cannot be stored, as the message shown to the user; empty when it
// can (an empty price is 0).
QString PriceProblem(const QString& text);

// The fields of the goods editor; the last refused save names one and the window puts
// the focus there.
enum class GoodsField { None, Name, Pkwiu, NrKat, Price, Quantity };

// The most characters a text field takes: the width of its column in `towary` (0: no
// limit; the name is a memo).
int GoodsFieldWidth(GoodsField field);
// The first text field longer than its column, or None.
GoodsField GoodsFieldTooLong(const GoodsData& data);
// The message for the value of `field` in `data` being longer than the field takes.
QString GoodsTooLongText(GoodsField field, const GoodsData& data);

QString AddToCatalogueCaption();
QString SaveChangesCaption();

// The texts of the goods editor's fields as the caller sets and reads them.
struct GoodsItemFields {
    QString name;
    QString nrKat;
    QString pkwiu;
    QString price;
    QString quantity;
    QString unitName;
    qint64 goodsId = -1;
    qint64 unitId = -1;
};

// What the goods editor decides in its three modes.
class GoodsEditorLogic {
public:
    // Reads and writes the goods in `database`.
    explicit GoodsEditorLogic(Database& database)
        : database_(database) {}

    GoodsEditorMode mode() const { return mode_; }
    void setMode(GoodsEditorMode mode) { mode_ = mode; }
    bool itemMode() const { return mode_ != GoodsEditorMode::Catalogue; }
    GoodsItemFields& fields() { return fields_; }
    const GoodsItemFields& fields() const { return fields_; }

    // "FtowarDodaj"/"CBdopisz": whether an item save also writes the catalogue.
    bool writesCatalogue() const { return writesCatalogue_; }
    // Also kept in the settings file `settings`.
    void setWritesCatalogue(IniFile& settings, bool on);
    bool saveChangesCaptionShown() const { return saveChangesCaption_; }
    GoodsField refusedField() const { return refusedField_; }

    // Prepares the fields for showing in the current mode (the catalogue entry is
    // loaded, a new item is cleared, an edited item is kept as the caller set it) and
    // reads the check box's choice from the settings file `settings`.
    void prepare(const IniFile& settings);
    // Picking a catalogue entry in "Szukaj nazwy:" by its ID (entries may share a
    // name); -1 is the first list item, which makes the item a new entry.
    void pickEntry(qint64 goodsId);
    // Checks, writes the catalogue when the mode or the check box says so and touches
    // the "towary" mark. True when the window may close with OK.
    bool save();

private:
    Database& database_;
    GoodsEditorMode mode_ = GoodsEditorMode::Catalogue;
    GoodsItemFields fields_;
    bool writesCatalogue_ = true;
    bool saveChangesCaption_ = false;
    GoodsField refusedField_ = GoodsField::None;
};

} // namespace kw
