#pragma once

#include "catalogues/import_table.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// Importing clients and goods from a loaded file: the fields a file column can be
// assigned to, the checks of every record and the write of all records at once.
namespace kw {

class Database;

enum class ImportKind { Clients, Goods };

// A target field: its list caption, the group box it sits in and whether it must be
// assigned before importing.
struct ImportField {
    QString caption;
    QString group;
    bool mandatory = false;
};

// The fields of a kind in the order of their lists; the mapping of an import has one
// entry per field: the file column it is taken from, or -1 ("-- Wybierz --").
const QVector<ImportField>& ImportFields(ImportKind kind);

namespace client_field {
enum { Name, Nip, Regon, Address, Postcode, City, Phone, Fax, Mail, Note, Count };
}
namespace goods_field {
enum { Name, Unit, Pkwiu, NrKat, Description, Price, Count };
}

inline const QString kNoColumnItem = QStringLiteral("-- Wybierz --");

// The items of every mapping list: "-- Wybierz --", then the trimmed header of every
// column of the file's first row in file order (item k stands for column k - 1).
QStringList ImportMappingItems(const ImportTable& table);

// Whether every mandatory field is assigned a column.
bool ImportMandatoryMapped(ImportKind kind, const QVector<int>& mapping);

// The window's texts.
QString ImportTitle(ImportKind kind);
QString ImportSubtitle(ImportKind kind);
QString ImportNote(ImportKind kind);
QString ImportProgressText(int record, int records);

// A record the import left out: its row as the grid numbers it (the header is row 1)
// and why.
struct SkippedRecord {
    int row = 0;
    QString reason;
};

// A value longer than its column, stored cut to the column's width: its row (numbered as
// for SkippedRecord), the field's caption without the colon, the value as in the file
// and the width it was cut to.
struct CutValue {
    int row = 0;
    QString field;
    QString value;
    int width = 0;
};

struct ImportOutcome {
    int imported = 0;
    int skipped = 0;
    int cut = 0; // values stored cut, in the imported records
    bool cancelled = false;
    QVector<SkippedRecord> firstSkipped; // at most kListedSkipped
    QVector<CutValue> firstCut;          // at most kListedCut
};

constexpr int kListedSkipped = 10;
constexpr int kListedCut = 30;

// Told before each record (from 1) of all `records`; returning false cancels the import.
using ImportProgress = std::function<bool(int record, int records)>;

// Imports every record row of `table` in one transaction: records that fail the checks
// are skipped and counted, the others appended. A cancel rolls everything back. After
// a completed import the refresh mark of the table ("klienci" or "towary") is touched.
// Throws DbError when the database fails (then nothing is stored).
ImportOutcome RunImport(Database& database, ImportKind kind, const ImportTable& table,
                        const QVector<int>& mapping, const ImportProgress& progress = {});

// The closing message: the success text, the counts, the first skipped rows and the
// first cut values (with the number of those not listed).
QString ImportClosingMessage(const ImportOutcome& outcome);

} // namespace kw
