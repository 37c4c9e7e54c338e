#include "catalogues/import_number_format.h"
#include "catalogues/import_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <zip.h>

// An .xlsx workbook is a zip archive of XML parts: xl/workbook.xml names the sheets,
// xl/_rels/workbook.xml.rels says which part holds each, xl/sharedStrings.xml keeps the
// texts that cells refer to by number. Each part is parsed as it is decompressed.
namespace kw {

namespace {

// The largest XML part read (a guard against archives that unpack to huge sizes).
constexpr qint64 kMaxPartBytes = 512LL * 1024 * 1024;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

QString damagedText(const QString& path) {
    return QStringLiteral("Plik \"%1\" nie jest poprawnym skoroszytem XLSX.")
        .arg(ImportFileName(path));
}

// What a part's parser is told, element by element (local names, no prefixes).
struct XmlEvents {
    std::function<void(QStringView name, const QXmlStreamAttributes& attributes)> start;
    std::function<void(QStringView name)> end;
    std::function<void(QStringView text)> text;
};

class ZipArchive {
public:
    explicit ZipArchive(const QString& path)
        : path_(path) {
        int error = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!zip_)
            throw ImportFileError(damagedText(path));
    }
    ~ZipArchive() {
        if (zip_)
            zip_discard(zip_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const {
        return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0;
    }

    // Parses the part, handing every element and text to `events`.
    void parse(const QString& name, const XmlEvents& events) const {
        zip_file_t* file = zip_fopen(zip_, name.toUtf8().constData(), 0);
        if (!file)
            throw ImportFileError(damagedText(path_));
        QXmlStreamReader xml;
        qint64 total = 0;
        char buffer[64 * 1024];
        try {
            for (;;) {
                const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
                if (n < 0)
                    throw ImportFileError(damagedText(path_));
                if (n == 0)
                    break;
                total += n;
                if (total > kMaxPartBytes)
                    throw ImportFileError(
                        QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));
                xml.addData(QByteArray(buffer, n));
                drain(xml, events);
            }
        } catch (...) {
            zip_fclose(file);
            throw;
        }
        zip_fclose(file);
        if (xml.hasError() || !xml.atEnd())
            throw ImportFileError(damagedText(path_));
    }

private:
    void drain(QXmlStreamReader& xml, const XmlEvents& events) const {
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (xml.hasError()) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return; // more data comes with the next piece
                throw ImportFileError(damagedText(path_));
            }
            if (token == QXmlStreamReader::StartElement && events.start)
                events.start(xml.name(), xml.attributes());
            else if (token == QXmlStreamReader::EndElement && events.end)
                events.end(xml.name());
            else if (token == QXmlStreamReader::Characters && events.text)
                events.text(xml.text());
        }
    }

    QString path_;
    zip_t* zip_ = nullptr;
};

// The value of the attribute `name` in any namespace; valid as long as `attributes`.
QStringView attributeView(const QXmlStreamAttributes& attributes, QLatin1String name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == name)
            return a.value();
    return {};
}

QString attribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    return attributeView(attributes, name).toString();
}

// How the workbook shows numbers: the number format of each cell format, by the index
// that a cell's "s" attribute gives, and the workbook's date system.
struct NumberStyles {
    QVector<CellNumberFormat> cellFormats;
    bool date1904 = false;

    const CellNumberFormat& of(int style) const {
        static const CellNumberFormat general;
        return style >= 0 && style < cellFormats.size() ? cellFormats[style] : general;
    }
};

bool isTrue(const QString& value) {
    return value == QLatin1String("1") ||
           value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// xl/styles.xml: the codes of the workbook's own number formats and, in the list of cell
// formats, the number format each one uses (a built-in one when no code is written).
void readNumberStyles(const ZipArchive& zip, NumberStyles& styles) {
    const QString part = QStringLiteral("xl/styles.xml");
    if (!zip.has(part))
        return;
    QHash<int, QString> codes;
    QVector<int> formatIds;
    bool inCellFormats = false;
    zip.parse(part,
              {[&](QStringView name, const QXmlStreamAttributes& attributes) {
                   if (name == QLatin1String("numFmt"))
                       codes.insert(attribute(attributes, QLatin1String("numFmtId")).toInt(),
                                    attribute(attributes, QLatin1String("formatCode")));
                   else if (name == QLatin1String("cellXfs"))
                       inCellFormats = true;
                   else if (inCellFormats && name == QLatin1String("xf"))
                       formatIds.append(attribute(attributes, QLatin1String("numFmtId")).toInt());
               },
               [&](QStringView name) {
                   if (name == QLatin1String("cellXfs"))
                       inCellFormats = false;
               },
               {}});
    for (int id : formatIds) {
        const auto code = codes.constFind(id);
        styles.cellFormats.append(code != codes.constEnd() ? CellNumberFormat::fromCode(*code)
                                                           : CellNumberFormat::builtIn(id));
    }
}

// The part that holds the first worksheet; notes the workbook's date system.
QString firstSheetPart(const ZipArchive& zip, NumberStyles& styles) {
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    QString relationId;
    zip.parse(QStringLiteral("xl/workbook.xml"),
              {[&](QStringView name, const QXmlStreamAttributes& attributes) {
                   if (name == QLatin1String("sheet") && relationId.isEmpty())
                       relationId = attribute(attributes, QLatin1String("id"));
                   else if (name == QLatin1String("workbookPr"))
                       styles.date1904 = isTrue(attribute(attributes, QLatin1String("date1904")));
               },
               {},
               {}});
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (relationId.isEmpty() || !zip.has(rels))
        return fallback;
    QString target;
    zip.parse(rels, {[&](QStringView name, const QXmlStreamAttributes& attributes) {
                         if (name == QLatin1String("Relationship") &&
                             attribute(attributes, QLatin1String("Id")) == relationId)
                             target = attribute(attributes, QLatin1String("Target"));
                     },
                     {},
                     {}});
    if (target.isEmpty())
        return fallback;
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

QStringList sharedStrings(const ZipArchive& zip) {
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!zip.has(part))
        return strings;
    QString current;
    bool inText = false;
    int phonetic = 0; // reading hints (rPh) are not part of the text
    zip.parse(part, {[&](QStringView name, const QXmlStreamAttributes&) {
                         if (name == QLatin1String("si"))
                             current.clear();
                         else if (name == QLatin1String("rPh"))
                             ++phonetic;
                         else if (name == QLatin1String("t"))
                             inText = phonetic == 0;
                     },
                     [&](QStringView name) {
                         if (name == QLatin1String("t")) {
                             inText = false;
                         } else if (name == QLatin1String("rPh")) {
                             --phonetic;
                         } else if (name == QLatin1String("si")) {
                             if (strings.size() >= ImportTable::kMaxCells)
                                 throw ImportFileError(
                                     QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));
                             strings.append(current);
                         }
                     },
                     [&](QStringView text) {
                         if (inText)
                             current.append(text);
                     }});
    return strings;
}

// A shared-string index; -1 when the text is none. Plain digits, as every workbook
// writes them, are read here without the general number parse.
int indexValue(QStringView text) {
    const bool digits =
        !text.isEmpty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    if (digits) {
        int number = 0;
        for (const QChar c : text)
            number = number * 10 + (c.unicode() - u'0');
        return number;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : -1;
}

// "B7" -> column 1; -1 when the reference has no letters.
int columnOfReference(QStringView reference) {
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// Builds the table from a worksheet part, cell by cell.
class SheetBuilder {
public:
    SheetBuilder(ImportTable& table, const QStringList& strings, const NumberStyles& styles,
                 const QString& path)
        : table_(table)
        , strings_(strings)
        , styles_(styles)
        , path_(path) {}

    void start(QStringView name, const QXmlStreamAttributes& attributes) {
        if (name == QLatin1String("row"))
            startRow(attribute(attributes, QLatin1String("r")));
        else if (name == QLatin1String("c") && inRow_)
            startCell(attributes);
        else if (inCell_ &&
                 (name == QLatin1String("v") || (name == QLatin1String("t") && phonetic_ == 0)))
            inValue_ = hasValue_ = true;
        else if (inCell_ && name == QLatin1String("f"))
            formula_ = true;
        else if (inCell_ && name == QLatin1String("rPh"))
            ++phonetic_;
    }

    void end(QStringView name) {
        if (name == QLatin1String("v") || name == QLatin1String("t"))
            inValue_ = false;
        else if (name == QLatin1String("rPh"))
            --phonetic_;
        else if (name == QLatin1String("c") && inCell_)
            endCell();
        else if (name == QLatin1String("row") && inRow_)
            endRow();
    }

    void text(QStringView text) {
        if (inValue_)
            value_.append(text);
    }

private:
    void startRow(const QString& number) {
        bool ok = false;
        int row = number.toInt(&ok);
        if (!ok || row <= lastRow_)
            row = lastRow_ + 1;
        if (row > kMaxRows)
            throw ImportFileError(damagedText(path_));
        // Rows the sheet leaves out stay in the table as empty rows, so that every row
        // keeps its number.
        for (int gap = lastRow_ + 1; gap < row; ++gap) {
            table_.beginRow();
            table_.appendCell(QStringView());
            table_.endRow();
        }
        lastRow_ = row;
        table_.beginRow();
        inRow_ = true;
        cells_ = 0;
    }

    void startCell(const QXmlStreamAttributes& attributes) {
        column_ = columnOfReference(attributeView(attributes, QLatin1String("r")));
        if (column_ < 0)
            column_ = cells_;
        if (column_ >= kMaxColumns)
            throw ImportFileError(damagedText(path_));
        type_ = attributeView(attributes, QLatin1String("t")).toString();
        style_ = attributeView(attributes, QLatin1String("s")).toInt();
        value_.clear();
        inCell_ = true;
        formula_ = hasValue_ = false;
    }

    void endCell() {
        inCell_ = false;
        if (column_ < cells_)
            return; // a cell out of order is left out
        while (cells_ < column_) {
            table_.appendCell(QStringView());
            ++cells_;
        }
        // A formula saved without its result, or whose result is an error, has no value
        // to take.
        if ((formula_ && !hasValue_) || type_ == QLatin1String("e"))
            table_.appendMissingCell(value_);
        else
            table_.appendCell(cellText());
        ++cells_;
    }

    void endRow() {
        if (cells_ == 0)
            table_.appendCell(QStringView());
        table_.endRow();
        inRow_ = false;
    }

    QString cellText() const {
        if (type_ == QLatin1String("s")) {
            const int index = indexValue(QStringView(value_).trimmed());
            return index >= 0 && index < strings_.size() ? strings_[index] : QString();
        }
        if (type_.isEmpty() || type_ == QLatin1String("n")) {
            bool ok = false;
            const double number = value_.trimmed().toDouble(&ok);
            return ok ? styles_.of(style_).text(number, styles_.date1904) : value_;
        }
        if (type_ == QLatin1String("b"))
            return SpreadsheetBooleanText(value_.trimmed() == QLatin1String("1"));
        if (type_ == QLatin1String("d"))
            return isoDateText(value_.trimmed());
        return value_; // inline and formula texts
    }

    // An ISO 8601 date cell ("2024-03-15" or "2024-03-15T10:30:00") as a Polish user
    // writes it.
    static QString isoDateText(const QString& iso) {
        const QDateTime moment = QDateTime::fromString(iso, Qt::ISODate);
        if (moment.isValid() && moment.time() != QTime(0, 0))
            return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        const QDate day = moment.isValid() ? moment.date() : QDate::fromString(iso, Qt::ISODate);
        return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : iso;
    }

    ImportTable& table_;
    const QStringList& strings_;
    const NumberStyles& styles_;
    QString path_;
    int lastRow_ = 0;
    bool inRow_ = false;
    bool inCell_ = false;
    bool inValue_ = false;
    int phonetic_ = 0;
    int cells_ = 0;
    int column_ = 0;
    int style_ = 0;
    bool formula_ = false;
    bool hasValue_ = false;
    QString type_;
    QString value_;
};

} // namespace

ImportTable XlsxImportReader::read(const QString& path) const {
    if (!QFile::exists(path))
        throw ImportFileError(
            QStringLiteral("Nie można otworzyć pliku \"%1\".").arg(ImportFileName(path)));
    const ZipArchive zip(path);
    NumberStyles styles;
    const QString sheet = firstSheetPart(zip, styles);
    if (!zip.has(sheet))
        throw ImportFileError(damagedText(path));
    readNumberStyles(zip, styles);
    const QStringList strings = sharedStrings(zip);
    ImportTable table;
    SheetBuilder builder(table, strings, styles, path);
    zip.parse(sheet, {[&](QStringView name, const QXmlStreamAttributes& attributes) {
                          builder.start(name, attributes);
                      },
                      [&](QStringView name) { builder.end(name); },
                      [&](QStringView text) { builder.text(text); }});
    return table;
}

} // namespace kw
