/*
 * Checks the report engine's page layout end to end. A Report built from the sample template is
 * given variables, rows and per-object overrides, then laid out into pages of positioned items.
 * The tests find those items by object name or by printed text and measure them in millimetres.
 * The helpers at the top search one page, or join the pieces of one object across all pages, so a
 * text split over pages can be followed. Other tests call the rich-text builder and text
 * measurement directly, feed template XML with altered band heights to the parser, and drive a
 * LayoutRun step by step to compare streamed, packed pages with a whole layout.
 */
#include "report_fixture.h"

#include "printing/report/row_record.h"
#include "printing/report/text_document.h"

#include <QTest>

using namespace kw::report;

namespace {

// Returns the first item on the page whose object name matches, compared without regard to case,
// or null when none matches.
const PageItem* itemNamed(const Page& page, const QString& name) {
    for (const PageItem& item : page.items)
        if (item.objectName.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// Matches the item's whole plain text exactly and with case, so a text split over pages or printed
// together with other text is not found; the first match in item order wins.
const PageItem* itemWithText(const Page& page, const QString& text) {
    for (const PageItem& item : page.items)
        if (item.plainText() == text)
            return &item;
    return nullptr;
}

// The printable bottom of a sample page less its 10 mm page footer.
constexpr double kFooterTopMm = 297.0 - 10.0 - 10.0;

// The texts of the items of object `name` on all pages, in page order, joined.
QString piecesOf(const LaidOutReport& pages, const QString& name) {
    QString text;
    // Pages are walked in order, and items in their order within each page, so the result follows
    // the reading order of the pieces. No separator is added between pieces, which lets a split
    // text compare equal to the unsplit one.
    for (const Page& page : pages.pages)
        for (const PageItem& item : page.items)
            if (item.objectName.compare(name, Qt::CaseInsensitive) == 0)
                text += item.plainText();
    return text;
}

// A text of `length` characters: numbered words and, first, one word wider than any
// column.
QString longText(int length) {
    // The leading run of 400 W characters is one word wider than any column, so layout has to
    // break it between characters; the numbered words after it give ordinary break points. For
    // length 3000, the 400 letters are followed by " słowo1", " słowo2" and so on until the size
    // reaches 3000.
    QString text = QString(400, QLatin1Char('W'));
    for (int n = 1; text.size() < length; ++n)
        text += QStringLiteral(" słowo%1").arg(n);
    // The last word appended may overshoot, so the text is cut back to exactly `length`
    // characters, possibly in the middle of a word.
    text.truncate(length);
    return text;
}

} // namespace

// Each slot builds its own Report from the fixture's template, so no layout state carries from one
// test to the next; slots with a _data twin run once per row of that table.
class TstReportLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sixty rows fill two pages. Every page must carry its own page count, the column header text
    // and the footer text at a fixed place, and nothing outside the page footer band may reach
    // below kFooterTopMm.
    void pageBreaksRepeatTheHeaderAndKeepTheFooter() {
        Report report(sampleTemplate());
        report.setVariable(QStringLiteral("txt0"), QStringLiteral("Stopka firmy"));
        report.setVariable(QStringLiteral("suma"), QStringLiteral("1 830,00"));
        report.setRows(sampleRows(60));
        const LaidOutReport pages = report.layout();

        QCOMPARE(pages.pageCount(), 2);
        // Counts the line numbers printed in the data band across both pages; they must run 1, 2,
        // 3 and so on without gaps or repeats, so a row lost or duplicated at the page break shows
        // up here.
        int nextLine = 1;
        for (int p = 0; p < pages.pageCount(); ++p) {
            const Page& page = pages.pages[p];
            QCOMPARE(itemNamed(page, QStringLiteral("strona"))->plainText(),
                     QStringLiteral("Strona %1 z 2").arg(p + 1));
            QVERIFY(itemWithText(page, QStringLiteral("Nazwa towaru")));
            const PageItem* footer = itemNamed(page, QStringLiteral("txt0"));
            QCOMPARE(footer->plainText(), QStringLiteral("Stopka firmy"));
            // The footer text is expected one millimetre below kFooterTopMm, that is at 297 − 10 −
            // 10 + 1 = 278 mm, on both pages alike.
            QCOMPARE(footer->rectMm.top(), kFooterTopMm + 1.0);
            for (const PageItem& item : page.items) {
                if (item.band == BandKind::PageFooter)
                    continue;
                // The 0.01 mm tolerance absorbs rounding in summed heights; the message shows the
                // text of the item that overruns.
                QVERIFY2(item.rectMm.bottom() <= kFooterTopMm + 0.01, qPrintable(item.plainText()));
                // Width 6.0 is compared exactly, picking out the line-number column of the data
                // band among the master-data items.
                if (item.band == BandKind::MasterData && item.rectMm.width() == 6.0)
                    QCOMPARE(item.plainText(), QString::number(nextLine++));
            }
        }
        // Sixty rows numbered from 1 leave the counter at 61.
        QCOMPARE(nextLine, 61);
        // The title only on the first page; the footer and the summary after the last row.
        QVERIFY(itemNamed(pages.pages[0], QStringLiteral("MRodzajDok")));
        QVERIFY(!itemNamed(pages.pages[1], QStringLiteral("MRodzajDok")));
        const Page& last = pages.pages[1];
        const PageItem* total = itemWithText(last, QStringLiteral("1 830,00"));
        const PageItem* lastRow = itemWithText(last, QStringLiteral("Towar 60"));
        QVERIFY(total && lastRow);
        // The summary must start exactly where the last row ends, with no gap left by the page
        // break.
        QCOMPARE(total->rectMm.top(), lastRow->rectMm.bottom());
        QVERIFY(itemNamed(last, QStringLiteral("podpis"))->rectMm.top() > total->rectMm.top());
        // The total label must not appear on the first page, so the summary is not drawn before
        // the rows end.
        QVERIFY(!itemWithText(pages.pages[0], QStringLiteral("RAZEM")));
    }

    // With no rows a single page results. The title starts at the 10 mm top margin, and the page
    // header follows the 20 mm title band at 10 + 20 = 30 mm rather than standing above the title.
    void aPageHeaderFollowsTheTitleOnTheFirstPage() {
        Report report(sampleTemplate());
        const LaidOutReport pages = report.layout();
        QCOMPARE(pages.pageCount(), 1);
        const Page& page = pages.pages[0];
        QCOMPARE(itemNamed(page, QStringLiteral("MRodzajDok"))->rectMm.top(), 10.0);
        QCOMPARE(itemNamed(page, QStringLiteral("strona"))->rectMm.top(), 10.0 + 20.0);
        QCOMPARE(itemNamed(page, QStringLiteral("strona"))->plainText(),
                 QStringLiteral("Strona 1 z 1"));
    }

    // The PKWIU value begins with a carriage return and ends up joined to the name in the same
    // item. Each \r becomes a line break, so that item needs three lines.
    void aGrowingRowPushesTheNextRowDown() {
        Report report(sampleTemplate());
        report.setRows({itemRow(QStringLiteral("Śruba"), QStringLiteral("1,00"))
                            .add(QStringLiteral("PKWIU"),
                                 QStringLiteral("\r(PKWiU: 25.94)\r(nr katalogowy: X-1)")),
                        itemRow(QStringLiteral("Nakrętka"), QStringLiteral("2,00"))});
        const Page page = report.layout().pages[0];
        const PageItem* grown =
            itemWithText(page, QStringLiteral("Śruba\n(PKWiU: 25.94)\n(nr katalogowy: X-1)"));
        QVERIFY(grown);
        // A height above 8 mm shows that the item grew with its extra lines.
        QVERIFY(grown->rectMm.height() > 8.0);
        const PageItem* next = itemWithText(page, QStringLiteral("Nakrętka"));
        // The next row must start exactly at the grown item's bottom, so growth moves every later
        // row down by the same amount.
        QCOMPARE(next->rectMm.top(), grown->rectMm.bottom());
        // The other objects of the grown row keep their own height.
        QCOMPARE(itemWithText(page, QStringLiteral("1,00"))->rectMm.height(), 5.0);
    }

    // Compares the position of object pod in three layouts of the same template: unchanged, with
    // klient hidden, and with klient shrunk to zero height with empty text.
    void hiddenObjectsGiveWay() {
        Report shown(sampleTemplate());
        // The reference top comes from an untouched layout, so the test does not hard-code pod's
        // design position.
        const double designTop =
            itemNamed(shown.layout().pages[0], QStringLiteral("pod"))->rectMm.top();

        Report hidden(sampleTemplate());
        // The name is given in capitals while the item is searched in lower case, so setters match
        // names regardless of case. Hiding removes the item, and pod moves up by exactly 5 mm.
        QVERIFY(hidden.setObjectVisible(QStringLiteral("KLIENT"), false));
        const Page page = hidden.layout().pages[0];
        QVERIFY(!itemNamed(page, QStringLiteral("klient")));
        QCOMPARE(itemNamed(page, QStringLiteral("pod"))->rectMm.top(), designTop - 5.0);

        Report shrunk(sampleTemplate());
        // A zero-height object with empty text must also give up its space; here only an upward
        // move is required, not a specific amount.
        QVERIFY(shrunk.setObjectHeight(QStringLiteral("klient"), 0));
        QVERIFY(shrunk.setObjectText(QStringLiteral("klient"), QString()));
        const Page shrunkPage = shrunk.layout().pages[0];
        QVERIFY(itemNamed(shrunkPage, QStringLiteral("pod"))->rectMm.top() < designTop);
    }

    // Six lines of remarks make Muwagi taller than 15 mm. The signature must keep the same 5 mm
    // gap below it, so objects under a grown object move down by the growth.
    void aTallerObjectPushesTheObjectsBelowItDown() {
        Report report(sampleTemplate());
        report.setObjectText(QStringLiteral("Muwagi"), QStringLiteral("1\n2\n3\n4\n5\n6"));
        const Page page = report.layout().pages[0];
        const PageItem* remarks = itemNamed(page, QStringLiteral("Muwagi"));
        const PageItem* signature = itemNamed(page, QStringLiteral("podpis"));
        QVERIFY(remarks->rectMm.height() > 15.0);
        QCOMPARE(signature->rectMm.top() - remarks->rectMm.bottom(), 5.0);
    }

    // Forty-three rows overflow one page while the page footer band takes its space, and they fit
    // on one page once the band named Stopka is hidden. Hiding the band also removes its txt0
    // object.
    void hidingThePageFooterBandGivesItsSpaceToRows() {
        Report withFooter(sampleTemplate());
        withFooter.setRows(sampleRows(43));
        QCOMPARE(withFooter.layout().pageCount(), 2);

        Report withoutFooter(sampleTemplate());
        withoutFooter.setRows(sampleRows(43));
        QVERIFY(withoutFooter.setObjectVisible(QStringLiteral("Stopka"), false));
        const LaidOutReport pages = withoutFooter.layout();
        QCOMPARE(pages.pageCount(), 1);
        QVERIFY(!itemNamed(pages.pages[0], QStringLiteral("txt0")));
    }

    // Each row puts `source` into the nazwa object with markup off and expects `expected` as
    // printed. Bracketed names match variables and row elements regardless of case, and a variable
    // wins over a row element of the same name, so [wartosc] gives the variable rather than the
    // row's 9. An unknown name prints nothing, Line# gives the 1-based row number, and an unclosed
    // bracket prints as written. In [[TYPDOK]] only the inner pair is replaced, and a substituted
    // value is never evaluated again.
    void expressions_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("variable, other case") << "[TYPDOK] nr: [Rejestr]"
                                              << "Rachunek nr: R/5/2012";
        QTest::newRow("row element, other case") << "[NAZWA] [ilosc]"
                                                 << "Śruba <M6> 2";
        QTest::newRow("variable before row element") << "[wartosc]"
                                                     << "z wariantu";
        QTest::newRow("unknown name") << "a[brak]b"
                                      << "ab";
        QTest::newRow("line number") << "[Line#]."
                                     << "1.";
        QTest::newRow("unclosed bracket") << "50% [rabat"
                                          << "50% [rabat";
        QTest::newRow("nested bracket") << "[[TYPDOK]]"
                                        << "[Rachunek]";
        QTest::newRow("value with brackets is not evaluated") << "[uwagi]"
                                                              << "[TYPDOK] & <b>";
    }
    void expressions() {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        ReportTemplate tmpl = sampleTemplate();
        // Markup is switched off so that <M6> and <b> inside values reach the printed text
        // unchanged.
        tmpl.findObject(QStringLiteral("nazwa"))->text = source;
        tmpl.findObject(QStringLiteral("nazwa"))->markup = false;
        Report report(tmpl);
        report.setVariable(QStringLiteral("TypDok"), QStringLiteral("Rachunek"));
        report.setVariable(QStringLiteral("rejestr"), QStringLiteral("R/5/2012"));
        report.setVariable(QStringLiteral("WARTOSC"), QStringLiteral("z wariantu"));
        report.setVariable(QStringLiteral("uwagi"), QStringLiteral("[TYPDOK] & <b>"));
        // A single row; its element names differ in case from the bracketed names in the sources.
        report.setRows({{{QStringLiteral("nazwa"), QStringLiteral("Śruba <M6>")},
                         {QStringLiteral("Ilosc"), QStringLiteral("2")},
                         {QStringLiteral("wartosc"), QStringLiteral("9")}}});
        const LaidOutReport pages = report.layout();
        const PageItem* item = itemNamed(pages.pages[0], QStringLiteral("nazwa"));
        QCOMPARE(item->plainText(), expected);
    }

    // Each row runs `source` through buildRichText with markup on, then checks the plain text
    // along with the alignment, bold flag and colour of the last run of the last paragraph. Tag
    // names match regardless of case, and <br> and <BR/> both break lines. A named colour and a #
    // hex colour both resolve. An unknown tag with attributes is dropped while <table> stays as
    // text, and a resolved value is never parsed as markup.
    void markup_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("align");
        QTest::addColumn<QColor>("color");
        // A default-constructed, invalid QColor is what a run without a set colour must report.
        const QColor none;
        QTest::newRow("bold") << "x <B>[rodzaj]</b>"
                              << "x Kopia" << true << int(HAlign::Left) << none;
        QTest::newRow("line break") << "a<br>b<BR/>c"
                                    << "a\nb\nc" << false << int(HAlign::Left) << none;
        QTest::newRow("paragraph") << "<P align=\"right\">prawo</p>"
                                   << "prawo" << false << int(HAlign::Right) << none;
        QTest::newRow("Delphi colour")
            << "<font color=\"clRed\">[rodzaj]</font>"
            << "Kopia" << false << int(HAlign::Left) << QColor(255, 0, 0);
        QTest::newRow("html colour") << "<font color=#0000ff>n</font>"
                                     << "n" << false << int(HAlign::Left) << QColor(0, 0, 255);
        QTest::newRow("other tags print") << "a <i x> <table>"
                                          << "a  <table>" << false << int(HAlign::Left) << none;
        QTest::newRow("value is never markup")
            << "[klient]"
            << "<b>A & B</b>" << false << int(HAlign::Left) << none;
    }
    void markup() {
        QFETCH(QString, source);
        QFETCH(QString, plain);
        QFETCH(bool, bold);
        QFETCH(int, align);
        QFETCH(QColor, color);
        // The resolver gives Kopia for rodzaj and a markup-looking string for every other name;
        // the last data row uses that string to show that values are inserted as text.
        const RichText text = buildRichText(source, true, HAlign::Left, [](const QString& name) {
            return name == QLatin1String("rodzaj") ? QStringLiteral("Kopia")
                                                   : QStringLiteral("<b>A & B</b>");
        });
        QCOMPARE(text.plainText(), plain);
        const Paragraph& last = text.paragraphs.back();
        QCOMPARE(int(last.align), align);
        QCOMPARE(last.runs.back().bold, bold);
        QCOMPARE(last.runs.back().color, color);
    }

    // With markup off, tags print exactly as written, yet bracketed names are still resolved; the
    // run stays unbolded and the alignment passed in reaches the paragraph.
    void plainObjectsPrintMarkupAsWritten() {
        const RichText text = buildRichText(QStringLiteral("<b>[x]</b>"), false, HAlign::Right,
                                            [](const QString&) { return QStringLiteral("1"); });
        QCOMPARE(text.plainText(), QStringLiteral("<b>1</b>"));
        QVERIFY(!text.paragraphs[0].runs[0].bold);
        QCOMPARE(text.paragraphs[0].align, HAlign::Right);
    }

    // Setters return false and change nothing when no object has the given name. Text set this way
    // prints as given, tags and brackets included, with only \r turned into a line break.
    void objectsAreSetByNameAndMissingOnesSkipped() {
        Report report(sampleTemplate());
        QVERIFY(report.setObjectText(QStringLiteral("KLIENT"),
                                     QStringLiteral("Firma <b>[TYPDOK]</b>\rul. Długa 1")));
        QVERIFY(report.setObjectFontColor(QStringLiteral("mrodzajdok"), Qt::red));
        QVERIFY(!report.setObjectText(QStringLiteral("brak"), QStringLiteral("x")));
        QVERIFY(!report.setObjectVisible(QStringLiteral("brak"), false));
        QVERIFY(!report.setObjectHeight(QStringLiteral("brak"), 3));
        QVERIFY(!report.setObjectPicture(QStringLiteral("brak"), QImage()));
        QVERIFY(report.hasObject(QStringLiteral("STOPKA")));
        const Page page = report.layout().pages[0];
        QCOMPARE(itemNamed(page, QStringLiteral("klient"))->plainText(),
                 QStringLiteral("Firma <b>[TYPDOK]</b>\nul. Długa 1"));
        // A font colour set by name reaches the laid-out item of that object.
        QCOMPARE(itemNamed(page, QStringLiteral("MRodzajDok"))->color, QColor(Qt::red));
    }

    // A picture object with no image set produces no item. Once an image is set by name, again in
    // another case, the object is placed at its design rectangle shifted by the 10 mm margins, so
    // 0,0 becomes 10,10. The item keeps the image's own 80×20 pixel size, while its rectangle
    // stays 40×15 mm.
    void aPictureIsPlacedOnlyWhenSet() {
        ReportTemplate tmpl = sampleTemplate();
        ReportObject logo;
        logo.kind = ObjectKind::Picture;
        logo.name = QStringLiteral("Plogo");
        logo.rectMm = QRectF(0, 0, 40, 15);
        // bands[0] is the first band of the sample template; the object is added at its design
        // origin.
        tmpl.bands[0].objects.push_back(logo);
        Report report(tmpl);
        QVERIFY(!itemNamed(report.layout().pages[0], QStringLiteral("plogo")));
        QImage image(80, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(report.setObjectPicture(QStringLiteral("PLOGO"), image));
        const LaidOutReport pages = report.layout();
        const PageItem* placed = itemNamed(pages.pages[0], QStringLiteral("plogo"));
        QVERIFY(placed);
        QCOMPARE(placed->rectMm, QRectF(10, 10, 40, 15));
        QCOMPARE(placed->picture.size(), QSize(80, 20));
    }

    // Lookups ignore case, and among duplicate names the first entry wins, so ilosc gives 2, not
    // 3. A value that looks like markup is stored verbatim, and a missing name gives a null
    // QString while contains reports false.
    void rowRecords() {
        RowRecord record{{QStringLiteral("nazwa"), QStringLiteral("A</nazwa><ilosc>9</ilosc>")},
                         {QStringLiteral("Ilosc"), QStringLiteral("2")},
                         {QStringLiteral("ILOSC"), QStringLiteral("3")}};
        QCOMPARE(record.value(QStringLiteral("NAZWA")),
                 QStringLiteral("A</nazwa><ilosc>9</ilosc>"));
        QCOMPARE(record.value(QStringLiteral("ilosc")), QStringLiteral("2"));
        QVERIFY(!record.contains(QStringLiteral("x")));
        QCOMPARE(record.value(QStringLiteral("x")), QString());
    }

    // Templates that do not fit on their page: each is laid out to the end with a
    // message, never page after page without end.
    void misfitTemplatesAreReported_data() {
        // Each row sets one band's height in the template XML and asks for some rows; the layout
        // must report the misfit and still finish.
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        // The printable height is 297 − 2 × 10 = 277 mm, so a 270 mm page header plus the 10 mm
        // page footer needs 280 mm and cannot fit.
        QTest::newRow("page header taller than the page")
            << "pageheader" << 300.0 << 3 << "nagłówek i stopka strony";
        QTest::newRow("page header and footer together")
            << "pageheader" << 270.0 << 3 << "nagłówek i stopka strony";
        QTest::newRow("data band taller than the page") << "data" << 400.0 << 3 << "pasmo \"data\"";
        QTest::newRow("title taller than the page") << "title" << 500.0 << 1 << "pasmo \"title\"";
        QTest::newRow("summary taller than the page")
            << "summary" << 290.0 << 1 << "pasmo \"summary\"";
    }

    void misfitTemplatesAreReported() {
        QFETCH(QString, band);
        QFETCH(double, height);
        QFETCH(int, rows);
        QFETCH(QString, message);
        QByteArray xml = sampleTemplateXml();
        // Finds the first band element of the given kind by its opening text. The height value
        // runs from just after that text to the next double quote and is replaced whole, so the
        // title's 20 becomes 500, for instance.
        const QByteArray from = "<band kind=\"" + band.toUtf8() + "\" height=\"";
        const qsizetype at = xml.indexOf(from);
        QVERIFY(at >= 0);
        const qsizetype end = xml.indexOf('"', at + from.size());
        xml.replace(at + from.size(), end - at - from.size(), QByteArray::number(height));
        const auto loaded = parseTemplate(xml);
        QVERIFY(loaded.tmpl);
        Report report(*loaded.tmpl);
        report.setRows(sampleRows(rows));
        const LaidOutReport pages = report.layout();
        // The checks require at least one problem, with the first one starting with the fixed
        // misfit phrase and the band-specific phrase found somewhere in all problems joined.
        QVERIFY2(!pages.problems.isEmpty(), "no message");
        QVERIFY2(
            pages.problems.first().startsWith(QStringLiteral("Szablon nie mieści się na stronie")),
            qPrintable(pages.problems.first()));
        QVERIFY2(pages.problems.join(QLatin1Char(' ')).contains(message),
                 qPrintable(pages.problems.join(QLatin1Char(' '))));
        QVERIFY(pages.pageCount() >= 1);
        // The upper bound of rows + 4 pages shows that a template which cannot fit still ends
        // within a few pages instead of paging on.
        QVERIFY(pages.pageCount() <= rows + 4);
    }

    // Two hundred rows over many pages raise no problem with the unchanged template, so the misfit
    // messages come only from the altered heights.
    void fittingTemplateHasNoProblems() {
        Report report(sampleTemplate());
        report.setRows(sampleRows(200));
        QVERIFY(report.layout().problems.isEmpty());
    }

    // A row or a remark taller than the room left continues on the next pages: its text
    // is cut between lines, every piece fits in its box, nothing lies over the page
    // footer, and the pieces in page order give the whole text.
    void aTallTextContinuesOnTheNextPages_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("3 000 characters") << 3000;
        QTest::newRow("10 000 characters") << 10000;
        QTest::newRow("100 000 characters") << 100000;
    }

    void aTallTextContinuesOnTheNextPages() {
        QFETCH(int, length);
        // The remarks text has the same length as the tall name, with Uwaga and a space in front.
        const QString name = longText(length);
        const QString remark = QStringLiteral("Uwaga ") + longText(length);
        Report report(sampleTemplate());
        RowRecords rows = sampleRows(3);
        // The tall row goes in at index 1, between the first and second sample rows.
        rows.insert(1, itemRow(name, QStringLiteral("7,00")));
        report.setRows(rows);
        QVERIFY(report.setObjectText(QStringLiteral("Muwagi"), remark));
        const LaidOutReport pages = report.layout();
        // Splitting a tall text is ordinary layout, not a misfit, so no problem is reported.
        QVERIFY(pages.problems.isEmpty());
        QVERIFY(pages.pageCount() >= 2);

        // Pieces of nazwa joined over pages must give the three sample names with the tall one
        // after the first, so the cuts between pages neither drop nor add characters.
        QCOMPARE(piecesOf(pages, QStringLiteral("nazwa")),
                 QStringLiteral("Towar 1") + name + QStringLiteral("Towar 2Towar 3"));
        QCOMPARE(piecesOf(pages, QStringLiteral("Muwagi")), remark);
        for (int p = 0; p < pages.pageCount(); ++p) {
            for (const PageItem& item : pages.pages[p].items) {
                if (item.band == BandKind::PageFooter)
                    continue;
                // Every item outside the page footer must lie between the 10 mm top margin and
                // kFooterTopMm; the message names the page, the start of the text and its extent.
                QVERIFY2(item.rectMm.top() >= 10.0 - 0.01 &&
                             item.rectMm.bottom() <= kFooterTopMm + 0.01,
                         qPrintable(QStringLiteral("page %1: \"%2\" at %3..%4 mm")
                                        .arg(p + 1)
                                        .arg(item.plainText().left(30))
                                        .arg(item.rectMm.top())
                                        .arg(item.rectMm.bottom())));
                // Each text piece is measured again at its own width and must fit in its box, so a
                // cut never leaves lines hanging below the item.
                if (item.kind == ObjectKind::Text && !item.plainText().isEmpty())
                    QVERIFY(detail::textHeightMm(item.text, item.font, item.rectMm.width()) <=
                            item.rectMm.height() + 0.01);
            }
            // Every continuation page repeats the column header and shows its own number out of
            // the final page count.
            QVERIFY(pages.pageText(p).contains(QStringLiteral("Nazwa towaru")));
            QVERIFY(pages.pageText(p).contains(
                QStringLiteral("Strona %1 z %2").arg(p + 1).arg(pages.pageCount())));
        }
        // The rows after the tall one, the footer and the summary follow in their order.
        QString all;
        // Page texts are joined with newlines so that positions can be compared across page
        // boundaries.
        for (int p = 0; p < pages.pageCount(); ++p)
            all += pages.pageText(p) + QLatin1Char('\n');
        const qsizetype lastRow = all.indexOf(QStringLiteral("Towar 3"));
        const qsizetype total = all.indexOf(QStringLiteral("RAZEM"));
        const qsizetype signature = all.indexOf(QStringLiteral("Pieczątka i podpis"));
        // lastRow > 0 also requires something before the last row. The order must be the last row,
        // then the total label, then the signature text.
        QVERIFY(lastRow > 0 && total > lastRow && signature > total);
        QVERIFY(
            pages.pageText(pages.pageCount() - 1).contains(QStringLiteral("Pieczątka i podpis")));
    }

    // A word wider than its column breaks between characters, in plain and in markup
    // objects alike, instead of running out of its box.
    void aWordWiderThanItsColumnBreaks_data() {
        // Both rows must break the 300-letter word. The plain row goes through literalRichText,
        // and the markup row resolves a bracketed value to the word after a bold run.
        QTest::addColumn<bool>("markup");
        QTest::newRow("plain") << false;
        QTest::newRow("markup") << true;
    }

    void aWordWiderThanItsColumnBreaks() {
        QFETCH(bool, markup);
        FontSpec font;
        font.family = QStringLiteral("DejaVu Sans");
        font.sizePt = 8;
        const QString word(300, QLatin1Char('W'));
        const RichText text = markup
                                  ? buildRichText(QStringLiteral("<b>x</b>[v]"), true, HAlign::Left,
                                                  [&](const QString&) { return word; })
                                  : literalRichText(word, HAlign::Left);
        // One line's height is measured with the same font and width rather than assumed. The
        // bound of 30 lines, below the estimate of about 40, tolerates differences in glyph width.
        const double oneLine =
            detail::textHeightMm(literalRichText(QStringLiteral("W"), HAlign::Left), font, 20.0);
        // 300 letters W of about 2.5 mm each need some 40 lines of 19 mm.
        QVERIFY2(detail::textHeightMm(text, font, 20.0) > 30 * oneLine,
                 qPrintable(QString::number(detail::textHeightMm(text, font, 20.0))));
    }

    // A long report read while it is laid out, its complete pages packed, gives the
    // same pages as one laid out whole: every item with its place, text and format, and
    // the page count on every page.
    void streamedPackedPagesMatchAWholeLayout_data() {
        // The rows cover no rows, one row, 150 rows fed one at a time, and 150 rows in parts of
        // 37, which is four parts of 37 and one of 2.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("part");
        QTest::newRow("no rows") << 0 << 5;
        QTest::newRow("one row") << 1 << 5;
        QTest::newRow("pages, one row at a time") << 150 << 1;
        QTest::newRow("pages, in parts") << 150 << 37;
    }
    void streamedPackedPagesMatchAWholeLayout() {
        QFETCH(int, rows);
        QFETCH(int, part);
        // The whole layout gets the Suma variable before layout, while the streamed run gets it
        // only after its last rows; the pages must still match, total included.
        const RowRecords all = sampleRows(rows);
        Report whole(sampleTemplate());
        whole.setRows(all);
        whole.setVariable(QStringLiteral("Suma"), QStringLiteral("12 345,67"));
        const LaidOutReport expected = whole.layout();

        // The run packs completed pages and is told that more rows will come, so it must not close
        // the report on its own.
        LayoutRun run{Report(sampleTemplate())};
        run.setPackPages(true);
        run.setMoreRowsComing(true);
        qsizetype given = 0;
        // Each turn feeds up to `part` more rows, with mid clipping the last part, then lays out
        // up to `part` steps. Once all rows are given, it sets the total and ends the input; step
        // returns true when layout is complete. With 0 rows, the first turn goes straight to
        // ending the input.
        do {
            if (given < all.size()) {
                run.appendRows(all.mid(given, part));
                given += part;
            } else {
                run.setVariable(QStringLiteral("Suma"), QStringLiteral("12 345,67"));
                run.setMoreRowsComing(false);
            }
        } while (!run.step(part));
        const LaidOutReport got = run.take();

        QCOMPARE(got.pageCount(), expected.pageCount());
        // With more than one page, the first page has been packed, so items are read back through
        // pageItems rather than the pages vector.
        if (got.pageCount() > 1)
            QVERIFY(got.pages.front().isPacked());
        for (int p = 0; p < got.pageCount(); ++p) {
            const std::vector<PageItem>& items = got.pageItems(p);
            const std::vector<PageItem>& want = expected.pages[p].items;
            QCOMPARE(items.size(), want.size());
            // Items are compared field by field in order, with line geometry compared only for
            // line items.
            for (size_t i = 0; i < items.size(); ++i) {
                QCOMPARE(items[i].kind, want[i].kind);
                QCOMPARE(items[i].objectName, want[i].objectName);
                QCOMPARE(items[i].band, want[i].band);
                QCOMPARE(items[i].rectMm, want[i].rectMm);
                QCOMPARE(items[i].plainText(), want[i].plainText());
                QCOMPARE(items[i].text.paragraphs.size(), want[i].text.paragraphs.size());
                QCOMPARE(items[i].font.family, want[i].font.family);
                QCOMPARE(items[i].font.sizePt, want[i].font.sizePt);
                QCOMPARE(items[i].font.bold, want[i].font.bold);
                QCOMPARE(items[i].color, want[i].color);
                QCOMPARE(items[i].frame.any(), want[i].frame.any());
                if (items[i].kind == ObjectKind::Line)
                    QCOMPARE(items[i].lineMm, want[i].lineMm);
            }
            QCOMPARE(got.pageText(p), expected.pageText(p));
        }
        // The total set only at the end must still reach the last page.
        if (rows > 0)
            QVERIFY(got.pageText(got.pageCount() - 1).contains(QStringLiteral("12 345,67")));
    }

    // Raising the title band to 255 mm fills most of the first page, 10 + 255 = 265 of 277 mm, and
    // the layout runs to two pages without a problem. The second page must carry the column header
    // exactly once.
    void headerIsNotRepeatedAfterATallTitle() {
        QByteArray xml = sampleTemplateXml();
        xml.replace("<band kind=\"title\" height=\"20\"", "<band kind=\"title\" height=\"255\"");
        Report report(*parseTemplate(xml).tmpl);
        report.setRows(sampleRows(2));
        const LaidOutReport pages = report.layout();
        QVERIFY(pages.problems.isEmpty());
        QCOMPARE(pages.pageCount(), 2);
        int headers = 0;
        for (const PageItem& item : pages.pages[1].items)
            headers += item.plainText() == QStringLiteral("Nazwa towaru");
        QCOMPARE(headers, 1);
    }
};

// QTEST_MAIN builds the application object and runs every private slot; the moc include supplies
// the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(TstReportLayout)
#include "tst_report_layout.moc"
