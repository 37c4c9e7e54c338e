/*
 * Keeps a row's fields in the order they were added and answers lookups by a linear scan that
 * ignores letter case, so the earliest field of a name wins.
 */
#include "printing/report/row_record.h"

namespace kw::report {

RowRecord::RowRecord(std::initializer_list<std::pair<QString, QString>> fields) {
    for (const auto& [name, value] : fields)
        add(name, value);
}

RowRecord& RowRecord::add(const QString& name, const QString& value) {
    fields_.append({name, value});
    return *this;
}

// The returned pointer points into fields_ and is used at once by value and contains, before any
// later add could move the vector's storage.
const RowRecord::Field* RowRecord::find(const QString& name) const {
    for (const Field& field : fields_)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

QString RowRecord::value(const QString& name) const {
    const Field* field = find(name);
    return field ? field->value : QString();
}

bool RowRecord::contains(const QString& name) const {
    return find(name) != nullptr;
}

} // namespace kw::report
