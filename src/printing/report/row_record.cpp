#include "printing/report/row_record.h"

namespace kw::report {

QHash<QString, QString> parseRowRecord(const QString& record) {
    QHash<QString, QString> values;
    qsizetype pos = 0;
    while (pos < record.size() && record.at(pos) == QLatin1Char('<')) {
        const qsizetype nameEnd = record.indexOf(QLatin1Char('>'), pos + 1);
        if (nameEnd < 0)
            break;
        const QString tag = record.mid(pos + 1, nameEnd - pos - 1);
        const QString closing = QStringLiteral("</") + tag + QLatin1Char('>');
        const qsizetype valueEnd = record.indexOf(closing, nameEnd + 1);
        if (tag.isEmpty() || tag.startsWith(QLatin1Char('/')) || valueEnd < 0)
            break;
        const QString key = tag.toCaseFolded();
        if (!values.contains(key))
            values.insert(key, record.mid(nameEnd + 1, valueEnd - nameEnd - 1));
        pos = valueEnd + closing.size();
    }
    return values;
}

} // namespace kw::report
