#pragma once

#include <QString>
#include <QVector>
#include <initializer_list>
#include <utility>

// A row record: the named values of one row handed to a template's data band (an item
// line, a document of a statement). Values are kept as they are; nothing a value holds
// (tags, brackets, separators, line breaks) is ever read as a field or as another row.
namespace kw::report {

class RowRecord {
public:
    struct Field {
        QString name;
        QString value;
    };

    RowRecord() = default;
    RowRecord(std::initializer_list<std::pair<QString, QString>> fields);

    // Adds a field after the others. A second field of an equal name (letter case
    // aside) is kept but never read: the first one answers.
    RowRecord& add(const QString& name, const QString& value);

    // The value of a field, names compared without regard to letter case; empty text
    // when the record has no such field.
    QString value(const QString& name) const;
    bool contains(const QString& name) const;

    const QVector<Field>& fields() const { return fields_; }

private:
    const Field* find(const QString& name) const;

    QVector<Field> fields_;
};

using RowRecords = QVector<RowRecord>;

} // namespace kw::report
