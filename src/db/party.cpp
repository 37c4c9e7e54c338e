/*
 * Maps the eight Party fields to their column names once, in kPartyColumns, and walks that one
 * table both to read a party out of a query row and to append one to a row being written. A prefix
 * places the party among a document's columns. The two loaders select a client row by id or by
 * trimmed name and pass the positioned query to ReadParty.
 */
#include "db/party.h"

#include "core/values.h"
#include "db/database.h"
#include "db/table_write.h"

#include <QSqlQuery>

namespace kw {

namespace {

struct PartyColumn {
    const char* column;
    // The member this column fills, so one loop serves both reading and writing.
    QString Party::*field;
};

const PartyColumn kPartyColumns[] = {
    {"nazwa", &Party::name},  {"nip-prefix", &Party::nipPrefix}, {"nip", &Party::nip},
    {"regon", &Party::regon}, {"adres", &Party::address},        {"kod", &Party::postcode},
    {"miasto", &Party::city}, {"mail", &Party::email},
};

bool isEmail(const PartyColumn& column) {
    return column.field == &Party::email;
}

} // namespace

Party ReadParty(const QSqlQuery& row, const QString& prefix) {
    Party party;
    for (const PartyColumn& column : kPartyColumns)
        party.*column.field = ColumnText(row, prefix + QLatin1String(column.column));
    return party;
}

// PartyEmail::Left drops only the mail entry: with prefix "firma_" seven columns are appended,
// firma_nazwa through firma_miasto, in table order.
void AddParty(ColumnValues& row, const Party& party, const QString& prefix, PartyEmail email) {
    for (const PartyColumn& column : kPartyColumns)
        if (!isEmail(column) || email == PartyEmail::Written)
            row.addText(prefix + QLatin1String(column.column), party.*column.field);
}

std::optional<Party> LoadClientParty(Database& database, qint64 clientId) {
    QSqlQuery query =
        database.OpenQuery(QStringLiteral("SELECT * FROM klienci WHERE ID=?"), {clientId});
    if (!query.next())
        return std::nullopt;
    return ReadParty(query);
}

std::optional<std::pair<qint64, Party>> FindClientByName(Database& database, const QString& name) {
    QSqlQuery query = database.OpenQuery(
        QStringLiteral("SELECT * FROM klienci WHERE nazwa=? ORDER BY ID"), {name.trimmed()});
    if (!query.next())
        return std::nullopt;
    return std::make_pair(qint64(ValueToInteger(query.value(QStringLiteral("ID")))),
                          ReadParty(query));
}

} // namespace kw
