#include "catalogues/import_records.h"

#include "catalogues/dictionaries.h"
#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"
#include "db/sqlite_statement.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace kw {

namespace {

const QString kClientBasic = QStringLiteral("Dane podstawowe klienta");
const QString kClientContact = QStringLiteral("Dane kontaktowe/notatka");
const QString kGoodsBasic = QStringLiteral("Dane podstawowe towaru");
const QString kGoodsExtra = QStringLiteral("Dane dodatkowe");

// Where a field is stored: its table and column, and whether its text is trimmed.
struct FieldTarget {
    const char* table;
    const char* column;
    bool trimmed = true;
};

const FieldTarget kClientTargets[client_field::Count] = {
    {"klienci", "nazwa"}, {"klienci", "nip", false}, {"klienci", "regon"}, {"klienci", "adres"},
    {"klienci", "kod"},   {"klienci", "miasto"},     {"klienci", "nrtel"}, {"klienci", "nrfax"},
    {"klienci", "mail"},  {"klienci", "notatka"}};

// The unit is taken as in the file: its length rule counts the text as written there;
// the trimmed name is looked up in (or added to) the units.
const FieldTarget kGoodsTargets[goods_field::Count] = {
    {"towary", "nazwa"}, {"slowniki", "nazwa", false}, {"towary", "PKWiU"},
    {"towary", "nrKat"}, {"towary", "opis"},           {"towary", "cena"}};

const FieldTarget* targetsOf(ImportKind kind) {
    return kind == ImportKind::Clients ? kClientTargets : kGoodsTargets;
}

QString captionWithoutColon(const QString& caption) {
    return caption.endsWith(QLatin1Char(':')) ? caption.chopped(1) : caption;
}

// The first `width` characters as the database counts them; a combining mark is never
// parted from the letter before it, nor a surrogate pair split.
QString firstCharacters(const QString& text, int width) {
    qsizetype end = 0;
    for (int kept = 0; kept < width && end < text.size(); ++kept)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    while (end > 0 && end < text.size() && text.at(end).isMark())
        end -= text.at(end - 1).isLowSurrogate() && end > 1 ? 2 : 1;
    return text.left(end);
}

// A value's text for the database: empty text, never NULL, when the file gives none.
QString storedText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// The texts of one record, taken as the field table says (trimmed or as in the file).
class RecordValues {
public:
    RecordValues(ImportKind kind, const ImportTable& table, const QVector<int>& mapping, int row)
        : kind_(kind) {
        const FieldTarget* targets = targetsOf(kind);
        values_.reserve(mapping.size());
        for (int f = 0; f < mapping.size(); ++f) {
            const QString text = mapping[f] < 0 ? QString() : table.text(row, mapping[f]);
            values_.append(storedText(targets[f].trimmed ? text.trimmed() : text));
            if (mapping[f] >= 0 && missing_ < 0 && table.valueMissing(row, mapping[f]))
                missing_ = f;
        }
    }
    const QString& operator[](int field) const { return values_[field]; }

    // A mapped cell whose value the file does not hold, as a reason to leave the record
    // out (an empty or zero value would be stored in its place); empty when all are there.
    QString missingValue() const {
        if (missing_ < 0)
            return QString();
        return QStringLiteral("\"%1\": brak wartości w pliku (formuła bez zapisanego wyniku "
                              "lub z błędem)")
            .arg(captionWithoutColon(ImportFields(kind_)[missing_].caption));
    }

    // Whether a field is longer than its column width (0: no limit).
    static bool tooLong(const QString& value, int width) {
        return width > 0 && value.size() > width && CharacterCount(value) > width;
    }

    // Cuts every value longer than its column to the column's width and tells each cut
    // to `cut` (field, value as in the file, width).
    void cutToWidths(const QVector<int>& widths,
                     const std::function<void(int field, const QString& value, int width)>& cut) {
        for (int f = 0; f < values_.size(); ++f) {
            if (!tooLong(values_[f], widths[f]))
                continue;
            cut(f, values_[f], widths[f]);
            values_[f] = firstCharacters(values_[f], widths[f]);
        }
    }

private:
    ImportKind kind_;
    QVector<QString> values_;
    int missing_ = -1;
};

// A CSV line with another number of fields than the header has lost its shape (a
// delimiter or line break in an unquoted field): its values would land in the wrong
// columns. Empty fields after the header's last one are harmless.
QString shapeProblem(const ImportTable& table, int row) {
    if (!table.delimited())
        return QString();
    const int header = table.cellCount(0);
    const int cells = table.cellCount(row);
    bool extraText = false;
    for (int c = header; c < cells && !extraText; ++c)
        extraText = !table.cell(row, c).trimmed().isEmpty();
    if (cells >= header && !extraText)
        return QString();
    return QStringLiteral("wiersz ma %1 pól, a nagłówek %2").arg(cells).arg(header);
}

// A NIP is never stored cut: a shortened tax number would name another taxpayer.
QString clientProblem(const RecordValues& v, int nipWidth) {
    using namespace client_field;
    if (v[Name].size() < 3)
        return QStringLiteral("nazwa firmy krótsza niż 3 znaki");
    if (v[Address].size() < 3)
        return QStringLiteral("adres krótszy niż 3 znaki");
    if (v[Postcode].size() > 6)
        return QStringLiteral("kod pocztowy dłuższy niż 6 znaków");
    if (v[Nip].size() > 20)
        return QStringLiteral("NIP dłuższy niż 20 znaków");
    if (RecordValues::tooLong(v[Nip], nipWidth))
        return QStringLiteral("NIP ma %1 znaków, a mieści się %2")
            .arg(CharacterCount(v[Nip]))
            .arg(nipWidth);
    return QString();
}

// A prepared INSERT run once per record: on the database file straight through SQLite,
// on a server through Qt's driver.
class Inserter {
public:
    explicit Inserter(const QString& sql) {
        if (sqlite3* file = SqliteHandle(db().connection())) {
            file_.emplace(file, sql);
            return;
        }
        query_.emplace(db().connection());
        if (!query_->prepare(sql))
            throw DbError(query_->lastError().text());
    }
    void run(const QVariantList& values) {
        if (file_) {
            file_->run(values);
            return;
        }
        for (int i = 0; i < values.size(); ++i)
            query_->bindValue(i, values[i]);
        if (!query_->exec())
            throw DbError(query_->lastError().text());
    }

private:
    std::optional<SqliteStatement> file_;
    std::optional<QSqlQuery> query_;
};

// One import: walks the records, skips and counts, and writes.
class ImportRun {
public:
    ImportRun(ImportKind kind, const ImportTable& table, const QVector<int>& mapping)
        : kind_(kind)
        , table_(table)
        , mapping_(mapping) {
        mapping_.resize(ImportFields(kind).size(), -1);
        const FieldTarget* targets = targetsOf(kind);
        for (int f = 0; f < mapping_.size(); ++f)
            widths_.append(schema::inputWidth(QLatin1String(targets[f].table),
                                              QLatin1String(targets[f].column)));
        // A unit is never cut: it names an entry of the units, checked by its own rule.
        if (kind == ImportKind::Goods)
            widths_[goods_field::Unit] = 0;
    }

    ImportOutcome run(const ImportProgress& progress) {
        Database& base = db();
        Database::Transaction transaction(base);
        std::optional<Inserter> inserter;
        inserter.emplace(insertSql(base));
        const int records = table_.rowCount() - 1;
        for (int m = 1; m <= records; ++m) {
            if (progress && !progress(m, records)) {
                outcome_.cancelled = true;
                return outcome_; // the transaction rolls back
            }
            if (table_.rowIsBlank(m))
                continue;
            QString problem = shapeProblem(table_, m);
            RecordValues values(kind_, table_, mapping_, m);
            if (problem.isEmpty())
                problem = values.missingValue();
            if (problem.isEmpty())
                problem = importRecord(m, values, *inserter);
            if (problem.isEmpty())
                ++outcome_.imported;
            else
                skip(m, problem);
        }
        inserter.reset();
        transaction.commit();
        base.TouchRefreshMark(kind_ == ImportKind::Clients ? QStringLiteral("klienci")
                                                           : QStringLiteral("towary"));
        return outcome_;
    }

private:
    QString insertSql(const Database& base) const {
        if (kind_ == ImportKind::Clients)
            return QStringLiteral("INSERT INTO klienci (nazwa, %1, nip, regon, adres, kod, miasto, "
                                  "nrtel, nrfax, mail, notatka, platnosc_dni) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
                .arg(base.dialect().quoteName(QStringLiteral("nip-prefix")));
        return QStringLiteral("INSERT INTO towary (data_add, data_edit, ID_JedMia, nazwa, nrKat, "
                              "PKWiU, opis, cena) VALUES (?,?,?,?,?,?,?,?)");
    }

    QString importRecord(int row, RecordValues& v, Inserter& inserter) {
        return kind_ == ImportKind::Clients ? importClient(row, v, inserter)
                                            : importGoods(row, v, inserter);
    }

    // Cuts the record's values that are longer than their columns, listing each cut.
    void cutToWidths(int row, RecordValues& v) {
        v.cutToWidths(widths_, [&](int field, const QString& value, int width) {
            ++outcome_.cut;
            if (outcome_.firstCut.size() < kListedCut)
                outcome_.firstCut.append({row + 1,
                                          captionWithoutColon(ImportFields(kind_)[field].caption),
                                          value, width});
        });
    }

    QString importClient(int row, RecordValues& v, Inserter& inserter) {
        using namespace client_field;
        const QString problem = clientProblem(v, widths_[Nip]);
        if (!problem.isEmpty())
            return problem;
        cutToWidths(row, v);
        inserter.run({v[Name], storedText(QString()), v[Nip], v[Regon], v[Address], v[Postcode],
                      v[City], v[Phone], v[Fax], v[Mail], v[Note], 0});
        return QString();
    }

    QString importGoods(int row, RecordValues& v, Inserter& inserter) {
        using namespace goods_field;
        // The unit as in the file decides; a usable one is found or added to the units
        // even when the record itself is then left out for its short unit.
        const QString& unit = v[Unit];
        const QString unitName = unit.trimmed();
        if (unitName.isEmpty())
            return QStringLiteral("brak jednostki miary");
        // A unit name is copied onto document lines: it may be no longer than the
        // narrowest column it goes into (and never 50 characters or more).
        const int unitLimit = std::min(49, DictionaryNameLimit(dict::kUnits));
        if (unitName.size() > unitLimit)
            return QStringLiteral("jednostka miary dłuższa niż %1 znaków").arg(unitLimit);
        const qint64 unitId = unitIdFor(unitName);
        if (v[Name].size() <= 2)
            return QStringLiteral("nazwa towaru krótsza niż 3 znaki");
        if (unit.size() <= 2)
            return QStringLiteral("jednostka miary \"%1\" krótsza niż 3 znaki").arg(unit);
        cutToWidths(row, v);
        const double price = mapping_[Price] < 0 ? 0.0 : RoundPrice(v[Price]);
        if (!now_.isValid())
            now_ = db().dialect().dateTimeValue(clock().now());
        inserter.run({now_, now_, unitId, v[Name], v[NrKat], v[Pkwiu], v[Description], price});
        return QString();
    }

    qint64 unitIdFor(const QString& name) {
        const auto known = unitIds_.constFind(name);
        if (known != unitIds_.constEnd())
            return *known;
        qint64 id = DictionaryIdByTypeAndName(db(), name, dict::kUnits);
        if (id < 0)
            id = SaveDictionaryEntry({-1, dict::kUnits, name, 0, QString()});
        unitIds_.insert(name, id);
        return id;
    }

    void skip(int record, const QString& reason) {
        ++outcome_.skipped;
        if (outcome_.firstSkipped.size() < kListedSkipped)
            outcome_.firstSkipped.append({record + 1, reason});
    }

    ImportKind kind_;
    const ImportTable& table_;
    QVector<int> mapping_;
    QVector<int> widths_;
    ImportOutcome outcome_;
    QHash<QString, qint64> unitIds_;
    QVariant now_;
};

} // namespace

const QVector<ImportField>& ImportFields(ImportKind kind) {
    static const QVector<ImportField> clients = {
        {QStringLiteral("Nazwa firmy:"), kClientBasic, true},
        {QStringLiteral("Nip:"), kClientBasic, false},
        {QStringLiteral("Regon:"), kClientBasic, false},
        {QStringLiteral("Adres:"), kClientBasic, true},
        {QStringLiteral("Kod poczt:"), kClientBasic, true},
        {QStringLiteral("Miasto:"), kClientBasic, true},
        {QStringLiteral("Nr telefonu:"), kClientContact, false},
        {QStringLiteral("Nr faksu:"), kClientContact, false},
        {QStringLiteral("E-mail:"), kClientContact, false},
        {QStringLiteral("Notatka:"), kClientContact, false}};
    static const QVector<ImportField> goods = {
        {QStringLiteral("Nazwa tow.:"), kGoodsBasic, true},
        {QStringLiteral("Jedn. mairy:"), kGoodsBasic, true},
        {QStringLiteral("PKWiU:"), kGoodsBasic, false},
        {QStringLiteral("Nr Katalogowy:"), kGoodsBasic, false},
        {QStringLiteral("Opis:"), kGoodsExtra, false},
        {QStringLiteral("Cena Podstawowa:"), kGoodsExtra, false}};
    return kind == ImportKind::Clients ? clients : goods;
}

QStringList ImportMappingItems(const ImportTable& table) {
    QStringList items{kNoColumnItem};
    for (int c = 0; c < table.cellCount(0); ++c)
        items.append(table.cell(0, c).trimmed().toString());
    return items;
}

bool ImportMandatoryMapped(ImportKind kind, const QVector<int>& mapping) {
    const QVector<ImportField>& fields = ImportFields(kind);
    for (int f = 0; f < fields.size(); ++f)
        if (fields[f].mandatory && (f >= mapping.size() || mapping[f] < 0))
            return false;
    return true;
}

QString ImportTitle(ImportKind kind) {
    return kind == ImportKind::Clients ? QStringLiteral("Import klientów z pliku XLS lub CSV")
                                       : QStringLiteral("Import towarów z pliku XLS lub CSV");
}

QString ImportSubtitle(ImportKind kind) {
    return kind == ImportKind::Clients
               ? QStringLiteral("Tutaj można zaimportować klientów z innego programu")
               : QStringLiteral("Tutaj można zaimportować towary z innego programu");
}

QString ImportNote(ImportKind kind) {
    const QString steps =
        QStringLiteral("np. z innego programu należy wybrać plik z danymi w formacie XLS lub CSV."
                       "<BR>Następnie po wczytaniu pliku z danymi należy przypisać polom "
                       "odpowiednie kolumny.<BR>");
    if (kind == ImportKind::Clients)
        return QStringLiteral("W celu zaimportowania klientów ") + steps +
               QStringLiteral("UWAGA pola: nazwa firmy, adres, kod pocztowy, miasto są polami "
                              "wymaganymi.");
    return QStringLiteral("W celu zaimportowania towarów ") + steps +
           QStringLiteral("UWAGA pola: nazwa, Jedn. miary, Stawka VAT są polami wymaganymi.");
}

QString ImportProgressText(int record, int records) {
    return QStringLiteral("<P align=\"center\">Trwa importowanie, proszę czekać. %1 z %2</P>")
        .arg(record)
        .arg(records);
}

ImportOutcome RunImport(ImportKind kind, const ImportTable& table, const QVector<int>& mapping,
                        const ImportProgress& progress) {
    return ImportRun(kind, table, mapping).run(progress);
}

namespace {

// A value as the closing message quotes it: on one line, long ones shortened.
QString quotedValue(const QString& value) {
    constexpr int kShown = 40;
    QString line = value.simplified();
    if (CharacterCount(line) > kShown)
        line = firstCharacters(line, kShown - 1) + QStringLiteral("…");
    return QStringLiteral("\"") + line + QStringLiteral("\"");
}

QString cutValuesText(const ImportOutcome& outcome) {
    if (outcome.cut == 0)
        return QString();
    QString text = QStringLiteral("\n\nSkrócono wartości dłuższe niż pole: %1").arg(outcome.cut);
    for (const CutValue& c : outcome.firstCut)
        text += QStringLiteral("\nwiersz %1, %2: %3 (%4 znaków) zapisano jako pierwsze %5 znaków")
                    .arg(c.row)
                    .arg(c.field, quotedValue(c.value))
                    .arg(CharacterCount(c.value))
                    .arg(c.width);
    if (outcome.cut > outcome.firstCut.size())
        text += QStringLiteral("\n… i %1 dalszych").arg(outcome.cut - outcome.firstCut.size());
    return text;
}

} // namespace

QString ImportClosingMessage(const ImportOutcome& outcome) {
    QString text = QStringLiteral("Import zakończony sukcesem.\n\nZaimportowano: %1\nPominięto: %2")
                       .arg(outcome.imported)
                       .arg(outcome.skipped);
    if (outcome.firstSkipped.isEmpty())
        return text + cutValuesText(outcome);
    text += outcome.skipped > outcome.firstSkipped.size()
                ? QStringLiteral("\n\nPierwsze pominięte wiersze:")
                : QStringLiteral("\n\nPominięte wiersze:");
    for (const SkippedRecord& s : outcome.firstSkipped)
        text += QStringLiteral("\nwiersz %1: %2").arg(s.row).arg(s.reason);
    return text + cutValuesText(outcome);
}

} // namespace kw
