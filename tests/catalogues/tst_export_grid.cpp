/*
 * Checks the grid exporters, which write a GridExport (column headers with widths, and rows of
 * values) to XLSX or RTF and return an error text, empty on success. The tests read the files
 * back. XLSX members are extracted with the external unzip tool and parsed with regular
 * expressions, resolving shared strings. RTF is read as bytes and matched for escapes, table
 * cells, alignment and page geometry. The register exports are built from clients or goods stored
 * in a local test database, loaded into an IncrementalSearch. The last test checks the message
 * given for a path that cannot be written.
 */
#include "catalogues/clients.h"
#include "catalogues/clients_register.h"
#include "catalogues/export_rtf.h"
#include "catalogues/export_xlsx.h"
#include "catalogues/goods.h"
#include "catalogues/goods_register.h"
#include "support/local_test_database.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;

namespace {
// The texts hold quotes, a semicolon, an apostrophe, an ampersand, braces, a backslash and Polish
// letters, so both XML and RTF escaping are exercised. The third column carries extra settings,
// and the RTF test expects its numbers right-aligned with two decimals.
GridExport sampleGrid() {
    GridExport grid;
    grid.columns = {{QStringLiteral("Nazwa firmy"), 190},
                    {QStringLiteral("Miasto"), 100},
                    {QStringLiteral("Cena"), 100, true, true, 2}};
    grid.rows = {{QStringLiteral("Zakład \"Ćma\"; O'Brien & syn"), QStringLiteral("Łódź"), 1234.5},
                 {QStringLiteral("Żółw {nawias} \\ ukośnik"), QStringLiteral("Gdańsk"), 0.25}};
    return grid;
}

// unzip -p prints one archive member to standard output. A timeout after 30 s, a nonzero exit or a
// missing tool gives an empty string, so the comparisons fail instead of the test stopping.
QString unzipped(const QString& archive, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The sheet's cells as texts by reference ("A1" -> text), shared strings resolved.
QMap<QString, QString> sheetCells(const QString& xlsx) {
    // The shared-string table: a cell marked t="s" holds an index into this list, in the order of
    // its <si> items.
    const QString shared = unzipped(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    QStringList strings;
    static const QRegularExpression si(QStringLiteral("<si>(.*?)</si>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression t(QStringLiteral("<t[^>]*>(.*?)</t>"),
                                      QRegularExpression::DotMatchesEverythingOption);
    for (auto it = si.globalMatch(shared); it.hasNext();) {
        QString text;
        const QString item = it.next().captured(1);
        // One shared item may be split into several runs, each with its own <t>. They are joined
        // into one text.
        for (auto parts = t.globalMatch(item); parts.hasNext();)
            text += parts.next().captured(1);
        // &amp; is decoded last, so a literal "&amp;lt;" becomes "&lt;" and not "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        strings.append(text);
    }
    const QString sheet = unzipped(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Captures each cell's reference, its remaining attributes and the content of its <v> element.
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>.*?<v>(.*?)</v>.*?</c>"),
        QRegularExpression::DotMatchesEverythingOption);
    QMap<QString, QString> cells;
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        // For a shared cell the value is an index. <v>3</v> resolves to strings[3], and an index
        // out of range gives an empty text through value().
        const bool isShared = m.captured(2).contains(QStringLiteral("t=\"s\""));
        cells.insert(m.captured(1),
                     isShared ? strings.value(m.captured(3).toInt()) : m.captured(3));
    }
    return cells;
}
} // namespace

class TstExportGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void xlsxHoldsHeadersRowsAndPolishLetters() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kartoteka klientów.xlsx"));
        QCOMPARE(ExportGridToXlsx(sampleGrid(), path), QString());
        const auto cells = sheetCells(path);
        // Row 1 holds the headers and the data starts in row 2. The missing A4 shows that exactly
        // the two sample rows were written.
        QCOMPARE(cells.value(QStringLiteral("A1")), QStringLiteral("Nazwa firmy"));
        QCOMPARE(cells.value(QStringLiteral("B1")), QStringLiteral("Miasto"));
        QCOMPARE(cells.value(QStringLiteral("A2")),
                 QStringLiteral("Zakład \"Ćma\"; O'Brien & syn"));
        QCOMPARE(cells.value(QStringLiteral("B2")), QStringLiteral("Łódź"));
        // The number cell is compared as a double, since its stored text need not read exactly
        // "1234.5".
        QCOMPARE(cells.value(QStringLiteral("C2")).toDouble(), 1234.5);
        QCOMPARE(cells.value(QStringLiteral("A3")), QStringLiteral("Żółw {nawias} \\ ukośnik"));
        QCOMPARE(cells.value(QStringLiteral("B3")), QStringLiteral("Gdańsk"));
        QVERIFY(!cells.contains(QStringLiteral("A4")));
    }

    // Printed from a spreadsheet program the sheet is landscape, fitted to the page's
    // width and repeats its header row on every page.
    void xlsxPrintsLandscapeFittedWithTheHeaderRepeated() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("towary.xlsx"));
        QCOMPARE(ExportGridToXlsx(sampleGrid(), path), QString());
        const QString sheet = unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY2(sheet.contains(QStringLiteral("orientation=\"landscape\"")), qPrintable(sheet));
        QVERIFY(sheet.contains(QStringLiteral("<pageSetUpPr fitToPage=\"1\"/>")));
        // fitToPage with fitToHeight="0" fits the sheet to the page's width with no limit on the
        // number of pages down.
        QVERIFY(sheet.contains(QStringLiteral("fitToHeight=\"0\"")));
        const QString book = unzipped(path, QStringLiteral("xl/workbook.xml"));
        // The _xlnm.Print_Titles defined name with $1:$1 repeats the first row on every printed
        // page.
        QVERIFY2(book.contains(QStringLiteral("_xlnm.Print_Titles")), qPrintable(book));
        QVERIFY(book.contains(QStringLiteral("$1:$1")));
    }

    void rtfHoldsRowsWithUnicodeEscapes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kartoteka klientów.rtf"));
        QCOMPARE(ExportGridToRtf(sampleGrid(), path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        // Only ASCII in the file; Polish letters as \uN escapes.
        QVERIFY(std::all_of(rtf.cbegin(), rtf.cend(), [](char c) { return uchar(c) < 0x80; }));
        QVERIFY(rtf.contains("\\b Nazwa firmy\\b0\\cell"));
        QVERIFY(rtf.contains("\\u321?\\u243?d\\u378?\\cell")); // Łódź
        QVERIFY(rtf.contains("Zak\\u322?ad \"\\u262?ma\"; O'Brien & syn\\cell"));
        // Braces and backslashes, which are RTF control characters, are escaped with a backslash.
        QVERIFY(rtf.contains("\\u379?\\u243?\\u322?w \\{nawias\\} \\\\ uko\\u347?nik"));
        // A number cell is right-aligned (\qr) and formatted with a blank between thousands and a
        // comma with two decimals: 1234.5 becomes "1 234,50".
        QVERIFY(rtf.contains("\\qr 1 234,50\\cell"));
        // One header row plus the two data rows gives three \row ends.
        QCOMPARE(rtf.count("\\row"), 3);
    }

    // The registers' exports: every column has its header and its data, and the RTF
    // table fits the width of its A4 page.
    void registerExportsFitThePageWithEveryColumn_data() {
        // Each case names the register, its expected headers, the texts of the one stored record
        // in header order, and whether the RTF should be landscape.
        QTest::addColumn<bool>("clients");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("clients")
            << true << QStringList{"Nazwa firmy", "Nip firmy",   "Kod",      "Miasto", "Adres",
                                   "Regon",       "Nr telefonu", "Nr faksu", "E-mail", "Notatka"}
            << QStringList{"Żółw Sp. z o.o.", "526-000-12-46",   "90-001",       "Łódź",
                           "ul. Długa 5",     "123456785",       "42 111 22 33", "42 111 22 34",
                           "biuro@zolw.pl",   "Płaci w terminie"}
            << true;
        QTest::newRow("goods") << false
                               << QStringList{"Nazwa towaru / usługi", "PKWiU", "Nr. Katalogowy",
                                              "J.m.", "Cena jednostkowa"}
                               << QStringList{"Cegła żółta", "23.32.11", "K-12", "szt", "1 234,50"}
                               << true;
    }
    void registerExportsFitThePageWithEveryColumn() {
        QFETCH(bool, clients);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, row);
        QFETCH(bool, landscape);
        kw::test::LocalTestDatabase data;
        GridExport grid;
        // The record is filled in header order, so data cell c of the export should hold row[c].
        if (clients) {
            ClientData c;
            c.name = row[0];
            c.nip = row[1];
            c.postcode = row[2];
            c.city = row[3];
            c.address = row[4];
            c.regon = row[5];
            c.phone = row[6];
            c.fax = row[7];
            c.email = row[8];
            c.note = row[9];
            StoreClient(db(), -1, c);
            IncrementalSearch search(ClientRegisterSearchBehaviour());
            search.setRows(LoadClientRegisterRows(db()));
            grid = ClientRegisterExport(search, 200);
        } else {
            // The test relies on a unit named szt being present in the fresh test database.
            const qint64 unit =
                db().scalar(QStringLiteral(
                                "SELECT ID FROM slowniki WHERE typ='JedMia' AND nazwa='szt'"))
                    .toLongLong();
            // The struct takes the catalogue number before PKWiU, hence row[2] ahead of row[1].
            // The price is given as the number 1234.5, whose text in the export is row[4].
            StoreGoods(db(), -1, {row[0], row[2], row[1], 1234.5, unit});
            IncrementalSearch search(GoodsRegisterSearchBehaviour());
            search.setRows(LoadGoodsRegisterRows(db()));
            grid = GoodsRegisterExport(search, 350);
        }
        const QByteArray rtf = GridToRtf(grid);
        // Collects the text of each table cell, whether left- or right-aligned and with or without
        // bold, in document order. Headers come first, then the data row.
        static const QRegularExpression cellText(
            QStringLiteral("\\\\q[lr](?:\\\\b)? (.*?)(?:\\\\b0)?\\\\cell"));
        QStringList cells;
        for (auto it = cellText.globalMatch(QString::fromLatin1(rtf)); it.hasNext();)
            cells << it.next().captured(1);
        // One header row and one data row, so twice as many cells as headers.
        QCOMPARE(cells.size(), headers.size() * 2);
        for (int c = 0; c < headers.size(); ++c) {
            QVERIFY2(!cells[c].isEmpty(), qPrintable(headers[c]));
            QVERIFY2(!cells[headers.size() + c].isEmpty(), qPrintable(headers[c]));
        }
        QCOMPARE(rtf.contains("\\landscape"), landscape);
        // Keeps the last value seen for each control word. The last \cellx is the right edge of
        // the table, which must fit within the paper width minus both margins, all in twips.
        static const QRegularExpression number(
            QStringLiteral("\\\\(paperw|margl|margr|cellx)(\\d+)"));
        QMap<QString, int> last;
        for (auto it = number.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) {
            const auto m = it.next();
            last[m.captured(1)] = m.captured(2).toInt();
        }
        QVERIFY(last.value(QStringLiteral("cellx")) > 0);
        QVERIFY(last.value(QStringLiteral("cellx")) <= last.value(QStringLiteral("paperw")) -
                                                           last.value(QStringLiteral("margl")) -
                                                           last.value(QStringLiteral("margr")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("eksport.xlsx"));
        QCOMPARE(ExportGridToXlsx(grid, path), QString());
        const auto sheet = sheetCells(path);
        for (int c = 0; c < headers.size(); ++c) {
            // The letters 'A' + c cover at most 26 columns. Ten is the most used here.
            const QString column(QChar(u'A' + c));
            QCOMPARE(sheet.value(column + QLatin1Char('1')), headers[c]);
            if (c != headers.size() - 1 || clients) // the price is a number cell
                QCOMPARE(sheet.value(column + QLatin1Char('2')), row[c]);
        }
    }

    void unwritablePathSaysSo_data() {
        QTest::addColumn<bool>("rtf");
        QTest::newRow("xlsx") << false;
        QTest::newRow("rtf") << true;
    }
    void unwritablePathSaysSo() {
        QFETCH(bool, rtf);
        QTemporaryDir dir;
        // The folder "brak folderu" is never created, so the write must fail. The message must
        // start with the fixed text, name the folder, and leave no file behind.
        const QString path = dir.filePath(QStringLiteral("brak folderu/plik"));
        const QString error =
            rtf ? ExportGridToRtf(sampleGrid(), path) : ExportGridToXlsx(sampleGrid(), path);
        QVERIFY(error.startsWith(QStringLiteral("Nie można zapisać pliku")));
        QVERIFY(error.contains(QStringLiteral("brak folderu")));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TstExportGrid)
#include "tst_export_grid.moc"
