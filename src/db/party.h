#pragma once

#include <QString>
#include <optional>
#include <utility>

class QSqlQuery;

namespace kw {

class ColumnValues;
class Database;

// A party to a document, the seller or the buyer: the fields a client row, the company
// row and each document hold under the same names (a document with the prefix "firma_"
// for the seller and "klient_" for the buyer).
struct Party {
    QString name; // may hold line breaks
    QString nipPrefix;
    QString nip;
    QString regon;
    QString address;
    QString postcode;
    QString city;
    QString email;

    bool operator==(const Party&) const = default;
};

// Column prefixes of the parties stored on a document.
inline const QString kSellerPrefix = QStringLiteral("firma_");
inline const QString kBuyerPrefix = QStringLiteral("klient_");

// The party in the current row of `row`: a client's or the company's own columns
// (no prefix), or a party stored on a document (kSellerPrefix, kBuyerPrefix). Texts
// trimmed; a column the row lacks (a document keeps no seller e-mail) reads as empty.
Party ReadParty(const QSqlQuery& row, const QString& prefix = QString());

// Whether a write of a party stores its e-mail too.
enum class PartyEmail { Written, Left };
// Appends the party's columns under `prefix`, texts trimmed.
void AddParty(ColumnValues& row, const Party& party, const QString& prefix, PartyEmail email);

// The client `clientId` as a party, or nothing when there is no such row. Throws DbError.
std::optional<Party> LoadClientParty(Database& database, qint64 clientId);
// The first client with exactly this (trimmed) name: its id and fields. Throws DbError.
std::optional<std::pair<qint64, Party>> FindClientByName(Database& database, const QString& name);

} // namespace kw
