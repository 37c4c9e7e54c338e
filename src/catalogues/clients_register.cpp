/*
 * Loads client rows for the register and picker grids and builds their search behaviour, delete
 * question, delete and export. loadRows puts each listed column at its grid index, so the order of
 * the column list is the grid's column order. A null name, or a column the query did not return,
 * leaves that cell an invalid QVariant; the ID becomes a qint64 and every other value a string,
 * with NULL read as an empty one. Both grids get the same three search fields from clientSearch,
 * differing only in column indices.
 */
#include "catalogues/clients_register.h"

#include "core/values.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {

namespace {
QVector<QVector<QVariant>> loadRows(Database& database, const QString& sql,
                                    const QVector<const char*>& columns, int idColumn, int width) {
    QSqlQuery q = database.OpenQuery(sql);
    const QSqlRecord record = q.record();
    QVector<int> indexes;
    for (const char* column : columns)
        indexes.append(column ? record.indexOf(QLatin1String(column)) : -1);
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        // The row is sized to `width`; cells that no listed column fills stay invalid QVariants.
        QVector<QVariant> row(width);
        for (int c = 0; c < indexes.size(); ++c) {
            if (indexes[c] < 0)
                continue;
            const QVariant value = q.value(indexes[c]);
            // A NULL ID converts to 0 through toLongLong.
            row[c] = c == idColumn ? QVariant(value.toLongLong())
                                   : QVariant(value.isNull() ? QString() : value.toString());
        }
        rows.append(row);
    }
    return rows;
}
} // namespace

QVector<QVector<QVariant>> LoadClientRegisterRows(Database& database) {
    return loadRows(
        database,
        QStringLiteral("SELECT id, nazwa, nip, kod, miasto, adres, regon, nrtel, nrfax, mail, "
                       "notatka FROM klienci"),
        {"nazwa", "nip", "kod", "miasto", "adres", "id", nullptr, "regon", "nrtel", "nrfax", "mail",
         "notatka"},
        ClientRegisterColumn::Id, ClientRegisterColumn::Count);
}

QVector<QVector<QVariant>> LoadClientPickerRows(Database& database) {
    // The row with ID -1 is left out of the picker.
    return loadRows(database, QStringLiteral("SELECT * FROM klienci WHERE ID<>-1"),
                    {"id", "nazwa", "nip", "adres", "kod", "miasto"}, ClientPickerColumn::Id,
                    ClientPickerColumn::Count);
}

namespace {
SearchBehaviour clientSearch(int name, int nip, QVector<int> addressColumns) {
    SearchFieldSpec nameField;
    nameField.filterColumns = {name};
    nameField.findColumn = name;
    nameField.sortColumn = name;
    nameField.typingClearsOthers = true;
    // Only the name field has this flag; the other two fields filter whatever the other fields
    // hold.
    nameField.filtersOnlyWhenOthersEmpty = true;

    SearchFieldSpec nipField;
    nipField.filterColumns = {nip};
    nipField.findColumn = nip;
    nipField.sortColumn = nip;
    // NIP text is matched as typed: not trimmed, blanks not turned into wildcards, and always as a
    // prefix whatever prefix mode says.
    nipField.trimmed = false;
    nipField.blanksAsWildcards = false;
    nipField.filterRule = MatchRule::AlwaysPrefix;
    nipField.findRule = MatchRule::AlwaysPrefix;
    nipField.typingClearsOthers = true;

    SearchFieldSpec addressField;
    // The address field filters across all the given columns, joined by OR; the first of them is
    // searched and sorted when filter mode is off.
    addressField.filterColumns = addressColumns;
    addressField.findColumn = addressColumns.first();
    addressField.sortColumn = addressColumns.first();
    addressField.trimmed = false;
    addressField.blanksAsWildcards = false;
    addressField.typingClearsOthers = true;

    // Every field clears the others on typing, and Enter with filter mode off finds the next match
    // after the cursor.
    return {{nameField, nipField, addressField}, true};
}
} // namespace

SearchBehaviour ClientRegisterSearchBehaviour() {
    return clientSearch(ClientRegisterColumn::Name, ClientRegisterColumn::Nip,
                        {ClientRegisterColumn::Address, ClientRegisterColumn::City,
                         ClientRegisterColumn::Postcode});
}

SearchBehaviour ClientPickerSearchBehaviour() {
    return clientSearch(
        ClientPickerColumn::Name, ClientPickerColumn::Nip,
        {ClientPickerColumn::Address, ClientPickerColumn::City, ClientPickerColumn::Postcode});
}

QString ClientDeleteQuestion(const QString& name) {
    // The name is trimmed for the question only.
    return QStringLiteral("Czy usunąć Klienta o nazwie \"") + name.trimmed() +
           QStringLiteral("\" ?");
}

bool DeleteClient(Database& database, qint64 id) {
    // A failed delete leaves the refresh mark untouched.
    if (!database.ExecuteSql(QStringLiteral("DELETE FROM klienci WHERE ID=?"), {id}))
        return false;
    database.TouchRefreshMark(QStringLiteral("klienci"));
    return true;
}

GridExport ClientRegisterExport(const IncrementalSearch& search, int nameWidthPx) {
    namespace C = ClientRegisterColumn;
    struct Exported {
        int column;
        QString header;
        int width;
    };
    // Widths are fixed pixel counts except the name column's; the order (postcode, city, address)
    // differs from the grid's column order.
    const QVector<Exported> exported = {
        {C::Name, QStringLiteral("Nazwa firmy"), nameWidthPx},
        {C::Nip, QStringLiteral("Nip firmy"), 100},
        {C::Postcode, QStringLiteral("Kod"), 60},
        {C::City, QStringLiteral("Miasto"), 100},
        {C::Address, QStringLiteral("Adres"), 150},
        {C::Regon, QStringLiteral("Regon"), 80},
        {C::Phone, QStringLiteral("Nr telefonu"), 80},
        {C::Fax, QStringLiteral("Nr faksu"), 80},
        {C::Mail, QStringLiteral("E-mail"), 100},
        {C::Note, QStringLiteral("Notatka"), 100},
    };
    GridExport grid;
    for (const auto& e : exported)
        grid.columns.append({e.header, e.width});
    for (int v = 0; v < search.visibleCount(); ++v) {
        QVector<QVariant> row;
        for (const auto& e : exported)
            row.append(search.cellText(v, e.column));
        grid.rows.append(row);
    }
    return grid;
}

} // namespace kw
