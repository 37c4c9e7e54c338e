/*
 * Builds every INSERT and UPDATE from a ColumnValues list. Each text value is first checked
 * against the width schema::textWidth gives for its column, and TextTooLong is thrown with a
 * Polish message naming the field. FieldLabelOf maps a table and column to a caption and window
 * through a fixed table, ignoring a preview suffix, and TextTooLongMessage words the refusal.
 * InsertRows splits many rows into statements sized by back-end. ColumnText and ColumnDate read
 * cells back by name.
 */
#include "db/table_write.h"

#include "core/values.h"
#include "db/schema_tables.h"
#include "db/sql_dialect.h"

#include <QSqlRecord>
#include <algorithm>

namespace kw {

namespace {

// A message quotes at most this many characters of the refused text.
constexpr int kExcerptLength = 40;
// Rows of one InsertRows statement through Qt's SQLite driver, whose binding costs grow
// with the square of a statement's values.
constexpr qsizetype kRowsPerStatement = 50;
// Values of one statement sent to a server (PostgreSQL's limit for parameters).
constexpr qsizetype kServerParameters = 65535;

// Preview copies of tables carry this suffix; labels are looked up under the base table's name.
const QString kPreviewSuffix = QStringLiteral("_tmp");

// One row of the label table. Its strings are UTF-8 and converted on each lookup.
struct LabelEntry {
    const char* table;
    const char* column;
    const char* caption;
    const char* place;
};

constexpr const char* kCompanyWindow = "Dane twojej firmy";
constexpr const char* kClientWindow = "Dane klienta";
constexpr const char* kDocumentBuyer = "dane klienta na dokumencie";
constexpr const char* kDocument = "dokument";
constexpr const char* kDocumentLine = "pozycja dokumentu";
constexpr const char* kGoodsWindow = "Towar / usługa";
constexpr const char* kDictionary = "Słowniki";
constexpr const char* kSettingsWindow = "Ustawienia programu";

// The fields users type, by the column they are stored in. The seller's data on a
// document is typed in the company window: a value too long there is shortened there.
const LabelEntry kLabels[] = {
    {"firmy", "nazwa", "Nazwa", kCompanyWindow},
    {"firmy", "nip-prefix", "Prefix", kCompanyWindow},
    {"firmy", "nip", "NIP", kCompanyWindow},
    {"firmy", "regon", "Regon", kCompanyWindow},
    {"firmy", "adres", "Adres", kCompanyWindow},
    {"firmy", "kod", "Kod pocz.", kCompanyWindow},
    {"firmy", "miasto", "Miasto", kCompanyWindow},
    {"firmy", "miejsceWystawienia", "Miejscowość wystawienia rachunku", kCompanyWindow},
    {"firmy", "nrtel", "Nr tel.", kCompanyWindow},
    {"firmy", "nrfax", "Nr fax", kCompanyWindow},
    {"firmy", "mail", "E-mail", kCompanyWindow},
    {"firmy", "www", "www", kCompanyWindow},
    {"firmy", "Def_UkladRej", "Układ numeracji", kSettingsWindow},
    {"klienci", "nazwa", "Nazwa", kClientWindow},
    {"klienci", "nip-prefix", "Prefix", kClientWindow},
    {"klienci", "nip", "NIP", kClientWindow},
    {"klienci", "regon", "Regon", kClientWindow},
    {"klienci", "adres", "Adres", kClientWindow},
    {"klienci", "kod", "Kod Pocz.", kClientWindow},
    {"klienci", "miasto", "Miasto", kClientWindow},
    {"klienci", "imie_nazwisko", "Imię i Nazwisko", kClientWindow},
    {"klienci", "nrtel", "Nr Tel.", kClientWindow},
    {"klienci", "nrfax", "Nr Fax", kClientWindow},
    {"klienci", "mail", "E-mail", kClientWindow},
    {"klienci", "notatka", "Notatka / opis", kClientWindow},
    {"towary", "nazwa", "Nazwa", kGoodsWindow},
    {"towary", "nrKat", "Nr katalogowy", kGoodsWindow},
    {"towary", "PKWiU", "PKWiU", kGoodsWindow},
    {"towary", "opis", "Opis", kGoodsWindow},
    {"slowniki", "nazwa", "Nazwa", kDictionary},
    {"slowniki", "nrkonta", "Nr konta", kDictionary},
    {"rachunki", "firma_nazwa", "Nazwa", kCompanyWindow},
    {"rachunki", "firma_nip-prefix", "Prefix", kCompanyWindow},
    {"rachunki", "firma_nip", "NIP", kCompanyWindow},
    {"rachunki", "firma_regon", "Regon", kCompanyWindow},
    {"rachunki", "firma_adres", "Adres", kCompanyWindow},
    {"rachunki", "firma_kod", "Kod pocz.", kCompanyWindow},
    {"rachunki", "firma_miasto", "Miasto", kCompanyWindow},
    {"rachunki", "firma_miejsceWystawienia", "Miejscowość wystawienia rachunku", kCompanyWindow},
    {"rachunki", "klient_nazwa", "Nazwa", kDocumentBuyer},
    {"rachunki", "klient_nip-prefix", "Prefix", kDocumentBuyer},
    {"rachunki", "klient_nip", "NIP", kDocumentBuyer},
    {"rachunki", "klient_regon", "Regon", kDocumentBuyer},
    {"rachunki", "klient_adres", "Adres", kDocumentBuyer},
    {"rachunki", "klient_kod", "Kod pocz.", kDocumentBuyer},
    {"rachunki", "klient_miasto", "Miasto", kDocumentBuyer},
    {"rachunki", "klient_mail", "E-mail", kClientWindow},
    {"rachunki", "Rej", "Rejestr", kDocument},
    {"rachunki", "Rej_uklad", "Układ numeracji", kSettingsWindow},
    {"rachunki", "nr_zamowienia", "Nr zamówienia", kDocument},
    {"rachunki", "SpoPla_nazwa", "Forma płatności", kDocument},
    {"rachunki", "konBan_nazwa", "Nazwa banku", kDocument},
    {"rachunki", "konBan_nr", "Nr konta", kDocument},
    {"rachunki", "korekta_DoRaNr", "Korekta do dokumentu", kDocument},
    {"rachunki_pozycje", "PKWiU", "PKWiU", kDocumentLine},
    {"rachunki_pozycje", "nrKat", "Nr katalogowy", kDocumentLine},
    {"rachunki_pozycje", "JedMia_nazwa", "Jednostka miary", kDocumentLine},
    {"rachunki_pozycje", "Korekta_pkwiu", "PKWiU przed korektą", kDocumentLine},
};

// Case-insensitive: "FIRMY_TMP" becomes "FIRMY". A name without the suffix is returned unchanged.
QString withoutPreviewSuffix(const QString& table) {
    return table.endsWith(kPreviewSuffix, Qt::CaseInsensitive)
               ? table.chopped(kPreviewSuffix.size())
               : table;
}

// "znak", "znaki" or "znaków" as Polish counts `n`.
QString charactersWord(int n) {
    // Polish plural: 1 takes "znak", and endings 2 to 4 take "znaki" except 12 to 14. Everything
    // else takes "znaków". Examples: 22 gives znaki, 12 gives znaków, 25 gives znaków, 0 gives
    // znaków.
    if (n == 1)
        return QStringLiteral("znak");
    const int tens = n % 100;
    if (n % 10 >= 2 && n % 10 <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("znaki");
    return QStringLiteral("znaków");
}

// The suffix serves UPDATE. For columns nazwa and nip-prefix with "=?" the result is
// nazwa=?,"nip-prefix"=?, assuming quoteName quotes only the hyphenated name.
QString quotedColumns(const SqlDialect& dialect, const QStringList& columns,
                      const QString& suffix = QString()) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << dialect.quoteName(column) + suffix;
    return quoted.join(QLatin1Char(','));
}

// "(?,?,...)" for `count` values.
QString placeholders(qsizetype count) {
    // Example: 3 gives "(?,?,?)" and 0 gives "()".
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

ColumnValues::ColumnValues(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto& [column, value] : values)
        add(column, value);
}

ColumnValues& ColumnValues::add(const QString& column, const QVariant& value) {
    columns_ << column;
    // An absent text is stored as empty text, never as NULL.
    const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
    // A null QString turns into an empty non-null one. Other values, including NULL variants of
    // other types, are kept as they are.
    values_ << (nullText ? QVariant(QStringLiteral("")) : value);
    return *this;
}

// QString::trimmed removes whitespace at both ends.
ColumnValues& ColumnValues::addText(const QString& column, const QString& text) {
    return add(column, QVariant(text.trimmed()));
}

// Columns are concatenated as they are; a column present in both lists appears twice.
ColumnValues& ColumnValues::append(const ColumnValues& other) {
    columns_ += other.columns_;
    values_ += other.values_;
    return *this;
}

// A linear search with table and column compared case-insensitively. With no match, the caption is
// the column name and the place is empty.
FieldLabel FieldLabelOf(const QString& table, const QString& column) {
    const QString base = withoutPreviewSuffix(table);
    for (const LabelEntry& entry : kLabels)
        if (base.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QString::fromUtf8(entry.column), Qt::CaseInsensitive) == 0)
            return {QString::fromUtf8(entry.caption), QString::fromUtf8(entry.place)};
    return {column, QString()};
}

QString TextTooLongMessage(const FieldLabel& label, int limit, const QString& text) {
    // The window part is left out when the place is empty. Example: place "Dane klienta" adds "
    // (Dane klienta)", and a limit of 50 ends with "50 znaków".
    const QString place =
        label.place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(label.place);
    return QStringLiteral("Tekst \"%1\" jest za długi: pole \"%2\"%3 mieści najwyżej %4 %5. "
                          "Skróć go i zapisz ponownie.")
        .arg(TextExcerpt(text, kExcerptLength), label.caption, place)
        .arg(limit)
        .arg(charactersWord(limit));
}

// The user's message is built at construction, with no error code and the Refused kind, so callers
// can show it directly.
TextTooLong::TextTooLong(const QString& table, const QString& column, int limit,
                         const QString& text)
    : DbError(TextTooLongMessage(FieldLabelOf(table, column), limit, text), QString(),
              DbFailureKind::Refused)
    , table_(table)
    , column_(column)
    , limit_(limit) {}

void CheckTextLimit(const QString& table, const QString& column, int limit, const QString& text) {
    // The cheap QString size test comes first, so CharacterCount runs only for texts whose UTF-16
    // length is over the limit.
    if (limit > 0 && text.size() > limit && CharacterCount(text) > limit)
        throw TextTooLong(table, column, limit, text);
}

// Only QString values are checked. The first one over its column's width throws before anything
// reaches the database.
void CheckTextWidths(const QString& table, const ColumnValues& row) {
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QVariant& value = row.values()[i];
        if (value.typeId() == QMetaType::QString)
            CheckTextLimit(table, row.columns()[i], schema::textWidth(table, row.columns()[i]),
                           value.toString());
    }
}

// Example: table klienci with columns nazwa and nip gives "INSERT INTO klienci (nazwa,nip) VALUES
// (?,?)". The table name goes in unquoted.
qint64 InsertRow(Database& database, const QString& table, const ColumnValues& row) {
    CheckTextWidths(table, row);
    return database.insert(
        QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(table, quotedColumns(database.dialect(), row.columns()), placeholders(row.size())),
        row.values());
}

void UpdateRow(Database& database, const QString& table, qint64 id, const ColumnValues& row) {
    CheckTextWidths(table, row);
    // The id is appended after the row's values to match the final "?" of WHERE ID=?.
    database.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE ID=?")
            .arg(table, quotedColumns(database.dialect(), row.columns(), QStringLiteral("=?"))),
        row.values() + QVariantList{id});
}

void InsertRows(Database& database, const QString& table, const QVector<ColumnValues>& rows) {
    // Every row is checked before the first statement, so a text that is too long stops the call
    // before any write.
    if (rows.isEmpty())
        return;
    for (const ColumnValues& row : rows)
        CheckTextWidths(table, row);
    // The column list comes from the first row, so each row's values must follow the same columns
    // in the same order.
    const QStringList& columns = rows.first().columns();
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(table, quotedColumns(database.dialect(), columns));
    const QString oneRow = placeholders(columns.size());
    // On a server all rows go in one round trip where the parameters allow.
    const qsizetype perStatement = database.backend() == Backend::Postgres
                                       ? std::max<qsizetype>(1, kServerParameters / columns.size())
                                       : kRowsPerStatement;
    // Example on SQLite: 120 rows become statements of 50, 50 and 20 rows.
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const qsizetype count = std::min(perStatement, rows.size() - first);
        QStringList marks;
        QVariantList values;
        for (qsizetype i = first; i < first + count; ++i) {
            marks << oneRow;
            values += rows[i].values();
        }
        // Earlier chunks have already run when a later one throws.
        database.execute(head + marks.join(QLatin1Char(',')), values);
    }
}

QString ColumnText(const QSqlQuery& row, const QString& column) {
    // A column missing from the record gives index -1 and reads as a null QString.
    const int index = row.record().indexOf(column);
    return index < 0 ? QString() : ValueToText(row.value(index));
}

QDate ColumnDate(const QSqlQuery& row, const QString& column) {
    // A missing column gives an invalid QDate.
    const int index = row.record().indexOf(column);
    return index < 0 ? QDate() : SqlDialect::toDate(row.value(index));
}

} // namespace kw
