/*
 * Tests the catalogue import path from start to finish. CSV bytes and XLS and XLSX workbooks are
 * read into an ImportTable, spreadsheet numbers are formatted by their codes, the XML scanner
 * reads workbook parts, and RunImport writes clients and goods into a test database. Each test
 * slot gets a fresh LocalTestDatabase from init, which cleanup destroys, so no slot sees rows left
 * by another. The helpers in the anonymous namespace build the inputs: text in given encodings,
 * zip packages assembled from the XML constants, and a trace of scanner events. Each data-driven
 * slot has a *_data function that adds rows, and the slot itself fetches and compares them.
 */
#include "catalogues/dictionaries.h"
#include "catalogues/export_xlsx.h"
#include "catalogues/import_csv.h"
#include "catalogues/import_number_format.h"
#include "catalogues/import_reader.h"
#include "catalogues/import_records.h"
#include "catalogues/xml_scanner.h"
#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTest>
#include <zip.h>

using namespace kw;
using kw::test::writeFile;

namespace {

using Rows = QList<QStringList>;

// Flattens a table into nested string lists so QCOMPARE checks every text and the shape of the
// table, and can print both on a mismatch.
Rows rowsOf(const ImportTable& table) {
    Rows rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        // The loop uses each row's own cell count, not a common width, so short rows stay short.
        // An expected row must therefore have exactly as many cells as the reader produced; a
        // blank sheet row comes out as {""}.
        for (int c = 0; c < table.cellCount(r); ++c)
            row.append(table.text(r, c));
        rows.append(row);
    }
    return rows;
}

QByteArray windows1250(const QString& text) {
    // Encodes with Qt's named codec and writes no byte order mark, so the reader can only tell the
    // encoding from the bytes themselves.
    QStringEncoder encoder("windows-1250");
    return encoder.encode(text);
}

QByteArray utf16le(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    // The UTF-16LE mark FF FE is prepended by hand because an encoder built without the WriteBom
    // flag writes none; the "utf-16 with BOM" row needs it.
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// A workbook put together part by part, as another program might write it.
void writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& parts) {
    int error = 0;
    // ZIP_TRUNCATE replaces any file already at the path, so a name reused within one test starts
    // empty. A QVERIFY failure here returns only from this helper; the calling test is marked
    // failed but keeps running.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
    for (const auto& [name, content] : parts) {
        // With freep 0, libzip does not take the bytes. They are read when zip_close writes the
        // archive, which works because parts, and so every content buffer, outlives the call.
        zip_source_t* source = zip_source_buffer(zip, content.constData(), content.size(), 0);
        QVERIFY(zip_file_add(zip, name.constData(), source, ZIP_FL_OVERWRITE) >= 0);
    }
    // zip_close is where the archive is actually written; it returns 0 when that succeeded.
    QCOMPARE(zip_close(zip), 0);
}

// The first sheet listed, 'Dane', points at rId3, while sheetId 1 and sheet1.xml belong to the
// second sheet. A reader that takes the first sheet in workbook order must therefore follow the
// relationship rather than the id or the file name.
const QByteArray kWorkbook =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<workbook xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'"
    " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'>"
    "<sheets><sheet name='Dane' sheetId='7' r:id='rId3'/><sheet name='Inne' sheetId='1' "
    "r:id='rId1'/></sheets>"
    "</workbook>";
// The target of rId3 is absolute, with a leading slash; the target of rId1 is relative to xl/.
// Both resolve to parts that writeZip stores.
const QByteArray kWorkbookRels =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
    "<Relationship Id='rId1' Type='worksheet' Target='worksheets/sheet1.xml'/>"
    "<Relationship Id='rId3' Type='worksheet' Target='/xl/worksheets/dane.xml'/>"
    "</Relationships>";
// The second string is split into rich-text runs and also carries a phonetic rPh part. The
// expected text "Zakład Żółw" shows that the runs are joined and the phonetic text is left out.
const QByteArray kSharedStrings =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<sst xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
    "<si><t>Nazwa</t></si>"
    "<si><r><t>Zakład </t></r><r><rPr><b/></rPr><t>Żółw</t></r><rPh><t>x</t></rPh></si>"
    "</sst>";
// Row 3 is missing, B1 is absent, and B2 is a str formula whose cached value is the escaped
// "a&amp;b". The test expects four table rows: the gap becomes {""}, C2's 12.5 gets a decimal
// comma, and B4's ten digits stay whole.
const QByteArray kSheet =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><sheetData>"
    "<row r='1'><c r='A1' t='s'><v>0</v></c><c r='C1' t='inlineStr'><is><t>Cena</t></is></c></row>"
    "<row r='2'><c r='A2' t='s'><v>1</v></c><c r='B2' t='str'><f>B1</f><v>a&amp;b</v></c><c "
    "r='C2'><v>12.5</v></c></row>"
    "<row r='4'><c r='B4'><v>1234567890</v></c></row>"
    "</sheetData></worksheet>";

// A workbook whose cells carry number formats and formulas with and without a result.
const QByteArray kStyles =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<styleSheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
    "<numFmts count='1'><numFmt numFmtId='164' formatCode='DD\\.MM\\.YYYY'/></numFmts>"
    "<cellStyleXfs count='1'><xf numFmtId='164'/></cellStyleXfs>"
    "<cellXfs count='3'><xf numFmtId='0'/><xf numFmtId='164'/><xf numFmtId='2'/></cellXfs>"
    "</styleSheet>";
// The s attributes index cellXfs in kStyles: s='1' is custom format 164 (a date code) and s='2' is
// built-in format 2. C2 is a formula with no cached <v>, and C3 is an error cell with a cached
// text. C4 is a formula whose cached result is 0.1, and D4 is a boolean.
const QByteArray kFormulaSheet =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<worksheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><sheetData>"
    "<row r='1'><c r='A1' t='inlineStr'><is><t>Nazwa</t></is></c>"
    "<c r='B1' t='inlineStr'><is><t>JM</t></is></c><c r='C1' t='inlineStr'><is><t>Cena</t></is></c>"
    "<c r='D1' t='inlineStr'><is><t>Opis</t></is></c></row>"
    "<row r='2'><c r='A2' t='inlineStr'><is><t>Towar A</t></is></c>"
    "<c r='B2' t='inlineStr'><is><t>szt</t></is></c><c r='C2' s='2'><f>1+1</f></c>"
    "<c r='D2' s='1'><v>45366</v></c></row>"
    "<row r='3'><c r='A3' t='inlineStr'><is><t>Towar B</t></is></c>"
    "<c r='B3' t='inlineStr'><is><t>szt</t></is></c><c r='C3' t='e'><f>1/0</f><v>#DIV/0!</v></c>"
    "<c r='D3' s='1'><v>36585</v></c></row>"
    "<row r='4'><c r='A4' t='inlineStr'><is><t>Towar C</t></is></c>"
    "<c r='B4' t='inlineStr'><is><t>szt</t></is></c><c r='C4' s='2'><f>0.05*2</f><v>0.1</v></c>"
    "<c r='D4' t='b'><v>1</v></c></row>"
    "</sheetData></worksheet>";

// What the XML scanner reports for a document given in pieces: "<name id=...>", the
// texts and "</name>"; "broken" when it finds the document not well-formed.
QString scannedTrace(const QList<QByteArray>& pieces) {
    // Collects every event in order so that whole and byte-by-byte runs can be compared as one
    // string.
    QByteArray out;
    // The three callbacks are start element, end element and text. Names arrive without their
    // prefixes, and attributes are looked up by local name, so x:id is found as "id".
    XmlScanner scanner({[&](QByteArrayView name, const XmlAttributes& attributes) {
                            out += "<" + name.toByteArray();
                            const QByteArray id = attributes.value("id");
                            // Elements without an id print bare, which keeps the expected traces
                            // short.
                            if (!id.isEmpty())
                                out += " id=" + id;
                            out += ">";
                        },
                        [&](QByteArrayView name) { out += "</" + name.toByteArray() + ">"; },
                        [&](QByteArrayView text) { out += text.toByteArray(); }});
    // add returns false as soon as a piece shows the document is not well-formed; the trace is
    // dropped at that point.
    for (const QByteArray& piece : pieces)
        if (!scanner.add(piece))
            return QStringLiteral("broken");
    // finish reports errors that can only be known at the end, such as an element left open, a cut
    // inside a tag or a missing root.
    return scanner.finish() ? QString::fromUtf8(out) : QStringLiteral("broken");
}

} // namespace

// Each slot uses dir_ for its database and for the files it writes. init creates dir_ before the
// slot runs and cleanup destroys it afterwards.
class TstImport : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;

    QString fixture(const QString& name) const {
        // KW_IMPORT_FIXTURES is a string literal supplied by the build. It joins with "/" into one
        // literal inside QStringLiteral.
        return QStringLiteral(KW_IMPORT_FIXTURES "/") + name;
    }
    // Writes any bytes under any file name in the test directory, including .xls, .xlsx and .txt
    // names. The extension is what LoadImportFile goes by, as the unreadable-file rows show.
    QString writeCsv(const QByteArray& bytes, const QString& name = QStringLiteral("dane.csv")) {
        const QString path = dir_->file(name);
        writeFile(path, bytes);
        return path;
    }
    static qint64 count(const char* table) {
        // The table name is pasted into the statement text, so callers pass only the fixed
        // identifiers used in these tests.
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toLongLong();
    }

private Q_SLOTS:
    void init() {
        // A new database for each slot, so row and dictionary counts start from the same state
        // every time.
        dir_ = std::make_unique<kw::test::LocalTestDatabase>();
        // Prices round to two decimals: "1,256" in goodsUnits is stored as 1.26.
        SetPricePrecision(QStringLiteral("0,01"));
    }
    // Runs after every slot, including failed ones, so the next init never meets an open database.
    void cleanup() { dir_.reset(); }

    void csvFiles_data() {
        // Each row gives the raw bytes and the rows the reader is expected to produce. The rows
        // cover six delimiters, three line-end styles, three encodings and the quoting rules.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        const Rows simple = {{"Nazwa", "Miasto"}, {"Firma A", "Łódź"}};
        QTest::newRow("comma") << QByteArray("Nazwa,Miasto\nFirma A,Łódź\n") << simple;
        QTest::newRow("semicolon") << QByteArray("Nazwa;Miasto\nFirma A;Łódź\n") << simple;
        // No final line break; the last line must still become a row.
        QTest::newRow("hash") << QByteArray("Nazwa#Miasto\nFirma A#Łódź") << simple;
        QTest::newRow("tab") << QByteArray("Nazwa\tMiasto\r\nFirma A\tŁódź\r\n") << simple;
        // A lone CR ends a line just as LF and CRLF do.
        QTest::newRow("bar") << QByteArray("Nazwa|Miasto\rFirma A|Łódź\r") << simple;
        QTest::newRow("ampersand") << QByteArray("Nazwa&Miasto\nFirma A&Łódź\n") << simple;
        QTest::newRow("utf-8 with BOM")
            << QByteArray("\xEF\xBB\xBFNazwa;Miasto\nFirma A;Łódź\n") << simple;
        // The non-ASCII letters here are single bytes that are not valid UTF-8, so the reader has
        // to fall back to windows-1250.
        QTest::newRow("windows-1250")
            << windows1250(QStringLiteral("Nazwa;Miasto\r\nZażółć gęślą jaźń;Łódź\r\n"))
            << Rows{{"Nazwa", "Miasto"}, {"Zażółć gęślą jaźń", "Łódź"}};
        QTest::newRow("utf-16 with BOM")
            << utf16le(QStringLiteral("Nazwa\tMiasto\r\nFirma A\tŁódź\r\n")) << simple;
        // A doubled quote inside a quoted field becomes one quote. A delimiter or CRLF inside
        // quotes stays in the value, and the CRLF comes out as a bare \n.
        QTest::newRow("quotes")
            << QByteArray(
                   "Nazwa;Opis;Miasto\r\n\"Sklep \"\"Pod Dębem\"\"; s.c.\";\"dwie\r\nlinie\";"
                   "Kraków\r\n")
            << Rows{{"Nazwa", "Opis", "Miasto"},
                    {"Sklep \"Pod Dębem\"; s.c.", "dwie\nlinie", "Kraków"}};
        // Text after a closing quote is joined to the field ("x"y gives xy). A quote that is not
        // at the start of a field is an ordinary character.
        QTest::newRow("text after closing quote, quote inside a plain field")
            << QByteArray("a,b\n\"x\"y,5\" monitor\n") << Rows{{"a", "b"}, {"xy", "5\" monitor"}};
        // Leading and middle blank lines give no rows, while ";;" gives three empty cells because
        // it has delimiters.
        QTest::newRow("empty lines, empty fields, missing last line break")
            << QByteArray("\n\na;b;c\n\n;;\nx;;z")
            << Rows{{"a", "b", "c"}, {"", "", ""}, {"x", "", "z"}};
        QTest::newRow("NUL bytes are left out")
            << QByteArray("a;b\nc\0d;e\n", 10) << Rows{{"a", "b"}, {"cd", "e"}};
        QTest::newRow("unterminated quote runs to the end")
            << QByteArray("a;b\n\"x;y\nz") << Rows{{"a", "b"}, {"x;y\nz"}};
        QTest::newRow("header only") << QByteArray("Nazwa;Adres") << Rows{{"Nazwa", "Adres"}};
        // Empty input gives no rows, yet the table still counts as delimited.
        QTest::newRow("empty") << QByteArray() << Rows{};
    }
    void csvFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        const ImportTable table = ReadCsv(bytes);
        QCOMPARE(rowsOf(table), rows);
        // Every CSV table reports delimited(), even the empty one; the XLS table in xlsFirstSheet
        // reports the opposite.
        QVERIFY(table.delimited());
    }

    void delimiterDetection_data() {
        // DetectCsvDelimiter sees only the first two lines. The expected results follow from how
        // often each candidate occurs in each line.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("delimiter");
        // Commas occur 0 and 2 times, semicolons 2 and 2; only the semicolon count is equal in
        // both lines, so it wins.
        QTest::newRow("commas in text, semicolons between") << "Nazwa;Adres;Kod"
                                                            << "Kowalski, Jan;ul. A, 5;00-950"
                                                            << ";";
        // Counting outside quotes, there are no semicolons and one comma in each line.
        QTest::newRow("quoted semicolons do not count") << "Nazwa,Adres"
                                                        << "\"A;B;C\",ul. D"
                                                        << ",";
        // Comma and semicolon both occur once in each line, and the comma is expected to win.
        QTest::newRow("tie goes to the earlier candidate") << "a,b;c"
                                                           << "d,e;f"
                                                           << ",";
        // Comma occurs 1 and 1, semicolon 2 and 2. Both counts are equal across the lines, and the
        // larger count wins.
        QTest::newRow("the more frequent of the equal ones") << "a,b;c;d"
                                                             << "e,f;g;h"
                                                             << ";";
        // The bar occurs 2 and 1 times, the comma 0 and 3. Neither is equal across the lines, and
        // the comma is expected.
        QTest::newRow("none equal: most frequent") << "a|b|c"
                                                   << "d|e,f,g,h"
                                                   << ",";
        // The second line is empty, so the '*' in the first line decides; '*' is one of the
        // candidates.
        QTest::newRow("header only") << "a*b*c"
                                     << ""
                                     << "*";
        // With no candidate found in either line, the comma is the default.
        QTest::newRow("nothing at all") << "abc"
                                        << "def"
                                        << ",";
    }
    void delimiterDetection() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, delimiter);
        QCOMPARE(QString(DetectCsvDelimiter(first, second)), delimiter);
    }

    void encodingDetection() {
        // ASCII-only bytes are reported as UTF-8.
        QCOMPARE(DetectTextEncoding("plain ascii"), TextEncoding::Utf8);
        QCOMPARE(DetectTextEncoding(QStringLiteral("Łódź").toUtf8()), TextEncoding::Utf8);
        // The same word in windows-1250 is not valid UTF-8, so it is recognised as the other
        // encoding.
        QCOMPARE(DetectTextEncoding(windows1250(QStringLiteral("Łódź"))),
                 TextEncoding::Windows1250);
        qsizetype bom = 0;
        // The optional out-parameter receives the mark's length, 3 bytes here, so the caller can
        // skip it.
        QCOMPARE(DetectTextEncoding("\xEF\xBB\xBFx", &bom), TextEncoding::Utf8);
        QCOMPARE(bom, qsizetype(3));
    }

    void unreadableFilesGiveMessages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // 4096 bytes starting with NUL and spread over the byte range. They are neither text nor a
        // valid workbook, whatever name they get.
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919) % 256));
        QTest::newRow("binary renamed to csv")
            << "obraz.csv" << binary << "nie jest plikiem tekstowym";
        QTest::newRow("empty csv") << "pusty.csv" << QByteArray() << "nie zawiera danych";
        QTest::newRow("blank lines only")
            << "puste.csv" << QByteArray("\r\n\n\n") << "nie zawiera danych";
        // The same bytes under .xls and .xlsx names give messages for the matching workbook type,
        // so the extension chooses the reader before the content is checked.
        QTest::newRow("damaged xls") << "zly.xls" << binary << "nie jest poprawnym skoroszytem XLS";
        QTest::newRow("damaged xlsx")
            << "zly.xlsx" << binary << "nie jest poprawnym skoroszytem XLSX";
        // Refused by its extension even though the content is valid CSV.
        QTest::newRow("other extension") << "dane.txt" << QByteArray("a;b") << "Nieobsługiwany";
    }
    void unreadableFilesGiveMessages() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = writeCsv(bytes, name);
        // QFAIL is reached only if nothing was thrown. The message is matched by a fragment, and
        // QVERIFY2 prints the whole text when it does not match.
        try {
            LoadImportFile(path);
            QFAIL("the file was loaded");
        } catch (const ImportFileError& error) {
            QVERIFY2(error.text().contains(message), qPrintable(error.text()));
        }
    }

    // Workbooks cut short must raise ImportFileError rather than produce a partial table. An
    // oversized file must be refused with the size message.
    void truncatedWorkbooksGiveMessages() {
        QFile xls(fixture(QStringLiteral("klienci.xls")));
        QVERIFY(xls.open(QIODevice::ReadOnly));
        const QByteArray whole = xls.readAll();
        const QString xlsx = dir_->file(QStringLiteral("pelny.xlsx"));
        // A complete package without shared strings or styles. It is read back as bytes so it can
        // be truncated below.
        writeZip(xlsx, {{"xl/workbook.xml", kWorkbook},
                        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                        {"xl/worksheets/dane.xml", kSheet}});
        QFile zipped(xlsx);
        QVERIFY(zipped.open(QIODevice::ReadOnly));
        const QByteArray zipBytes = zipped.readAll();
        for (const auto& [name, bytes] : {qMakePair(QStringLiteral("uciety.xls"), whole),
                                          qMakePair(QStringLiteral("uciety.xlsx"), zipBytes)}) {
            // Integer arithmetic keeps the first two thirds, which cuts both formats
            // mid-structure.
            const QString path = writeCsv(bytes.left(bytes.size() * 2 / 3), name);
            QVERIFY_THROWS_EXCEPTION(ImportFileError, LoadImportFile(path));
        }
        const QString tooLarge = dir_->file(QStringLiteral("duzy.csv"));
        QFile big(tooLarge);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize extends the empty file to 100 MB of zero bytes without the test writing any
        // content.
        QVERIFY(big.resize(100LL * 1024 * 1024));
        big.close();
        try {
            LoadImportFile(tooLarge);
            QFAIL("a 100 MB file was loaded");
        } catch (const ImportFileError& error) {
            // The zero bytes would also fail as text, but the check expects the size message.
            QVERIFY(error.text().contains(QStringLiteral("zbyt duży")));
        }
    }

    void xlsFirstSheet() {
        // Only the first sheet of the fixture is read. The expectations show a decimal comma
        // ("12,5", "0,25"), long digit strings without an exponent, and an empty cell as an empty
        // string.
        const ImportTable table = LoadImportFile(fixture(QStringLiteral("klienci.xls")));
        QCOMPARE(table.rowCount(), 4);
        QCOMPARE(rowsOf(table).at(0),
                 (QStringList{"Nazwa", "NIP", "Adres", "Kod", "Miasto", "Telefon", "Cena"}));
        QCOMPARE(rowsOf(table).at(1),
                 (QStringList{"Zakład Łączności Żółw", "5260250274", "ul. Świętokrzyska 12",
                              "00-950", "Łódź", "221234567", "12,5"}));
        QCOMPARE(table.text(2, 1), QString());
        // The quotes in this cell are part of the text; XLS cells need no unquoting.
        QCOMPARE(table.text(3, 0), QStringLiteral("Sklep \"Pod Dębem\""));
        QCOMPARE(table.text(3, 1), QStringLiteral("1234567890"));
        QCOMPARE(table.text(3, 6), QStringLiteral("0,25"));
        QVERIFY(!table.delimited());
    }

    // The reader of a workbook's XML parts: the same events whether the document comes
    // whole or byte by byte, and anything not well-formed refused.
    void xmlScanner_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");
        // Prefixes are stripped from element and attribute names, spaces around '=' are allowed,
        // and a self-closing tag gives both start and end events.
        QTest::newRow("prefixes and namespaces")
            << QByteArray("<?xml version='1.0'?><x:a xmlns:x='u' xmlns='v' x:id=\"1\">"
                          "<x:b id = '2' /></x:a>")
            << "<a id=1><b id=2></b></a>";
        // The five predefined entities, hexadecimal and decimal character references all resolve,
        // including &#322; to a non-ASCII letter. This works in attribute values as well as in
        // text.
        QTest::newRow("references") << QByteArray("<a id='&quot;q&#x41;&#66;'>&lt;&amp;&gt;&apos;"
                                                  "&quot; &#322;</a>")
                                    << "<a id=\"qAB><&>'\" ł</a>";
        QTest::newRow("line ends")
            << QByteArray("<a id='1\n2'>x\r\ny\rz</a>") << "<a id=1 2>x\ny\nz</a>";
        QTest::newRow("CDATA, comments and instructions")
            << QByteArray("<!-- c --><a><![CDATA[<b>&amp;]]><!-- <x> --><?pi x?>t</a>\n")
            << "<a><b>&amp;t</a>";
        QTest::newRow("closing bracket in a value")
            << QByteArray("<a id='x>y'/>") << "<a id=x>y></a>";
        QTest::newRow("UTF-8 byte order mark")
            << QByteArray("\xEF\xBB\xBF<a>\xC5\xBC</a>") << "<a>ż</a>";
        // Produces a UTF-16LE document that starts with its mark. The scanner has to find the
        // encoding from that mark and decode the names, values and text.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16") << QByteArray(utf16(QStringLiteral("<a id='ą'>żółw</a>")))
                                << "<a id=ą>żółw</a>";
        const QString broken = QStringLiteral("broken");
        // The cases from here on must each end with "broken", whether the scanner refuses them in
        // add or in finish.
        QTest::newRow("end tag of another element") << QByteArray("<a><b></a></b>") << broken;
        QTest::newRow("element left open") << QByteArray("<a><b></b>") << broken;
        QTest::newRow("cut inside a tag") << QByteArray("<a><b id='1") << broken;
        QTest::newRow("unknown entity") << QByteArray("<a>&nbsp;</a>") << broken;
        QTest::newRow("NUL reference") << QByteArray("<a>&#0;</a>") << broken;
        // Any DOCTYPE is refused outright, so the declared entity is never expanded.
        QTest::newRow("document type")
            << QByteArray("<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>") << broken;
        QTest::newRow("text after the root") << QByteArray("<a/>x") << broken;
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << broken;
        QTest::newRow("no root") << QByteArray(" \n") << broken;
        // Unquoted values and attributes without whitespace between them are refused, which is
        // stricter than tolerant HTML-style parsing.
        QTest::newRow("value without quotes") << QByteArray("<a id=1/>") << broken;
        QTest::newRow("attributes run together") << QByteArray("<a id='1'x='2'/>") << broken;
    }
    void xmlScanner() {
        QFETCH(QByteArray, document);
        QFETCH(QString, expected);
        // Feeding the document whole and then one byte at a time means every state must survive a
        // piece boundary. That includes a tag, a reference, a multibyte character and the byte
        // order mark being split.
        QCOMPARE(scannedTrace({document}), expected);
        QList<QByteArray> bytes;
        for (const char c : document)
            bytes << QByteArray(1, c);
        QCOMPARE(scannedTrace(bytes), expected);
    }

    void xlsxFromOtherPrograms() {
        // The upper-case extension must still select the XLSX reader. The package has no styles
        // part, so numbers use the default display.
        const QString path = dir_->file(QStringLiteral("inny.XLSX"));
        // sheet1.xml belongs to the second sheet and is empty. Only reading dane.xml, through
        // rId3, gives the expected rows.
        writeZip(path, {{"xl/workbook.xml", kWorkbook},
                        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                        {"xl/sharedStrings.xml", kSharedStrings},
                        {"xl/worksheets/sheet1.xml", "<worksheet/>"},
                        {"xl/worksheets/dane.xml", kSheet}});
        const ImportTable table = LoadImportFile(path);
        QCOMPARE(
            rowsOf(table),
            (Rows{
                {"Nazwa", "", "Cena"}, {"Zakład Żółw", "a&b", "12,5"}, {""}, {"", "1234567890"}}));
    }

    // A number cell as the spreadsheet shows it, by its format's code.
    void numberFormats_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Each row gives a format code, a numeric cell value and the text the spreadsheet would
        // show, always with a decimal comma.
        QTest::newRow("two decimals") << "0.00" << 0.1 << "0,10";
        QTest::newRow("negative") << "0.00" << -5.0 << "-5,00";
        // -0.001 rounds to 0,00, and the minus is dropped because the shown value is zero.
        QTest::newRow("no minus on zero") << "0.00" << -0.001 << "0,00";
        // In binary, 1.005 lies slightly below 1.005, yet 1,01 is expected, so rounding follows
        // the decimal digits as shown.
        QTest::newRow("half away from zero as shown") << "0.00" << 1.005 << "1,01";
        QTest::newRow("whole") << "0" << 2.5 << "3";
        // Thousands separators in the code are not printed.
        QTest::newRow("grouping left out") << "#,##0.00" << 1234.5 << "1234,50";
        // The second section formats negatives. The currency block and [RED] print nothing, and
        // the result carries a single minus.
        QTest::newRow("currency with sections")
            << "#,##0.00\\ [$zł-415];[RED]-#,##0.00\\ [$zł-415]" << -12.345 << "-12,35";
        // The value is multiplied by 100 before the one decimal is applied.
        QTest::newRow("percent") << "0.0%" << 0.125 << "12,5%";
        QTest::newRow("general") << "General" << 0.1 << "0,1";
        QTest::newRow("general whole") << "General" << 45366.0 << "45366";
        QTest::newRow("text format") << "@" << 12.5 << "12,5";
        // Scientific codes are expected to come out as a plain number.
        QTest::newRow("scientific") << "0.00E+00" << 1234.0 << "1234";
        // Date codes yield one fixed day.month.year form with a four-digit year, whatever
        // separators, quoted text, locale tag or month-name code appear in the format (see the
        // rows below).
        QTest::newRow("date") << "DD.MM.YYYY" << 45366.0 << "15.03.2024";
        QTest::newRow("escaped points") << "dd\\.mm\\.yyyy" << 36585.0 << "29.02.2000";
        QTest::newRow("locale and month name") << "[$-415]d mmmm yyyy" << 45366.0 << "15.03.2024";
        QTest::newRow("quoted text") << "\"dnia \"dd/mm/yy" << 45366.0 << "15.03.2024";
        // The fraction of the serial is the time of day: .5 adds 12 hours, giving 12:00.
        QTest::newRow("date and time") << "yyyy-mm-dd hh:mm" << 45366.5 << "15.03.2024 12:00";
        QTest::newRow("time") << "hh:mm:ss" << 0.75 << "18:00:00";
        // [h] counts elapsed hours; half a day gives 12.
        QTest::newRow("elapsed hours") << "[h]:mm" << 0.5 << "12:00";
    }
    void numberFormats() {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        // fromCode parses the code once, and text applies it to a value.
        QCOMPARE(CellNumberFormat::fromCode(code).text(value), text);
    }

    void builtInFormatsAndDateSystems() {
        // Built-in ids 14, 2, 10 and 0 are the standard short date, two decimals, percent with two
        // decimals and General.
        QCOMPARE(CellNumberFormat::builtIn(14).text(45366), QStringLiteral("15.03.2024"));
        QCOMPARE(CellNumberFormat::builtIn(2).text(3), QStringLiteral("3,00"));
        QCOMPARE(CellNumberFormat::builtIn(10).text(0.5), QStringLiteral("50,00%"));
        QCOMPARE(CellNumberFormat::builtIn(0).text(0.25), QStringLiteral("0,25"));
        // The second argument selects the 1904 date system, whose serials are 1462 lower: 43904 +
        // 1462 = 45366, the same date as on the line above.
        QCOMPARE(CellNumberFormat::builtIn(14).text(43904, true), QStringLiteral("15.03.2024"));
        QCOMPARE(SpreadsheetDateText(1, false), QStringLiteral("01.01.1900"));
        // Serial 60 is the nonexistent leap day that the 1900 system counts, so serial 61 is the
        // first of March.
        QCOMPARE(SpreadsheetDateText(61, false), QStringLiteral("01.03.1900"));
        // A negative serial has no date and gives empty text.
        QCOMPARE(SpreadsheetDateText(-1, false), QString());
    }

    // Formulas give their stored result in the cell's format; one saved without a result,
    // or with an error, is no value: its record is left out and the reason names it.
    void xlsxFormulasAndFormats() {
        const QString path = dir_->file(QStringLiteral("formuly.xlsx"));
        writeZip(path, {{"xl/workbook.xml", kWorkbook},
                        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                        {"xl/styles.xml", kStyles},
                        {"xl/worksheets/dane.xml", kFormulaSheet}});
        const ImportTable table = LoadImportFile(path);
        // The formula without a result shows nothing, while the error shows its cached text. Style
        // 2 gives 0,10, and the boolean true shows as "PRAWDA".
        QCOMPARE(rowsOf(table), (Rows{{"Nazwa", "JM", "Cena", "Opis"},
                                      {"Towar A", "szt", "", "15.03.2024"},
                                      {"Towar B", "szt", "#DIV/0!", "29.02.2000"},
                                      {"Towar C", "szt", "0,10", "PRAWDA"}}));
        // The error cell shows text but is still flagged as missing; only the C column's
        // result-less and error cells are missing.
        QVERIFY(table.valueMissing(1, 2));
        QVERIFY(table.valueMissing(2, 2));
        QVERIFY(!table.valueMissing(3, 2));
        QVERIFY(!table.valueMissing(1, 3));

        // Each mapping position is a goods field and holds a column index, with -1 meaning the
        // field is unassigned. Here the field at position 5 (price) reads Cena and position 4
        // (description) reads Opis.
        const ImportOutcome outcome = RunImport(ImportKind::Goods, table, {0, 1, -1, -1, 3, 2});
        QCOMPARE(outcome.imported, 1);
        QCOMPARE(outcome.skipped, 2);
        const QString reason = QStringLiteral(
            "\"Cena Podstawowa\": brak wartości w pliku (formuła bez zapisanego wyniku lub z "
            "błędem)");
        // Reported rows count the header as row 1, so table row 1 (Towar A) is row 2.
        QCOMPARE(outcome.firstSkipped[0].row, 2);
        QCOMPARE(outcome.firstSkipped[0].reason, reason);
        QCOMPARE(outcome.firstSkipped[1].row, 3);
        QCOMPARE(outcome.firstSkipped[1].reason, reason);
        QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT nazwa, cena, opis FROM towary"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Towar C"));
        // The cached formula result is stored as the price.
        QCOMPARE(q.value(1).toDouble(), 0.1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("PRAWDA"));
        QVERIFY(!q.next());
        // An unassigned column without a value does not stop a record.
        const ImportOutcome withoutPrice =
            RunImport(ImportKind::Goods, table, {0, 1, -1, -1, 3, -1});
        QCOMPARE(withoutPrice.imported, 3);
    }

    void xlsxExportedByTheProgram() {
        // Round trip: the program's own export must load back through LoadImportFile.
        GridExport grid;
        grid.columns = {{QStringLiteral("Nazwa towaru"), 120},
                        {QStringLiteral("Cena"), 80, true, true, 2}};
        grid.rows = {{QStringLiteral("Śruba \"M6\" <ocynk>"), 1234.5},
                     {QStringLiteral("Nakrętka"), 0.1}};
        const QString path = dir_->file(QStringLiteral("towary.xlsx"));
        // The test expects an empty string from a successful export.
        QCOMPARE(ExportGridToXlsx(grid, path), QString());
        const ImportTable table = LoadImportFile(path);
        QCOMPARE(table.text(0, 0), QStringLiteral("Nazwa towaru"));
        // Quotes and angle brackets must survive the XML escaping on the way out and the decoding
        // on the way in.
        QCOMPARE(table.text(1, 0), QStringLiteral("Śruba \"M6\" <ocynk>"));
        // The cell text goes through the number format, so it is compared through RoundPrice
        // rather than as a literal string.
        QCOMPARE(RoundPrice(table.text(1, 1)), 1234.5);
        QCOMPARE(table.text(2, 0), QStringLiteral("Nakrętka"));
    }

    void semicolonAndCommaFilesGiveTheSameLists() {
        // The header " Nazwa " has surrounding spaces; the expected lists show they are trimmed.
        const ImportTable semicolons = ReadCsv(" Nazwa ;Adres;Kod\nA;B;C\n");
        const ImportTable commas = ReadCsv("Nazwa,Adres,Kod\nA,B,C\n");
        QCOMPARE(ImportMappingItems(semicolons), ImportMappingItems(commas));
        // The first item is kNoColumnItem, which lets a field be left without a column; the header
        // texts follow in column order.
        QCOMPARE(ImportMappingItems(commas), (QStringList{kNoColumnItem, "Nazwa", "Adres", "Kod"}));
    }

    void mandatoryMapping() {
        using namespace client_field;
        // client_field::Count sizes the mapping, and -1 marks every field as unassigned.
        QVector<int> mapping(Count, -1);
        QVERIFY(!ImportMandatoryMapped(ImportKind::Clients, mapping));
        mapping[Name] = 0;
        mapping[Address] = 1;
        mapping[Postcode] = 2;
        QVERIFY(!ImportMandatoryMapped(ImportKind::Clients, mapping));
        mapping[City] = 3;
        // Name, address and postcode are not enough; clients also need City.
        QVERIFY(ImportMandatoryMapped(ImportKind::Clients, mapping));
        // Goods need the first two fields (name and unit) assigned. A mapping shorter than the
        // field count is accepted.
        QVERIFY(!ImportMandatoryMapped(ImportKind::Goods, {0, -1}));
        QVERIFY(ImportMandatoryMapped(ImportKind::Goods, {0, 1}));
    }

    void clientsImportedAndSkipped() {
        using namespace client_field;
        // Eight data lines. Three are imported, and four are skipped for a short name, a long
        // postcode, a long NIP and a short row. The ";;;;;;;" line is in neither count: 3 + 4 = 7.
        const QByteArray csv =
            "Nazwa;NIP;Adres;Kod;Miasto;Telefon;Mail;Notatka\n"
            " Zakład \"Żółw\" ; 526-025-02-74 ;ul. Długa 1;00-950;Łódź;22 123;a@b.pl;linia\n"
            "AB;;ul. Krótka 1;00-001;Kraków;;;\n"
            "Firma Kod;;ul. Kodowa 2;00-0001;Kraków;;;\n"
            "Firma Tel;;ul. Telefonu 3;00-002;Kraków;" +
            QByteArray(40, '5') + ";;\n" +
            "Firma NIP;1234567890123456;ul. NIP 4;00-003;Kraków;;;\n"
            "Firma Krótka;ul. Brak pól\n"
            ";;;;;;;\n"
            "Firma Mail;;ul. Poczty 5;00-004;Gdańsk;;" +
            QByteArray(60, 'm') + "@example.com;\n";
        // Ten client fields. Positions 2 and 7 are unassigned, positions 8 and 9 take Mail and
        // Notatka.
        QVector<int> mapping = {0, 1, -1, 2, 3, 4, 5, -1, 6, 7};
        const ImportTable table = ReadCsv(csv);
        const ImportOutcome outcome = RunImport(ImportKind::Clients, table, mapping);
        QCOMPARE(outcome.imported, 3);
        QCOMPARE(outcome.skipped, 4);
        QCOMPARE(outcome.firstSkipped.size(), 4);
        // The second data line is file row 3, because the header is row 1.
        QCOMPARE(outcome.firstSkipped[0].row, 3);
        QCOMPARE(outcome.firstSkipped[0].reason, QStringLiteral("nazwa firmy krótsza niż 3 znaki"));
        QCOMPARE(outcome.firstSkipped[1].reason,
                 QStringLiteral("kod pocztowy dłuższy niż 6 znaków"));
        QCOMPARE(outcome.firstSkipped[2].reason,
                 QStringLiteral("NIP ma 16 znaków, a mieści się 15"));
        QCOMPARE(outcome.firstSkipped[3].reason, QStringLiteral("wiersz ma 2 pól, a nagłówek 8"));
        // The long telephone number is stored cut to its column and listed.
        QCOMPARE(outcome.cut, 1);
        QCOMPARE(outcome.firstCut.size(), 1);
        QCOMPARE(outcome.firstCut[0].row, 5);
        QCOMPARE(outcome.firstCut[0].field, QStringLiteral("Nr telefonu"));
        QCOMPARE(outcome.firstCut[0].value, QString(40, QLatin1Char('5')));
        QCOMPARE(outcome.firstCut[0].width, 20);

        QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT * FROM klienci ORDER BY ID"));
        QVERIFY(q.next());
        const auto value = [&q](const char* column) {
            return q.value(q.record().indexOf(QLatin1String(column)));
        };
        QCOMPARE(value("nazwa").toString(), QStringLiteral("Zakład \"Żółw\""));
        // The name was trimmed, yet the NIP keeps its spaces and dashes exactly as in the file.
        QCOMPARE(value("nip").toString(), QStringLiteral(" 526-025-02-74 "));
        // Payment days not in the file default to 0.
        QCOMPARE(value("platnosc_dni").toInt(), 0);
        QCOMPARE(value("nrtel").toString(), QStringLiteral("22 123"));
        QCOMPARE(value("notatka").toString(), QStringLiteral("linia"));
        // Absent values are empty text, never NULL: the prefix and an unassigned field.
        for (const char* column : {"nip-prefix", "regon", "nrfax"}) {
            QVERIFY2(!value(column).isNull(), column);
            QCOMPARE(value(column).toString(), QString());
        }
        QVERIFY(q.next());
        QCOMPARE(value("nazwa").toString(), QStringLiteral("Firma Tel"));
        QCOMPARE(value("nrtel").toString(), QString(20, QLatin1Char('5')));
        QVERIFY(!value("nip").isNull());
        QVERIFY(q.next());
        // A 72-character mail is stored whole, so the mail column holds at least that much.
        QCOMPARE(value("mail").toString(), QString(60, QLatin1Char('m')) + "@example.com");
        QVERIFY(!q.next());

        // The closing message repeats the counts and lists skipped and cut values with the same
        // row numbers as firstSkipped and firstCut.
        const QString message = ImportClosingMessage(outcome);
        QVERIFY(message.startsWith(QStringLiteral("Import zakończony sukcesem.")));
        QVERIFY(message.contains(QStringLiteral("Zaimportowano: 3\nPominięto: 4")));
        QVERIFY(message.contains(QStringLiteral("wiersz 4: kod pocztowy dłuższy niż 6 znaków")));
        QVERIFY2(
            message.contains(QStringLiteral("Skrócono wartości dłuższe niż pole: 1\n"
                                            "wiersz 5, Nr telefonu: \"") +
                             QString(40, QLatin1Char('5')) +
                             QStringLiteral("\" (40 znaków) zapisano jako pierwsze 20 znaków")),
            qPrintable(message));
    }

    // Values are cut by characters: never inside a surrogate pair or before a combining
    // mark; a message without skipped rows still lists every cut.
    void cutValuesKeepWholeCharacters_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("stored");
        // With nineteen characters of prefix, the twentieth character of the phone decides every
        // cut.
        const QString nineteen(19, QLatin1Char('1'));
        QTest::newRow("fits") << QString(20, QLatin1Char('1')) << QString(20, QLatin1Char('1'));
        // 22 characters are cut to 20.
        QTest::newRow("plain") << nineteen + "234" << nineteen + "2";
        // Two emoji take four UTF-16 units. The kept text is 21 units but 20 characters, so the
        // width counts code points.
        QTest::newRow("surrogate pair counts as one")
            << nineteen + QString::fromUtf8("😀😀") << nineteen + QString::fromUtf8("😀");
        // Keeping 'e' as the twentieth character would split it from its ogonek, so the cut moves
        // back and stores only the nineteen ones.
        QTest::newRow("combining mark stays with its letter")
            << nineteen + QString::fromUtf8("e\u0328x") << nineteen;
    }
    void cutValuesKeepWholeCharacters() {
        QFETCH(QString, phone);
        QFETCH(QString, stored);
        const ImportTable table =
            ReadCsv(("N;A;K;M;T\nFirma 1;ul. 1;00-001;Łódź;" + phone + "\n").toUtf8());
        const ImportOutcome outcome =
            RunImport(ImportKind::Clients, table, {0, -1, -1, 1, 2, 3, 4, -1, -1, -1});
        QCOMPARE(outcome.imported, 1);
        // A cut is counted only when the stored text differs from the file's.
        QCOMPARE(outcome.cut, phone == stored ? 0 : 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT nrtel FROM klienci")).toString(), stored);
        const QString message = ImportClosingMessage(outcome);
        // The cut is listed even though no row was skipped.
        QCOMPARE(message.contains(QStringLiteral("wiersz 2, Nr telefonu: ")), phone != stored);
    }

    void clientsFromXls() {
        using namespace client_field;
        const ImportTable table = LoadImportFile(fixture(QStringLiteral("klienci.xls")));
        // Same fixture as xlsFirstSheet. Two data rows are imported and one is skipped.
        const ImportOutcome outcome =
            RunImport(ImportKind::Clients, table, {0, 1, -1, 2, 3, 4, 5, -1, -1, -1});
        QCOMPARE(outcome.imported, 2);
        QCOMPARE(outcome.skipped, 1);
        // The phone cell read from XLS keeps its plus sign and spaces in the stored text.
        QCOMPARE(db().scalar(QStringLiteral("SELECT nrtel FROM klienci WHERE nazwa LIKE 'Sklep%'"))
                     .toString(),
                 QStringLiteral("+48 600 700 800"));
    }

    void goodsUnits() {
        using namespace goods_field;
        // Fixes the time that RunImport stamps into data_add, so the check at the end is exact.
        FixedClock fixed(QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)));
        setClock(&fixed);
        // Undone also when a check fails and the function returns early.
        const auto restoreClock = qScopeGuard([] { setClock(nullptr); });
        // "szt" must already be in the units dictionary before the import; the test database
        // provides it.
        const qint64 pieces = DictionaryIdByTypeAndName(db(), QStringLiteral("szt"), dict::kUnits);
        QVERIFY(pieces > 0);
        const qint64 unitsBefore = count("slowniki");
        // Rows 5 to 8 are skipped: a two-letter unit, a missing unit, a 50-character unit and a
        // two-letter name. Row 9's 21-digit PKWiU is cut to 20, and row 10's " kg" finds the
        // existing unit.
        const QByteArray csv = "Nazwa;JM;Cena;PKWiU\n"
                               "Śruba M6;szt;1,256;25.94.11\n"
                               "Wiertło;komplet;12.5;\n"
                               "Młotek;komplet;30;\n"
                               "Kabel;mb;4;\n"
                               "Drut;;3;\n"
                               "Lina;" +
                               QByteArray(50, 'x') + ";3;\n" +
                               "Ok;szt;1;\n"
                               "Taśma; szt ;2;" +
                               QByteArray(21, '1') + "\n" + "Sól; kg;3;\n";
        const ImportTable table = ReadCsv(csv);
        // Position 2 (PKWiU) reads column 3 and position 5 (price) reads column 2; the other two
        // fields stay unassigned.
        const ImportOutcome outcome = RunImport(ImportKind::Goods, table, {0, 1, 3, -1, -1, 2});
        QCOMPARE(outcome.imported, 5);
        QCOMPARE(outcome.skipped, 4);
        QStringList reasons;
        for (const SkippedRecord& s : outcome.firstSkipped)
            reasons << QStringLiteral("%1 %2").arg(s.row).arg(s.reason);
        QCOMPARE(reasons,
                 (QStringList{"5 jednostka miary \"mb\" krótsza niż 3 znaki",
                              "6 brak jednostki miary", "7 jednostka miary dłuższa niż 10 znaków",
                              "8 nazwa towaru krótsza niż 3 znaki"}));
        QCOMPARE(outcome.cut, 1);
        QCOMPARE(outcome.firstCut[0].row, 9);
        QCOMPARE(outcome.firstCut[0].field, QStringLiteral("PKWiU"));
        // "komplet" and "mb" were added once each; "szt" and "kg" were found.
        QCOMPARE(count("slowniki"), unitsBefore + 2);
        const qint64 kilograms =
            DictionaryIdByTypeAndName(db(), QStringLiteral("kg"), dict::kUnits);
        QVERIFY(kilograms > 0);
        const qint64 set = DictionaryIdByTypeAndName(db(), QStringLiteral("komplet"), dict::kUnits);
        QVERIFY(set > 0);
        QVERIFY(DictionaryIdByTypeAndName(db(), QStringLiteral("mb"), dict::kUnits) > 0);

        QSqlQuery q = db().OpenQuery(QStringLiteral(
            "SELECT nazwa, ID_JedMia, cena, PKWiU, data_add FROM towary ORDER BY ID"));
        QList<QVariantList> stored;
        QString added;
        while (q.next()) {
            stored.append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toDouble(),
                           q.value(3).toString()});
            added = q.value(4).toString();
        }
        // A unit written " kg" has three characters as in the file and is taken.
        QCOMPARE(stored, (QList<QVariantList>{{"Śruba M6", pieces, 1.26, "25.94.11"},
                                              {"Wiertło", set, 12.5, ""},
                                              {"Młotek", set, 30.0, ""},
                                              {"Taśma", pieces, 2.0, QString(20, QLatin1Char('1'))},
                                              {"Sól", kilograms, 3.0, ""}}));
        // Date and time are checked as separate substrings of whatever text the driver returns.
        QVERIFY2(added.contains(QStringLiteral("2026-03-04")) &&
                     added.contains(QStringLiteral("10:11:12")),
                 qPrintable(added));
    }

    void goodsWithOnlyMandatoryFields() {
        const ImportTable table = ReadCsv("Nazwa;JM;Cena\nPapier;ryza;9,99\n");
        // Only name and unit are assigned. The price stays 0 even though the file has 9,99 in an
        // unmapped column.
        const ImportOutcome outcome = RunImport(ImportKind::Goods, table, {0, 1, -1, -1, -1, -1});
        QCOMPARE(outcome.imported, 1);
        QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT cena, nrKat, opis, PKWiU FROM towary"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 0.0);
        for (int column = 1; column <= 3; ++column) {
            // Unassigned text fields are stored as empty strings, not NULL.
            QVERIFY(!q.value(column).isNull());
            QCOMPARE(q.value(column).toString(), QString());
        }
    }

    void cancelLeavesTablesUnchanged() {
        const qint64 units = count("slowniki");
        const ImportTable goods =
            ReadCsv("Nazwa;JM\nTowar A;nowa1\nTowar B;nowa2\nTowar C;nowa3\nTowar D;szt\n");
        const ImportOutcome cancelled =
            RunImport(ImportKind::Goods, goods, {0, 1}, [](int record, int) { return record < 3; });
        QVERIFY(cancelled.cancelled);
        QCOMPARE(count("towary"), 0);
        // Neither goods nor the units created for the first records remain after a cancel.
        QCOMPARE(count("slowniki"), units);

        const ImportTable clients = ReadCsv("N;A;K;M\nFirma 1;ul. 1;1;M\nFirma 2;ul. 2;2;M\n");
        QList<QPair<int, int>> seen;
        // A mapping shorter than the client field count is accepted.
        const ImportOutcome stopped = RunImport(ImportKind::Clients, clients, {0, -1, -1, 1, 2, 3},
                                                [&seen](int record, int records) {
                                                    seen.append({record, records});
                                                    return record < 2;
                                                });
        QVERIFY(stopped.cancelled);
        // The callback ran for record 1 and then for record 2 with the total of 2. Cancelling at
        // the last record still leaves nothing stored.
        QCOMPARE(seen, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
        QCOMPARE(count("klienci"), 0);
    }

    void serverCutsTooLongValues() {
        if (!kw::test::testPgServer())
            KW_PG_UNAVAILABLE();
        // The local connection is closed so db() can be reopened against the server schema.
        db().Disconnect();
        kw::test::PgTestDatabase pg;
        kw::test::openPgWithSchema(db(), pg);
        const ImportTable table =
            ReadCsv("N;A;K;M;T\nFirma 1;ul. 1;00-001;Łódź;" + QByteArray(25, '7') +
                    "\nFirma 2;ul. 2;00-002;Łódź;" + QByteArray(20, '7') + "\n");
        const ImportOutcome outcome =
            RunImport(ImportKind::Clients, table, {0, -1, -1, 1, 2, 3, 4, -1, -1, -1});
        QCOMPARE(outcome.imported, 2);
        QCOMPARE(outcome.skipped, 0);
        QCOMPARE(outcome.cut, 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT nrtel FROM klienci WHERE nazwa='Firma 1'"))
                     .toString(),
                 QString(20, QLatin1Char('7')));
        // The hyphenated column name is quoted by the dialect. On the server too, an unassigned
        // prefix is stored as empty text, not NULL.
        QVERIFY(!db().scalar(QStringLiteral("SELECT %1 FROM klienci WHERE nazwa='Firma 2'")
                                 .arg(db().dialect().quoteName(QStringLiteral("nip-prefix"))))
                     .isNull());
        const ImportTable goods =
            ReadCsv("N;J\nTowar;karton\nTowar 2;jednostka dłuższa niż kolumna\n");
        const ImportOutcome goodsOutcome = RunImport(ImportKind::Goods, goods, {0, 1});
        QCOMPARE(goodsOutcome.imported, 1);
        QCOMPARE(goodsOutcome.skipped, 1);
        // Closes the server connection before pg goes out of scope at the end of the slot.
        db().Disconnect();
    }
};

// Builds main around a QCoreApplication with no GUI. The .moc include after it is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstImport)
#include "tst_import.moc"
