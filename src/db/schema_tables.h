#pragma once

#include <QString>
#include <vector>

namespace kw {

class SqlDialect;

// The table layout, shared by the creation of new databases and the upgrade steps.
namespace schema {

// One column besides `ID`. `type` is literal SQL, or begins with "@memo", "@date" or
// "@boolean" for the back-end's own type name. `addedIn` is the upgrade step that adds
// the column to older databases (0: it has always been there). A column whose type
// changed keeps its earlier type until step `typeChangedIn`.
struct Column {
    const char* name;
    const char* type;
    int addedIn = 0;
    const char* earlierType = nullptr;
    int typeChangedIn = 0;
};

struct Table {
    QString name;
    std::vector<Column> columns;
};

const std::vector<Table>& tables();
const Table* findTable(const QString& name);
// The width of a text column in characters as the table layout declares it
// ("VARCHAR(n)"), matched case-insensitively; 0 for memo and non-text columns and for
// names the layout does not know. Edit fields and checks before storing use this, so
// nothing typed is refused or cut by the database later.
int textWidth(const QString& table, const QString& column);
// The most characters a field that types a value of `column` may take: the column's own
// width and that of every column the value is later copied into (the company's data into
// each document's firma_* columns, a client's into the document's klient_* columns), so a
// value that can be typed can always be stored. 0 when none of them is limited.
int inputWidth(const QString& table, const QString& column);
// The column's type in SQL, with the back-end's type names filled in.
QString typeText(const SqlDialect& dialect, const char* type);
// "name type" as the column was at schema version `version`.
QString columnDefinition(const SqlDialect& dialect, const Column& column, int version);

} // namespace schema
} // namespace kw
