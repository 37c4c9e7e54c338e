/*
 * Tests exporting laid-out reports to PDF, JPEG and HTML, and the kw::exportPages save flow that
 * asks for a file name. Most tests build the two-page report from twoPages, write it with
 * writePdf, writeJpeg or writeHtml into a QTemporaryDir, and check the result. PDFs are checked
 * with pdftotext, pdfinfo and pdffonts run through runTool, images with QImageReader, and HTML by
 * searching its text. The exportPages tests use a ScriptedPrompter: each queued path answers one
 * save dialog, and the recorded prompts are checked after the call. With no path queued, the
 * dialog counts as cancelled. The settings from kw::app() carry the last folder used from one
 * export to the next of the same format.
 */
#include "core/app_context.h"
#include "report_fixture.h"

#include "printing/export.h"
#include "printing/report/report_output.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kw::report;

namespace {

// Goes into the TYPDOK variable, and the HTML is also checked to contain it unescaped.
const QString kPolish = QStringLiteral("Zażółć gęślą jaźń ŻÓŁW");

// A two-page report with Polish letters, markup-looking text and a picture.
LaidOutReport twoPages() {
    // Sixty sample rows fill two pages, which the tests expect as "Strona 2 z 2" and as two JPEG
    // files. The klient text looks like markup and contains [TYPDOK]. Both must come out literally
    // in the PDF text and escaped in HTML.
    ReportTemplate tmpl = sampleTemplate();
    ReportObject logo;
    logo.kind = ObjectKind::Picture;
    logo.name = QStringLiteral("Plogo");
    logo.rectMm = QRectF(0, 0, 30, 10);
    tmpl.bands[1].objects.push_back(logo); // page header: once per page
    Report report(tmpl);
    // A 60 × 20 red image shown in a 30 × 10 mm box. The HTML test reads pixel (5, 5) of the
    // written PNG and expects red.
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    report.setObjectPicture(QStringLiteral("Plogo"), image);
    report.setVariable(QStringLiteral("TYPDOK"), kPolish);
    report.setObjectText(QStringLiteral("klient"),
                         QStringLiteral("<script>alert(1)</script> & [TYPDOK] <b>x</b>"));
    report.setRows(sampleRows(60));
    return report.layout();
}

QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // On a timeout the result is empty, so the contains checks fail instead of reading partial
    // output.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, which never equals the contents a test expects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF's bytes with the times it was written blanked: two files written a second apart
// differ only there.
QByteArray withoutWriteTimes(const QByteArray& pdf) {
    // Rewrites "/CreationDate (D:…)" or "/ModDate(D:…)" to "/CreationDate ()" or "/ModDate ()".
    // The Latin-1 round trip maps each byte to one character and back, so the binary streams pass
    // through unchanged.
    static const QRegularExpression times(
        QStringLiteral(R"(/(CreationDate|ModDate) ?\(D:[^)]*\))"));
    return QString::fromLatin1(pdf).replace(times, QStringLiteral("/\\1 ()")).toLatin1();
}

} // namespace

class TstReportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfTextsAreSearchableWithEmbeddedFontsAndDocumentInformation() {
        KW_REQUIRE_TOOL("pdftotext");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("R_5_2012.PDF"));
        PdfInfo info;
        info.title = info.subject = QStringLiteral("R_5_2012");
        const WriteResult result = writePdf(twoPages(), path, info);
        QVERIFY2(result.ok, qPrintable(result.error));
        // One PDF holds every page, so files lists only the given path.
        QCOMPARE(result.files, QStringList{path});

        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY2(text.contains(kPolish + QStringLiteral(" nr:")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("<script>alert(1)</script> & [TYPDOK] <b>x</b>")));
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 2")));
        QVERIFY(text.contains(QStringLiteral("Strona 2 z 2")));
        QVERIFY(text.contains(QStringLiteral("Towar 60")));

        const QString pdfInfo = runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(pdfInfo.contains(QRegularExpression(QStringLiteral("Author:\\s+VELO-DATA\\n"))),
                 qPrintable(pdfInfo));
        QVERIFY(pdfInfo.contains(
            QRegularExpression(QStringLiteral("Creator:\\s+Kwitolan Biuro Plus\\n"))));
        QVERIFY(pdfInfo.contains(QRegularExpression(QStringLiteral("Subject:\\s+R_5_2012\\n"))));
        QVERIFY(pdfInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));

        // pdffonts prints a header line and a dashed line before the fonts. mid(2) drops both,
        // leaving one line per font.
        const QStringList fonts = runTool(QStringLiteral("pdffonts"), {path})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
        QVERIFY(!fonts.isEmpty());
        // Embedded subsets, named with their subset tag ("ABCDEF+DejaVuSans"), with
        // their Unicode maps.
        for (const QString& font : fonts) {
            QVERIFY2(font.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+DejaVu"))),
                     qPrintable(font));
            // The three "yes" columns are pdffonts' emb, sub and uni: embedded, subset, and with a
            // Unicode map.
            QVERIFY2(font.contains(QRegularExpression(QStringLiteral("\\byes\\s+yes\\s+yes\\b"))),
                     qPrintable(font));
        }
    }

    // Characters no font in use has (mathematical letters, emoji) print with the Noto
    // fonts that have them, embedded in the PDF beside the template's font.
    void charactersOutsideTheFontsFallBackToNoto_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::newRow("mathematical letters") << QStringLiteral("Wzór 𝐀𝐁𝐂 𝔸𝔹") << "NotoSansMath";
        QTest::newRow("emoji") << QStringLiteral("Uśmiech 😀 i kciuk 👍") << "NotoColorEmoji";
    }

    void charactersOutsideTheFontsFallBackToNoto() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        KW_REQUIRE_TOOL("pdftotext");
        KW_REQUIRE_TOOL("pdffonts");
        Report report(sampleTemplate());
        report.setRows({itemRow(text, QStringLiteral("1,00"))});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("znaki.pdf"));
        QVERIFY(writePdf(report.layout(), path, {}).ok);
        const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
        // The fallback font must appear embedded as a subset, for example "ABCDEF+NotoSansMath".
        QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("[A-Z]{6}\\+") + font)),
                 qPrintable(fonts));
        const QString read = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        // Only the first word, "Wzór" or "Uśmiech", is looked for in the text. The fallback
        // characters themselves are checked through the font list.
        QVERIFY2(read.contains(text.section(QLatin1Char(' '), 0, 0)), qPrintable(read));
    }

    void jpegWritesOneImagePerPage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("R_5_2012.JPG"));
        const WriteResult result = writeJpeg(twoPages(), path, 100);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The first page keeps the chosen name; the second gets "_2" before the extension.
        QCOMPARE(result.files, QStringList({path, dir.filePath(QStringLiteral("R_5_2012_2.JPG"))}));
        for (const QString& file : result.files) {
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            // At 100 dpi: 210 mm × 100 / 25.4 = 826.8 → 827 pixels, and 297 mm → 1169.3 → 1169.
            QCOMPARE(reader.size(), QSize(827, 1169)); // A4 at 100 dpi
        }
        // Exactly two files, so no temporary or extra image is left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void htmlEscapesTextsAndWritesPicturesBesideThePage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("R_5_2012.HTML"));
        // The title contains "<x>" so that title escaping is checked as well as body text.
        const WriteResult result = writeHtml(twoPages(), path, QStringLiteral("R_5_2012 <x>"));
        QVERIFY2(result.ok, qPrintable(result.error));
        // The picture is written once, as R_5_2012_1.png beside the page. Both pages refer to it,
        // which the src count of 2 checks.
        QCOMPARE(result.files, QStringList({path, dir.filePath(QStringLiteral("R_5_2012_1.png"))}));
        const QString html = QString::fromUtf8(readAll(path));
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("<b>x")));
        QVERIFY(html.contains(QStringLiteral(
            "&lt;script&gt;alert(1)&lt;/script&gt; &amp; [TYPDOK] &lt;b&gt;x&lt;/b&gt;")));
        QVERIFY(html.contains(QStringLiteral("<title>R_5_2012 &lt;x&gt;</title>")));
        QVERIFY(html.contains(kPolish));
        QCOMPARE(html.count(QStringLiteral("<div class=\"page\"")), 2);
        QCOMPARE(html.count(QStringLiteral("src=\"R_5_2012_1.png\"")), 2);
        QCOMPARE(QImage(dir.filePath(QStringLiteral("R_5_2012_1.png"))).pixelColor(5, 5),
                 QColor(Qt::red));
    }

    // A browser prints the HTML on A4 with the template's margins, and every rule
    // (drawn lines and text frames) has a visible thickness.
    void htmlPagesPrintOnA4WithVisibleRules() {
        QTemporaryDir dir;
        ReportTemplate tmpl = sampleTemplate();
        // Left 15 mm and top 12 mm are set here. The right and bottom 10 mm in the expected CSS
        // are left as sampleTemplate has them. CSS margin order is top, right, bottom, left.
        tmpl.page.leftMm = 15;
        tmpl.page.topMm = 12;
        ReportObject rule;
        rule.kind = ObjectKind::Line;
        // Zero width with a height of 1 mm: a line with length but no thickness across. Its SVG
        // box must still be at least 0.2 mm each way.
        rule.rectMm = QRectF(0, 9, 0, 0); // a vertical line at the left edge: no width
        rule.rectMm.setHeight(1);
        tmpl.bands[0].objects.push_back(rule);
        Report report(tmpl);
        report.setRows(sampleRows(3));
        const QString path = dir.filePath(QStringLiteral("wydruk.HTML"));
        QVERIFY(writeHtml(report.layout(), path).ok);
        const QString html = QString::fromUtf8(readAll(path));

        QVERIFY2(html.contains(QStringLiteral(
                     "@page{size:210.00mm 297.00mm;margin:12.00mm 10.00mm 10.00mm 15.00mm}")),
                 qPrintable(html.left(1200)));
        // Captures left, top, width and height in millimetres. Width and height are capture groups
        // 3 and 4.
        static const QRegularExpression lineBox(
            QStringLiteral("<svg class=\"l\" style=\"left:(-?[0-9.]+)mm;top:(-?[0-9.]+)mm;"
                           "width:([0-9.]+)mm;height:([0-9.]+)mm\""));
        int lines = 0;
        for (const QRegularExpressionMatch& m : lineBox.globalMatch(html)) {
            ++lines;
            QVERIFY2(m.captured(3).toDouble() >= 0.2 && m.captured(4).toDouble() >= 0.2,
                     qPrintable(m.captured(0)));
        }
        QCOMPARE(lines, 2); // the page footer's rule and the vertical one
        // The page footer's rule lies in the printable area, at its left edge.
        QVERIFY(html.contains(QStringLiteral("<svg class=\"l\" style=\"left:-0.10mm;")));
        QVERIFY(html.contains(QStringLiteral(".page{box-sizing:border-box;width:210.00mm;"
                                             "height:297.00mm;padding:12.00mm 10.00mm 10.00mm "
                                             "15.00mm;")));
    }

    // Texts keep an inner margin inside their boxes: a number right-aligned in one box
    // and a name in the box beside it never touch.
    void neighbouringTextsKeepApart() {
        ReportTemplate tmpl;
        // Zero margins, so page millimetres map straight onto image pixels.
        tmpl.page.leftMm = tmpl.page.topMm = 0;
        Band band;
        band.kind = BandKind::ReportTitle;
        band.heightMm = 10;
        ReportObject number;
        number.text = QStringLiteral("8888");
        number.align = HAlign::Right;
        number.font.sizePt = 12;
        number.rectMm = QRectF(0, 0, 50, 8);
        ReportObject name = number;
        name.align = HAlign::Left;
        name.rectMm = QRectF(50, 0, 50, 8);
        band.objects = {number, name};
        tmpl.bands.push_back(band);
        const LaidOutReport pages = Report(tmpl).layout();
        // 254 / 25.4 = 10 pixels per mm. The two 50 mm boxes therefore meet at x = 500, and rows
        // 0–79 cover their 8 mm height.
        const double dpi = 254; // 10 pixels per millimetre
        const QImage image = renderPageImage(pages, 0, dpi);
        auto darkInColumn = [&](int x) {
            for (int y = 0; y < 80; ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            return false;
        };
        // Columns 490 and 510 lie 1 mm inside each box, where the right-aligned and left-aligned
        // "8888" should be inked.
        QVERIFY(darkInColumn(490) && darkInColumn(510)); // the texts are there
        // Within 0.4 mm either side of the shared border, every pixel must be light (gray ≥ 128).
        for (int x = 496; x <= 504; ++x)
            QVERIFY2(!darkInColumn(x), qPrintable(QStringLiteral("ink at %1").arg(x)));
    }

    void aFolderThatCannotBeWrittenLeavesNoFile_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("PDF") << int(kw::ExportFormat::Pdf);
        QTest::newRow("HTML") << int(kw::ExportFormat::Html);
        QTest::newRow("JPG") << int(kw::ExportFormat::Jpeg);
    }
    void aFolderThatCannotBeWrittenLeavesNoFile() {
        QFETCH(int, format);
        QTemporaryDir dir;
        // A plain file stands where the folder should be.
        QFile blocker(dir.filePath(QStringLiteral("nie_folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This path lies inside a plain file, so no file can be created there.
        const QString path = dir.filePath(QStringLiteral("nie_folder/R_5_2012"));

        kw::test::ScriptedPrompter prompter;
        // Answers the save dialog with the blocked path. No result-path pointer is passed.
        prompter.paths.enqueue(path);
        const auto outcome = kw::exportPages(kw::app().settings(), kw::ExportFormat(format),
                                             twoPages(), QStringLiteral("R_5_2012"));
        QCOMPARE(outcome, kw::ExportOutcome::Failed);
        // The failure shows a message captioned UWAGA. Only the blocker remains in the folder, so
        // no partial file is left behind.
        QCOMPARE(prompter.last().kind, QStringLiteral("message"));
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Nie można zapisać pliku \"")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("nie_folder")});
    }

    // "Przerwij" during an export: the progress stops it after the first page; the file
    // that was there stays as it was, nothing else is written, and no message shows.
    void anExportStoppedKeepsTheOldFile_data() { aFolderThatCannotBeWrittenLeavesNoFile_data(); }
    void anExportStoppedKeepsTheOldFile() {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("R_5_2012.out"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("poprzedni plik");
        old.close();

        kw::test::ScriptedPrompter prompter;
        prompter.paths.enqueue(path);
        QList<int> told;
        const auto outcome =
            kw::exportPages(kw::app().settings(), kw::ExportFormat(format), twoPages(),
                            QStringLiteral("R_5_2012"), nullptr, {}, [&](int done, int count) {
                                told << done << count;
                                return false;
                            });
        QCOMPARE(outcome, kw::ExportOutcome::Cancelled);
        QCOMPARE(told, (QList<int>{1, 2}));
        // The existing file keeps its bytes exactly, for every format.
        QCOMPARE(readAll(path), QByteArray("poprzedni plik"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("R_5_2012.out")});
        // Cancelling through the progress shows no warning message.
        QVERIFY(prompter.last().kind != QStringLiteral("message"));
    }

    // Every page is told in order, and a progress that goes on writes the same file.
    void anExportTellsEveryPage() {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("bez.pdf"));
        const QString told = dir.filePath(QStringLiteral("z.pdf"));
        QVERIFY(writePdf(twoPages(), plain, {}).ok);
        QList<int> pages;
        // Returns true on both calls, because count is 2, so writing goes on. Both page numbers
        // are recorded.
        QVERIFY(writePdf(twoPages(), told, {}, [&](int done, int count) {
                    pages << done;
                    return count == 2;
                }).ok);
        QCOMPARE(pages, (QList<int>{1, 2}));
        // The two files are written at different moments, so their write times are blanked.
        // Everything else must be identical, which shows the progress callback leaves the output
        // unchanged.
        QCOMPARE(withoutWriteTimes(readAll(told)), withoutWriteTimes(readAll(plain)));
    }

    void exportAsksWithTheFormatsDialogAndAddsTheExtension_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("written");
        // The proposal is "file name|filter". "written" is the answered name "wynik" plus the
        // extension the export appends in upper case.
        QTest::newRow("PDF") << int(kw::ExportFormat::Pdf) << "Zapisz dokument do pliku PDF"
                             << "R_5_2012.PDF|Plik PDF (*.pdf)"
                             << "wynik.PDF";
        QTest::newRow("HTML") << int(kw::ExportFormat::Html) << "Zapisz dokument do pliku HTML"
                              << "R_5_2012.HTML|Plik HTML (*.html)"
                              << "wynik.HTML";
        QTest::newRow("JPG") << int(kw::ExportFormat::Jpeg) << "Zapisz dokument do pliku JPG"
                             << "R_5_2012.JPG|Plik jpg (*.jpg)"
                             << "wynik.JPG";
    }
    void exportAsksWithTheFormatsDialogAndAddsTheExtension() {
        QFETCH(int, format);
        QFETCH(QString, title);
        QFETCH(QString, proposal);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString existing = dir.filePath(written);
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
        old.close();

        kw::test::ScriptedPrompter prompter;
        prompter.paths.enqueue(dir.filePath(QStringLiteral("wynik")));
        QString path;
        // The expected proposal shows "R/5/2012" becoming "R_5_2012". path receives the final file
        // name.
        QCOMPARE(kw::exportPages(kw::app().settings(), kw::ExportFormat(format), twoPages(),
                                 kw::exportNameForDocumentNumber(QStringLiteral("R/5/2012")),
                                 &path),
                 kw::ExportOutcome::Written);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, QStringLiteral("save"));
        QCOMPARE(prompter.last().caption, title);
        // The dialog text is the proposed folder, then "/", the proposed name and the filter.
        QVERIFY2(prompter.last().text.endsWith(QLatin1Char('/') + proposal),
                 qPrintable(prompter.last().text));
        QCOMPARE(path, existing);
        // An existing file with the same name is replaced and no confirmation is asked.
        QVERIFY(readAll(existing) != "stary plik"); // overwritten without a question

        // The next dialog for this format opens in the folder just used.
        kw::exportPages(kw::app().settings(), kw::ExportFormat(format), twoPages(),
                        QStringLiteral("R_6_2012"));
        // No path is queued this time, so the dialog is answered as cancelled. Its proposal still
        // has to start in the folder used just before.
        QVERIFY2(prompter.last().text.startsWith(dir.path() + QStringLiteral("/R_6_2012.")),
                 qPrintable(prompter.last().text));
    }

    void cancellingTheDialogWritesNothing() {
        // A write after a cancel would land in the working folder (each test has its
        // own) or in the proposed folder.
        const QStringList before =
            QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        kw::test::ScriptedPrompter prompter;
        // Preset so that a write to the result path would show up.
        QString path = QStringLiteral("unchanged");
        QCOMPARE(kw::exportPages(kw::app().settings(), kw::ExportFormat::Pdf, twoPages(),
                                 QStringLiteral("x"), &path),
                 kw::ExportOutcome::Cancelled);
        QCOMPARE(prompter.shown.size(), 1);
        // The part before "|" is the full proposed path.
        const QString proposed = prompter.last().text.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("x.PDF"));
        QVERIFY(!QFile::exists(proposed));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // A lower-case x.pdf in the working folder must not exist either.
        QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
    }
};

QTEST_MAIN(TstReportExport)
#include "tst_report_export.moc"
