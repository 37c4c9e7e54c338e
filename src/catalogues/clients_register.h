#pragma once

#include "catalogues/catalogue_search.h"
#include "catalogues/export_xlsx.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kw {

class Database;

// Grid columns of the client register.
namespace ClientRegisterColumn {
enum : int {
    Name,
    Nip,
    Postcode,
    City,
    Address,
    Id,
    Options,
    Regon,
    Phone,
    Fax,
    Mail,
    Note, // the client editor's note (`notatka`)
    Count
};
}
// Grid columns of the client picker.
namespace ClientPickerColumn {
enum : int { Id, Name, Nip, Address, Postcode, City, Options, Count };
}
// Search fields of both windows, in this order.
namespace ClientSearchField {
enum : int { Name, Nip, Address };
}

QVector<QVector<QVariant>> LoadClientRegisterRows(Database& database);
QVector<QVector<QVariant>> LoadClientPickerRows(Database& database);
SearchBehaviour ClientRegisterSearchBehaviour();
SearchBehaviour ClientPickerSearchBehaviour();

// The confirmation asked before a delete.
QString ClientDeleteQuestion(const QString& name);
// Deletes the client (documents keep their own copy of the buyer) and touches the mark.
// False when the database refused; database.lastError() says why and nothing changed.
bool DeleteClient(Database& database, qint64 id);

// The register's rows the filter lets through, with the export columns (name, NIP,
// postcode, city, address, REGON, telephone, fax, e-mail, note), every column headed.
GridExport ClientRegisterExport(const IncrementalSearch& search, int nameWidthPx);

} // namespace kw
