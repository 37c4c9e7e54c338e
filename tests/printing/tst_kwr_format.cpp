/*
 * Checks the template file format. It covers parsing the shared sample, writing a template and
 * reading it back to the same bytes, and markup given as elements. It also covers damaged and
 * unreadable input, the fixture's hostile templates, declared encodings, and errors when reading
 * or saving files. parseTemplate reads bytes and readTemplateFile reads a path; the latter must
 * name the path in its error. Where a template loads, Report lays it out so the tests can check
 * what prints or which problems are reported.
 */
#include "report_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kw::report;

class TstKwrFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheSample() {
        const ReportTemplate tmpl = sampleTemplate();
        QCOMPARE(tmpl.name, QStringLiteral("próba"));
        // Bands keep the file's order: the title comes first and the page footer sixth, with its
        // line as the first object.
        QCOMPARE(tmpl.bands.size(), size_t(6));
        QCOMPARE(tmpl.bands[0].kind, BandKind::ReportTitle);
        QVERIFY(tmpl.bands[0].canGrow);
        QCOMPARE(tmpl.bands[5].kind, BandKind::PageFooter);
        QCOMPARE(tmpl.bands[5].objects[0].kind, ObjectKind::Line);
        // findObject ignores case: the lower-case name finds MRodzajDok.
        const ReportObject* title = tmpl.findObject(QStringLiteral("mrodzajdok"));
        // Position and size are taken in millimetres from left, top, width and height.
        QCOMPARE(title->rectMm, QRectF(100, 0, 90, 5));
        QCOMPARE(title->align, HAlign::Right);
        QVERIFY(title->font.bold);
        // The family comes from the template's font element; the text's own attributes set only
        // bold.
        QCOMPARE(title->font.family, QStringLiteral("DejaVu Sans"));
        QCOMPARE(title->text, QStringLiteral("[TYPDOK] nr: [rejestr]"));
        QVERIFY(tmpl.findObject(QStringLiteral("klient"))->markup);
    }

    void writesAndReadsBackTheSameTemplate() {
        ReportTemplate tmpl = sampleTemplate();
        ReportObject& remarks = *tmpl.findObject(QStringLiteral("Muwagi"));
        // The remark text mixes markup, characters special in XML, a line break and trailing
        // blanks, all of which must survive the round trip.
        remarks.text = QStringLiteral("Zapłacono: <B>[zaplacono] [wal]</B>\n< & > \"x\"  ");
        remarks.frame.top = remarks.frame.bottom = true;
        remarks.color = QColor(255, 0, 0);
        remarks.font.sizePt = 10.5;
        QImage logo(4, 3, QImage::Format_RGB32);
        logo.fill(Qt::green);
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("Plogo");
        picture.rectMm = QRectF(0, 2, 90, 35.3);
        picture.picture = logo;
        picture.fit = PictureFit::None;
        // The picture is stored inside the file, so reading it back must restore its pixels.
        tmpl.bands[0].objects.push_back(picture);
        tmpl.page.leftMm = 12.5;

        const QByteArray written = writeTemplate(tmpl);
        const TemplateLoadResult again = parseTemplate(written);
        QVERIFY2(again.tmpl, qPrintable(again.error));
        QVERIFY(again.warnings.isEmpty());
        // Writing what was read must give identical bytes, so no field is lost or changed.
        QCOMPARE(writeTemplate(*again.tmpl), written);
        const ReportObject* read = again.tmpl->findObject(QStringLiteral("muwagi"));
        QCOMPARE(read->text, remarks.text);
        QVERIFY(read->frame.top && read->frame.bottom && !read->frame.left);
        QCOMPARE(read->font.sizePt, 10.5);
        QCOMPARE(again.tmpl->findObject(QStringLiteral("plogo"))->picture.pixelColor(1, 1),
                 QColor(Qt::green));
        QCOMPARE(again.tmpl->page.leftMm, 12.5);
    }

    void markupMayBeWrittenAsElements() {
        const auto loaded = parseTemplate(
            "<kwreport><band kind=\"data\" height=\"5\"><text markup=\"1\">a <b>[x]</b><br/>"
            "<p align=\"right\">b</p> &lt;i&gt;</text></band></kwreport>");
        QVERIFY(loaded.tmpl);
        // Markup elements are turned back into markup text: <br/> becomes <br>, and the escaped
        // &lt;i&gt; becomes a literal <i>.
        QCOMPARE(loaded.tmpl->bands[0].objects[0].text,
                 QStringLiteral("a <b>[x]</b><br><p align=\"right\">b</p> <i>"));
    }

    void aDamagedTemplateKeepsWhatCanBeRead() {
        const auto loaded =
            parseTemplate("<kwreport><band kind=\"title\" height=\"x\"><text left=\"-3\">A</text>"
                          "<okno/></band><band kind=\"nagłówek\" height=\"5\"/>"
                          "<band kind=\"summary\" height=\"5\"><text>B</text></band>"
                          "<band kind=\"data\" height=\"5\"><text>C</tex");
        QVERIFY(loaded.tmpl);
        // The unknown band is dropped, leaving title, summary and data. The title's unreadable
        // height falls back to 10 mm, and five warnings are expected.
        QCOMPARE(loaded.tmpl->bands.size(), size_t(3));
        QCOMPARE(loaded.tmpl->bands[0].heightMm, 10.0);
        QCOMPARE(loaded.tmpl->bands[1].objects[0].text, QStringLiteral("B"));
        QCOMPARE(loaded.warnings.size(), 5);
        Report report(*loaded.tmpl);
        // No rows are set, so the page holds only the title's and the summary's texts.
        QCOMPARE(report.layout().pageText(0), QStringLiteral("A\nB"));
    }

    void anUnreadableTemplateIsAnError_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not XML") << QByteArray("object frxReport: TfrxReport");
        QTest::newRow("another XML") << QByteArray("<html><body/></html>");
        // Even an empty file must give an error rather than an empty template.
        QTest::newRow("empty") << QByteArray();
    }
    void anUnreadableTemplateIsAnError() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("zły.kwr"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const auto loaded = readTemplateFile(path);
        QVERIFY(!loaded.tmpl);
        // The error names the file that was read.
        QVERIFY(loaded.error.contains(path));
    }

    // Templates no printout may crash on: refused with the file and the line, or laid
    // out with a message.
    void hostileTemplatesAreRefusedOrReported_data() {
        // Rows carry only an index; the test rebuilds the list and takes that entry.
        QTest::addColumn<int>("index");
        const QList<HostileTemplate> list = hostileTemplates();
        for (int i = 0; i < list.size(); ++i)
            QTest::newRow(list[i].name) << i;
    }
    void hostileTemplatesAreRefusedOrReported() {
        QFETCH(int, index);
        const HostileTemplate hostile = hostileTemplates().at(index);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wrogi.kwr"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(hostile.bytes);
        file.close();
        const auto loaded = readTemplateFile(path);
        // A refused file gives no template. Its error must name the path and the message, and
        // "Wiersz" with the line number when one is expected.
        if (hostile.refused) {
            QVERIFY(!loaded.tmpl);
            QVERIFY2(loaded.error.contains(path), qPrintable(loaded.error));
            QVERIFY2(loaded.error.contains(hostile.message), qPrintable(loaded.error));
            if (hostile.line > 0)
                QVERIFY2(loaded.error.contains(QStringLiteral("Wiersz %1:").arg(hostile.line)),
                         qPrintable(loaded.error));
            return;
        }
        // A template that loads is laid out with five rows. It must give at least one page and
        // list the message among its problems.
        QVERIFY2(loaded.tmpl, qPrintable(loaded.error));
        Report report(*loaded.tmpl);
        report.setRows(sampleRows(5));
        const LaidOutReport pages = report.layout();
        QVERIFY(pages.pageCount() >= 1);
        QVERIFY2(pages.problems.join(QLatin1Char(' ')).contains(hostile.message),
                 qPrintable(pages.problems.join(QLatin1Char(' '))));
    }

    // A file in another encoding than UTF-8 is read and written in the encoding its
    // declaration names; a character that encoding cannot hold is never written.
    void declaredEncodingIsReadAndWritten() {
        // The sample with its declaration switched to windows-1250.
        const QString text = QString::fromUtf8(sampleTemplateXml())
                                 .replace(QStringLiteral("encoding=\"UTF-8\""),
                                          QStringLiteral("encoding=\"windows-1250\""));
        QString error;
        // encodeTemplate chooses the encoding from the declaration inside the text.
        const std::optional<QByteArray> bytes = encodeTemplate(text, &error);
        QVERIFY2(bytes, qPrintable(error));
        // The Polish letter of the signature text must appear as its windows-1250 byte, not in
        // UTF-8 form.
        QVERIFY(bytes->contains("Piecz\xb9tka i podpis"));
        const TemplateText decoded = decodeTemplate(*bytes);
        QCOMPARE(decoded.error, QString());
        QCOMPARE(decoded.text, text);
        const auto loaded = parseTemplate(*bytes);
        QVERIFY(loaded.tmpl);
        QCOMPARE(loaded.tmpl->findObject(QStringLiteral("podpis"))->text,
                 QStringLiteral("Pieczątka i podpis"));

        // A character that windows-1250 cannot hold makes encoding fail, and the error names the
        // encoding. The unchanged UTF-8 sample still encodes.
        QVERIFY(!encodeTemplate(text + QStringLiteral("<!-- \u2603 -->"), &error));
        QVERIFY2(error.contains(QStringLiteral("windows-1250")), qPrintable(error));
        QVERIFY(encodeTemplate(QString::fromUtf8(sampleTemplateXml()), &error));
    }

    void aMissingFileIsAnError() {
        const auto loaded = readTemplateFile(QStringLiteral("/nie/ma/takiego.kwr"));
        QVERIFY(!loaded.tmpl);
        // A missing file gives exactly this message, with the path in quotes.
        QCOMPARE(loaded.error,
                 QStringLiteral("Nie można odczytać pliku szablonu \"/nie/ma/takiego.kwr\"."));
    }

    void savingToAMissingFolderFails() {
        QString error;
        // Saving into a folder that does not exist fails with a message. The same template then
        // saves into an existing folder and reads back.
        QVERIFY(!saveTemplateFile(sampleTemplate(), QStringLiteral("/nie/ma/x.kwr"), &error));
        QVERIFY(error.startsWith(QStringLiteral("Nie można zapisać szablonu")));
        QTemporaryDir dir;
        QVERIFY(saveTemplateFile(sampleTemplate(), dir.filePath(QStringLiteral("a.kwr")), &error));
        QVERIFY(readTemplateFile(dir.filePath(QStringLiteral("a.kwr"))).tmpl);
    }
};

QTEST_MAIN(TstKwrFormat)
#include "tst_kwr_format.moc"
