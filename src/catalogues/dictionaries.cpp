/*
 * Reads and writes the rows of table slowniki, where the column typ separates units, payment
 * methods, bank accounts and document registers. It turns those rows into selection lists, rows
 * for the dictionaries window and entries for the editors. Every kind filter goes through kKindIs
 * and kindParam, so a kind is compared with LOWER(typ) after it is trimmed and lower-cased. The
 * list builders share one selection rule in appendSelectable. The default mark is written as -1
 * and cleared as 0: ToggleDefaultMark clears it for a whole kind inside a transaction before
 * marking one row, and a new row gets a mark only through newEntryDefaultMark. Both savers check
 * the name's length before they update an existing row or insert a new one.
 */
#include "catalogues/dictionaries.h"

#include "company/company_data.h"
#include "core/values.h"
#include "db/database.h"
#include "db/polish_collation.h"
#include "db/schema_tables.h"
#include "db/table_write.h"

#include <QSqlQuery>
#include <algorithm>

namespace kw {
namespace {

// The table that CheckTextLimit, UpdateRow and InsertRow are given; the SQL text elsewhere names
// slowniki directly.
const QString kTable = QStringLiteral("slowniki");

// The kind compared without regard to letter case.
const QString kKindIs = QStringLiteral("LOWER(typ)=?");

// Lower-cased so that it matches the LOWER(typ) side of kKindIs; for example, " SpoPla" becomes
// "spopla".
QVariant kindParam(const QString& kind) {
    return kind.trimmed().toLower();
}

// Names in Polish alphabetical order, without regard to letter case.
QString byName(Database& database) {
    return PolishOrder(database, QStringLiteral("nazwa"));
}

// Any non-zero value counts, so both the -1 this file writes and a 1 read as a default; a null
// converts to 0 and reads as unset.
bool isTrue(const QVariant& value) {
    return value.toInt() != 0;
}

// Fills `list` from a query whose columns are ID, nazwa, domyslny[, dni], applying the
// common selection rule: the entry `selectedId` when it is 0 or more, the default one
// when it is -1; the last qualifying row wins.
void appendSelectable(ItemList& list, QSqlQuery& query, qint64 selectedId, bool withDays) {
    // With selectedId -1 and rows A (mark 0), B (-1) and C (-1), both B and C qualify and C's
    // index is kept. With selectedId -2 or lower nothing qualifies, and list.selected keeps
    // whatever it held before. Indexes count the items already in the list, such as "Wszystkie".
    while (query.next()) {
        ListItem item;
        item.id = query.value(0).toLongLong();
        item.text = ValueToText(query.value(1));
        if (withDays)
            item.days = static_cast<int>(ValueToInteger(query.value(3)));
        const bool qualifies = (selectedId >= 0 && item.id == selectedId) ||
                               (selectedId == -1 && isTrue(query.value(2)));
        list.items.append(item);
        if (qualifies)
            list.selected = list.items.size() - 1;
    }
}

// The fixed first item keeps the ListItem id of -1 and stays chosen unless an entry has the ID
// selectedId; these tables have no default mark, so -1 simply leaves the first item chosen.
ItemList namedList(Database& database, const QString& firstItem, const QString& table,
                   qint64 selectedId) {
    ItemList list;
    list.items.append({firstItem});
    list.selected = 0;
    QSqlQuery query = database.OpenQuery(
        QStringLiteral("SELECT ID, nazwa FROM %1 ORDER BY %2").arg(table, byName(database)));
    while (query.next()) {
        list.items.append({ValueToText(query.value(1)), query.value(0).toLongLong()});
        if (selectedId >= 0 && list.items.last().id == selectedId)
            list.selected = list.items.size() - 1;
    }
    return list;
}

// -1 both when no value comes back and when the value is null.
qint64 firstId(Database& database, const QString& sql, const QVariantList& params) {
    const QVariant id = database.scalar(sql, params);
    return id.isValid() && !id.isNull() ? id.toLongLong() : -1;
}

bool rowExists(Database& database, qint64 id) {
    // The savers use this to choose between an update and an insert, so an ID that no row has,
    // such as -1, leads to a new row.
    return database.scalar(QStringLiteral("SELECT ID FROM slowniki WHERE ID=?"), {id}).isValid();
}

// The mark a new entry of `kind` is stored with: the default only when its kind has no
// default yet (registers: among the bill registers the window adds), so a kind never
// gains a second default from a window. The column default itself stays for the rows
// the database is created with.
int newEntryDefaultMark(Database& database, const QString& kind) {
    // For registers only the bill registers (TypDok 'RA') are looked at for an existing default,
    // matching what DictionaryRows lists. For example, units that already have a default give 0,
    // and a kind with no default gives -1.
    const bool registers = kind.compare(dict::kRegisters, Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("SELECT ID FROM slowniki WHERE %1 AND domyslny<>0").arg(kKindIs);
    if (registers)
        sql += QStringLiteral(" AND TypDok='RA'");
    const bool hasDefault =
        database.scalar(sql + QStringLiteral(" LIMIT 1"), {kindParam(kind)}).isValid();
    return hasDefault ? 0 : -1;
}

// Nothing is cut: a text longer than its column is refused (the editors never let one
// be typed).
DictionaryColumn defaultColumn(const QString& header) {
    // The column reads domyslny, is 60 pixels wide and is shown as a check box.
    return {header, QStringLiteral("domyslny"), 60, true};
}

} // namespace

// Null for -1 or for an index past the end, so callers test it before they read the item.
const ListItem* ItemList::current() const {
    return selected >= 0 && selected < items.size() ? &items.at(selected) : nullptr;
}

ItemList UnitItems(Database& database, qint64 selectedId) {
    // No "all" item and no document kind; entries are ordered by ID, and the selection follows
    // appendSelectable.
    return DictionaryItems(database, selectedId, dict::kUnits, false);
}

ItemList PaymentMethodItems(Database& database, qint64 selectedId) {
    // There is no fixed first item here, so list.selected stays -1 when no method qualifies.
    ItemList list;
    QSqlQuery query = database.OpenQuery(
        QStringLiteral("SELECT ID, nazwa, domyslny, dni FROM slowniki WHERE %1 ORDER BY dni, %2")
            .arg(kKindIs, byName(database)),
        {kindParam(dict::kPaymentMethods)});
    appendSelectable(list, query, selectedId, true);
    return list;
}

ItemList ClientItems(Database& database, qint64 selectedId) {
    return namedList(database, kChooseClientItem, QStringLiteral("klienci"), selectedId);
}

ItemList GoodsItems(Database& database, qint64 selectedId) {
    return namedList(database, kChooseGoodsItem, QStringLiteral("towary"), selectedId);
}

// The document kind is trimmed, and a blank one adds no TypDok filter. With withAll, "Wszystkie"
// takes index 0, so qualifying entries are counted from 1, and the selection is then forced back
// to 0.
ItemList DictionaryItems(Database& database, qint64 selectedId, const QString& kind, bool withAll,
                         const QString& documentKind) {
    ItemList list;
    if (withAll)
        list.items.append({kAllRegistersItem});
    QString sql =
        QStringLiteral("SELECT ID, nazwa, domyslny, dni FROM slowniki WHERE %1").arg(kKindIs);
    QVariantList params{kindParam(kind)};
    if (!documentKind.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND TypDok=?");
        params << documentKind.trimmed();
    }
    QSqlQuery query = database.OpenQuery(sql + QStringLiteral(" ORDER BY ID"), params);
    appendSelectable(list, query, selectedId, true);
    if (withAll)
        list.selected = 0;
    return list;
}

// An account matches only when both its name and its number are exactly equal to the arguments,
// with no trimming. The default mark is used only when both arguments are empty.
ItemList BankAccountItems(Database& database, const QString& accountName,
                          const QString& accountNumber) {
    ItemList list;
    list.items.append({kChooseAccountItem});
    list.selected = 0;
    const bool noneGiven = accountName.isEmpty() && accountNumber.isEmpty();
    QSqlQuery query = database.OpenQuery(
        QStringLiteral("SELECT ID, nazwa, nrkonta, domyslny FROM slowniki WHERE %1 ORDER BY %2")
            .arg(kKindIs, byName(database)),
        {kindParam(dict::kBankAccounts)});
    while (query.next()) {
        ListItem item;
        item.id = query.value(0).toLongLong();
        item.text = ValueToText(query.value(1));
        item.accountNumber = ValueToText(query.value(2));
        const bool sameAccount = accountName == item.text && accountNumber == item.accountNumber;
        list.items.append(item);
        if (sameAccount || (noneGiven && isTrue(query.value(3))))
            list.selected = list.items.size() - 1;
    }
    // A selection still at 0 means no entry matched. The stored account is appended only when both
    // its name and its number are given; with just one of them, "Wybierz konto" stays chosen. The
    // appended item has id -1.
    if (list.selected == 0 && !accountName.isEmpty() && !accountNumber.isEmpty()) {
        // The account stored on a document is no longer in the dictionary.
        ListItem kept;
        kept.text = accountName;
        kept.accountNumber = accountNumber;
        list.items.append(kept);
        list.selected = list.items.size() - 1;
    }
    return list;
}

QString DictionaryNameById(Database& database, qint64 id) {
    return ValueToText(
        database.scalar(QStringLiteral("SELECT nazwa FROM slowniki WHERE ID=?"), {id}));
}

// The name is trimmed and compared exactly; when several entries share it, the lowest ID is
// returned.
qint64 DictionaryIdByTypeAndName(Database& database, const QString& name, const QString& kind) {
    return firstId(
        database,
        QStringLiteral("SELECT ID FROM slowniki WHERE %1 AND nazwa=? ORDER BY ID LIMIT 1")
            .arg(kKindIs),
        {kindParam(kind), name.trimmed()});
}

qint64 DictionaryIdByName(Database& database, const QString& name) {
    return firstId(database,
                   QStringLiteral("SELECT ID FROM slowniki WHERE nazwa=? ORDER BY ID LIMIT 1"),
                   {name.trimmed()});
}

int PaymentDaysByName(Database& database, const QString& name) {
    const QVariant days = database.scalar(
        QStringLiteral("SELECT dni FROM slowniki WHERE nazwa=? AND %1 ORDER BY ID LIMIT 1")
            .arg(kKindIs),
        {name.trimmed(), kindParam(dict::kPaymentMethods)});
    return static_cast<int>(ValueToInteger(days));
}

// ---- the dictionaries window ----

const QVector<DictionaryView>& DictionaryViews() {
    // Built on the first call and shared afterwards. In every view, defaultMarkColumn is the index
    // of its defaultColumn entry: 2 for registers (after Opis and Rejestr), 1 for units, and 2 for
    // payment methods and bank accounts. Reordering the columns means changing that index as well.
    static const QVector<DictionaryView> views{
        {dict::kRegisters,
         QStringLiteral("Rejestry Rachunku"),
         QStringLiteral("Rejestr dokumentów"),
         {{QStringLiteral("Opis"), QString(), 250, false, QStringLiteral("Rejestr rachunku")},
          {QStringLiteral("Rejestr"), QStringLiteral("nazwa"), 100},
          defaultColumn(QStringLiteral("domyślny")),
          {QStringLiteral("TypDok"), QStringLiteral("typ"), 0}},
         2},
        {dict::kUnits,
         QStringLiteral("Jednostki miary"),
         QStringLiteral("Jednostki miary"),
         {{QStringLiteral("Nazwa jednostki miary"), QStringLiteral("nazwa"), 350},
          defaultColumn(QStringLiteral("Domyślny"))},
         1},
        {dict::kPaymentMethods,
         QStringLiteral("Formy płatności"),
         QStringLiteral("Formy płatności"),
         {{QStringLiteral("Sposób płatności"), QStringLiteral("nazwa"), 300},
          {QStringLiteral("Dni"), QStringLiteral("dni"), 50},
          defaultColumn(QStringLiteral("Domyślny"))},
         2},
        {dict::kBankAccounts,
         QStringLiteral("Konta bankowe"),
         QStringLiteral("Konta bankowe"),
         {{QStringLiteral("Nazwa banku"), QStringLiteral("nazwa"), 160},
          {QStringLiteral("Nr. konta bankowego"), QStringLiteral("nrkonta"), 190},
          defaultColumn(QStringLiteral("Domyślny"))},
         2},
    };
    return views;
}

// An unknown kind falls back to the first view, registers, so a reference is always returned.
const DictionaryView& DictionaryViewFor(const QString& kind) {
    for (const DictionaryView& view : DictionaryViews()) {
        if (view.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return view;
    }
    return DictionaryViews().first();
}

// Registers are limited to TypDok 'RA', as in newEntryDefaultMark; the other kinds list every row
// of the kind.
QVector<DictionaryRow> DictionaryRows(Database& database, const QString& kind) {
    const bool registers = kind.compare(dict::kRegisters, Qt::CaseInsensitive) == 0;
    QString sql =
        QStringLiteral(
            "SELECT ID, typ, nazwa, dni, nrkonta, domyslny, TypDok FROM slowniki WHERE %1")
            .arg(kKindIs);
    if (registers)
        sql += QStringLiteral(" AND TypDok='RA'");
    QSqlQuery query = database.OpenQuery(sql + QStringLiteral(" ORDER BY ") + byName(database),
                                         {kindParam(kind)});
    QVector<DictionaryRow> rows;
    while (query.next()) {
        DictionaryRow row;
        row.id = query.value(0).toLongLong();
        row.kind = ValueToText(query.value(1));
        row.name = ValueToText(query.value(2));
        row.days = static_cast<int>(ValueToInteger(query.value(3)));
        row.accountNumber = ValueToText(query.value(4));
        row.isDefault = isTrue(query.value(5));
        row.documentKind = ValueToText(query.value(6));
        rows.append(row);
    }
    return rows;
}

void ToggleDefaultMark(Database& database, const QString& kind, qint64 id) {
    const bool registers = kind.compare(dict::kRegisters, Qt::CaseInsensitive) == 0;
    Database::Transaction transaction(database);
    // Read inside the transaction so that the decision and both updates act on the same stored
    // mark; when no row has this ID, the function returns before anything is written.
    const QVariant stored =
        database.scalar(QStringLiteral("SELECT domyslny FROM slowniki WHERE ID=?"), {id});
    if (!stored.isValid())
        return;
    const bool wasDefault = isTrue(stored);
    if (registers && wasDefault)
        return; // a register can't be left without a default from here
    // Clearing comes before marking, so a kind never has two defaults. For registers this clears
    // every register of any document kind. Example: if unit A is the default and B is clicked, A
    // becomes 0 and B becomes -1; if A is clicked instead, every unit ends at 0.
    database.execute(QStringLiteral("UPDATE slowniki SET domyslny=0 WHERE %1").arg(kKindIs),
                     {kindParam(kind)});
    if (!wasDefault) {
        database.execute(
            QStringLiteral("UPDATE slowniki SET domyslny=-1 WHERE ID=? AND %1").arg(kKindIs),
            {id, kindParam(kind)});
    }
    transaction.commit();
}

void DeleteDictionaryEntry(Database& database, qint64 id) {
    database.execute(QStringLiteral("DELETE FROM slowniki WHERE ID=?"), {id});
}

// ---- the editors ----

int DictionaryNameLimit(const QString& kind) {
    // A name is copied onto documents, so it takes what the narrowest column it is
    // stored in holds.
    const auto narrowest = [](const QString& documentTable, const QString& documentColumn) {
        // A name longer than the narrower of its own column and the document column it is copied
        // into could not be stored on a document.
        return std::min(schema::textWidth(QStringLiteral("slowniki"), QStringLiteral("nazwa")),
                        schema::textWidth(documentTable, documentColumn));
    };
    // Any kind other than payment methods, bank accounts or units, registers included, gets the
    // width of the register column on bills.
    if (kind.compare(dict::kPaymentMethods, Qt::CaseInsensitive) == 0)
        return narrowest(QStringLiteral("rachunki"), QStringLiteral("SpoPla_nazwa"));
    if (kind.compare(dict::kBankAccounts, Qt::CaseInsensitive) == 0)
        return BankAccountNameWidth();
    if (kind.compare(dict::kUnits, Qt::CaseInsensitive) == 0)
        return narrowest(QStringLiteral("rachunki_pozycje"), QStringLiteral("JedMia_nazwa"));
    return narrowest(QStringLiteral("rachunki"), QStringLiteral("Rej"));
}

int BankAccountNumberLimit() {
    return BankAccountNumberWidth();
}

// nullopt when no row has this ID; the kind is returned as it is stored, not lower-cased.
std::optional<DictionaryEntry> LoadDictionaryEntry(Database& database, qint64 id) {
    QSqlQuery query = database.OpenQuery(
        QStringLiteral("SELECT ID, typ, nazwa, dni, nrkonta FROM slowniki WHERE ID=?"), {id});
    if (!query.next())
        return std::nullopt;
    DictionaryEntry entry;
    entry.id = query.value(0).toLongLong();
    entry.kind = ValueToText(query.value(1));
    entry.name = ValueToText(query.value(2));
    entry.days = static_cast<int>(ValueToInteger(query.value(3)));
    entry.accountNumber = ValueToText(query.value(4));
    return entry;
}

qint64 SaveDictionaryEntry(Database& database, const DictionaryEntry& entry) {
    const QString name = entry.name.trimmed();
    // The trimmed name is checked against the kind's limit before any row is written.
    CheckTextLimit(kTable, QStringLiteral("nazwa"), DictionaryNameLimit(entry.kind), name);
    // TypDok is always written as 'RA', whatever the kind. The account number is not part of this
    // row.
    ColumnValues row{{QStringLiteral("nazwa"), name},
                     {QStringLiteral("dni"), entry.days},
                     {QStringLiteral("typ"), entry.kind},
                     {QStringLiteral("TypDok"), QStringLiteral("RA")}};
    // An update leaves domyslny as it is; only a new row gets a mark, from newEntryDefaultMark.
    if (rowExists(database, entry.id)) {
        UpdateRow(database, kTable, entry.id, row);
        return entry.id;
    }
    return InsertRow(
        database, kTable,
        row.add(QStringLiteral("domyslny"), newEntryDefaultMark(database, entry.kind)));
}

// Checked in this order, so a blank name is reported before a blank number. A same-named account
// that has this very ID is not a duplicate. For example, when editing account 7, a match with ID 7
// gives None and a match with ID 9 gives DuplicateName; a new account (-1) clashes with any match.
BankAccountProblem CheckBankAccount(Database& database, qint64 id, const QString& name,
                                    const QString& number) {
    if (name.trimmed().isEmpty())
        return BankAccountProblem::MissingName;
    if (number.trimmed().isEmpty())
        return BankAccountProblem::MissingNumber;
    const qint64 sameName = DictionaryIdByTypeAndName(database, name, dict::kBankAccounts);
    if (sameName != -1 && sameName != id)
        return BankAccountProblem::DuplicateName;
    return BankAccountProblem::None;
}

qint64 SaveBankAccount(Database& database, qint64 id, const QString& name, const QString& number) {
    // Both texts are checked before anything is written: the name against the bank name limit and
    // the number against the number width.
    CheckTextLimit(kTable, QStringLiteral("nazwa"), DictionaryNameLimit(dict::kBankAccounts),
                   name.trimmed());
    CheckTextLimit(kTable, QStringLiteral("nrkonta"), BankAccountNumberLimit(), number.trimmed());
    ColumnValues row;
    row.add(QStringLiteral("typ"), dict::kBankAccounts);
    row.addText(QStringLiteral("nazwa"), name);
    row.addText(QStringLiteral("nrkonta"), number);
    // As with other entries, an existing account keeps its default mark, and only a new one gets a
    // mark from newEntryDefaultMark.
    if (rowExists(database, id)) {
        UpdateRow(database, kTable, id, row);
        return id;
    }
    return InsertRow(
        database, kTable,
        row.add(QStringLiteral("domyslny"), newEntryDefaultMark(database, dict::kBankAccounts)));
}

} // namespace kw
