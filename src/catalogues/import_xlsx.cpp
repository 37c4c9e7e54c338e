#include "catalogues/import_number_format.h"
#include "catalogues/import_reader.h"
#include "catalogues/xml_scanner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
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
    void parse(const QString& name, XmlScanner::Events events) const {
        zip_file_t* file = zip_fopen(zip_, name.toUtf8().constData(), 0);
        if (!file)
            throw ImportFileError(damagedText(path_));
        XmlScanner xml(std::move(events));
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
                if (!xml.add(QByteArrayView(buffer, n)))
                    throw ImportFileError(damagedText(path_));
            }
        } catch (...) {
            zip_fclose(file);
            throw;
        }
        zip_fclose(file);
        if (!xml.finish())
            throw ImportFileError(damagedText(path_));
    }

private:
    QString path_;
    zip_t* zip_ = nullptr;
};

// The value of the attribute `name` in any namespace.
QString attribute(const XmlAttributes& attributes, const char* name) {
    return QString::fromUtf8(attributes.value(name));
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
    zip.parse(part, {[&](QByteArrayView name, const XmlAttributes& attributes) {
                         if (name == "numFmt")
                             codes.insert(attribute(attributes, "numFmtId").toInt(),
                                          attribute(attributes, "formatCode"));
                         else if (name == "cellXfs")
                             inCellFormats = true;
                         else if (inCellFormats && name == "xf")
                             formatIds.append(attribute(attributes, "numFmtId").toInt());
                     },
                     [&](QByteArrayView name) {
                         if (name == "cellXfs")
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
              {[&](QByteArrayView name, const XmlAttributes& attributes) {
                   if (name == "sheet" && relationId.isEmpty())
                       relationId = attribute(attributes, "id");
                   else if (name == "workbookPr")
                       styles.date1904 = isTrue(attribute(attributes, "date1904"));
               },
               {},
               {}});
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (relationId.isEmpty() || !zip.has(rels))
        return fallback;
    QString target;
    zip.parse(rels, {[&](QByteArrayView name, const XmlAttributes& attributes) {
                         if (name == "Relationship" && attribute(attributes, "Id") == relationId)
                             target = attribute(attributes, "Target");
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
    QByteArray current; // UTF-8
    bool inText = false;
    int phonetic = 0; // reading hints (rPh) are not part of the text
    zip.parse(part, {[&](QByteArrayView name, const XmlAttributes&) {
                         if (name == "si")
                             current.clear();
                         else if (name == "rPh")
                             ++phonetic;
                         else if (name == "t")
                             inText = phonetic == 0;
                     },
                     [&](QByteArrayView name) {
                         if (name == "t") {
                             inText = false;
                         } else if (name == "rPh") {
                             --phonetic;
                         } else if (name == "si") {
                             if (strings.size() >= ImportTable::kMaxCells)
                                 throw ImportFileError(
                                     QStringLiteral("Plik jest zbyt duży, aby go zaimportować."));
                             strings.append(QString::fromUtf8(current));
                         }
                     },
                     [&](QByteArrayView text) {
                         if (inText)
                             current.append(text);
                     }});
    return strings;
}

// A shared-string index; -1 when the text is none. Plain digits, as every workbook
// writes them, are read here without the general number parse.
int indexValue(QByteArrayView text) {
    const bool digits =
        !text.isEmpty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        int number = 0;
        for (const char c : text)
            number = number * 10 + (c - '0');
        return number;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : -1;
}

// "B7" -> column 1; -1 when the reference has no letters.
int columnOfReference(QByteArrayView reference) {
    int column = 0;
    int letters = 0;
    for (const char c : reference) {
        const char u = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        if (u < 'A' || u > 'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// What a cell's "t" attribute says its value is.
enum class CellType { Number, Shared, Boolean, Date, Error, Text };

// Builds the table from a worksheet part, cell by cell.
class SheetBuilder {
public:
    SheetBuilder(ImportTable& table, const QStringList& strings, const NumberStyles& styles,
                 const QString& path)
        : table_(table)
        , strings_(strings)
        , styles_(styles)
        , path_(path) {}

    void start(QByteArrayView name, const XmlAttributes& attributes) {
        if (name == "row")
            startRow(attributes.value("r"));
        else if (name == "c" && inRow_)
            startCell(attributes);
        else if (inCell_ && (name == "v" || (name == "t" && phonetic_ == 0)))
            inValue_ = hasValue_ = true;
        else if (inCell_ && name == "f")
            formula_ = true;
        else if (inCell_ && name == "rPh")
            ++phonetic_;
    }

    void end(QByteArrayView name) {
        if (name == "v" || name == "t")
            inValue_ = false;
        else if (name == "rPh")
            --phonetic_;
        else if (name == "c" && inCell_)
            endCell();
        else if (name == "row" && inRow_)
            endRow();
    }

    void text(QByteArrayView text) {
        if (inValue_)
            value_.append(text);
    }

private:
    void startRow(const QByteArray& number) {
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

    // The plain value of a short attribute, read as written unless it holds a reference.
    static QByteArrayView plainValue(const XmlAttributes& attributes, const char* name,
                                     QByteArray& decoded) {
        const QByteArrayView written = attributes.writtenValue(name);
        if (!written.contains('&'))
            return written;
        decoded = attributes.value(name);
        return decoded;
    }

    static CellType cellType(QByteArrayView type) {
        if (type.isEmpty() || type == "n")
            return CellType::Number;
        if (type == "s")
            return CellType::Shared;
        if (type == "b")
            return CellType::Boolean;
        if (type == "d")
            return CellType::Date;
        if (type == "e")
            return CellType::Error;
        return CellType::Text;
    }

    void startCell(const XmlAttributes& attributes) {
        QByteArray decoded;
        column_ = columnOfReference(plainValue(attributes, "r", decoded));
        if (column_ < 0)
            column_ = cells_;
        if (column_ >= kMaxColumns)
            throw ImportFileError(damagedText(path_));
        type_ = cellType(plainValue(attributes, "t", decoded));
        style_ = plainValue(attributes, "s", decoded).toInt();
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
        if ((formula_ && !hasValue_) || type_ == CellType::Error)
            table_.appendMissingCell(QString::fromUtf8(value_));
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
        const QByteArrayView value = QByteArrayView(value_).trimmed();
        switch (type_) {
        case CellType::Shared: {
            const int index = indexValue(value);
            return index >= 0 && index < strings_.size() ? strings_[index] : QString();
        }
        case CellType::Number: {
            bool ok = false;
            const double number = value.toDouble(&ok);
            return ok ? styles_.of(style_).text(number, styles_.date1904)
                      : QString::fromUtf8(value_);
        }
        case CellType::Boolean:
            return SpreadsheetBooleanText(value == "1");
        case CellType::Date:
            return isoDateText(QString::fromUtf8(value));
        default:
            return QString::fromUtf8(value_); // inline and formula texts
        }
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
    CellType type_ = CellType::Number;
    QByteArray value_; // UTF-8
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
    zip.parse(sheet, {[&](QByteArrayView name, const XmlAttributes& attributes) {
                          builder.start(name, attributes);
                      },
                      [&](QByteArrayView name) { builder.end(name); },
                      [&](QByteArrayView text) { builder.text(text); }});
    return table;
}

} // namespace kw
