#pragma once

#include <QString>
#include <QVector>

// The names a bill template can use: the report variables and row elements the bill
// printout hands to its template, the engine's counters and the objects the program
// sets by name. docs/template-fields.md is generated from this list (a test keeps the
// two equal and checks the list against what the printout really hands over).
namespace kw {

enum class TemplateFieldKind { Variable, RowElement, Counter, Object };

struct TemplateField {
    TemplateFieldKind kind;
    QString name;        // as the built-in layout writes it; matched case-insensitively
    QString description; // Polish, what the printout puts there
};

// Every name a bill template (a bill, a pro-forma bill, a receipt) can use.
const QVector<TemplateField>& BillTemplateFields();

// The text of docs/template-fields.md: the fields by kind with their descriptions, and
// the built-in bill layout named as the complete example (it uses every field).
QString TemplateFieldsMarkdown();

} // namespace kw
