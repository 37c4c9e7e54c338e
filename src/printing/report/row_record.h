#pragma once

#include <QHash>
#include <QString>

// A row record: a tagged text, "<tag>value</tag>" elements one after another
// without separators or escaping (a value may hold "<").
namespace kw::report {

// The record's values by tag name case-folded; the first of two equal names wins.
// Text that does not form an element ends the reading.
QHash<QString, QString> parseRowRecord(const QString& record);

} // namespace kw::report
