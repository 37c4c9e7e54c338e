// Printing through a real CUPS scheduler: test.sh starts a private one whose queue
// writes every job it is sent to a file. A bill, a correction and a statement are
// printed on it and the spooled file is read back: the same text and pages as the PDF
// the preview exports.
#include "print_fixture.h"

#include "corrections/correction_print.h"
#include "printing/print_data_printout.h"
#include "printing/report/printer_output.h"
#include "printing/report/report_output.h"
#include "printing/statements.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace kw;
using kw::test::insertDocument;
using kw::test::insertLine;

namespace {

// Starts the tool found by test::toolPath and returns its standard output as UTF-8. It waits at
// most 30 seconds, then returns whatever output was read by then. Standard error is not read.
QString toolOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(test::toolPath(tool), arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    // pdfinfo reports the page count on a "Pages:" line. If that line is missing or the tool
    // fails, the empty capture converts with toInt to 0, which can never equal the at least two
    // rendered pages.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(toolOutput(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString pdfWords(const QString& pdf) {
    // Extracts the text of every page to standard output ("-") and passes it through
    // test::withoutBlanks, so the spooled job and the exported PDF are compared through the same
    // transformation.
    return test::withoutBlanks(toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

} // namespace

class TstPrintSpool : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // Recreated in init for every data row and reset in cleanup before dir_, so the database is
    // closed before its temporary folder is removed.
    std::unique_ptr<Database> db_;
    CompanySettings company_;
    QString server_;
    QString printer_;
    // File the queue writes each job to, named by KW_TEST_CUPS_OUTPUT. init removes it so a file
    // left by an earlier row is never read.
    QString output_;

    // Waits until the scheduler has no job left and the queue's file is there.
    bool waitForSpooledFile() {
        // Polls every 100 ms for up to 60 seconds. QFileInfo gives size 0 for a missing file, so
        // the file removed in init counts only once the queue has written bytes. An empty lpstat
        // job list alone is not enough.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const QString pending =
                toolOutput(QStringLiteral("lpstat"),
                           {QStringLiteral("-h"), server_, QStringLiteral("-o"), printer_});
            if (pending.trimmed().isEmpty() && QFileInfo(output_).size() > 0)
                return true;
            // QTest::qWait keeps the event loop running between polls instead of blocking it.
            QTest::qWait(100);
        }
        return false;
    }

    // The document of the row, read as the preview reads it.
    void loadDocument(const QString& kind, DocumentPrintout& printout) {
        // One long name with Polish letters and 4000 characters from test::longTypedText. It is
        // used whole on one bill line, and cut to growing lengths for the statement's client
        // names.
        const QString name = QStringLiteral("Łożysko kulkowe ") + test::longTypedText(4000);
        if (kind == QLatin1String("statement")) {
            // 120 documents numbered 1 to 120, whose client names run from 40 to 159 characters.
            // They are read back as a sales register covering 2000-01-01 to 2099-12-31 with the
            // built-in template.
            for (int i = 0; i < 120; ++i)
                insertDocument(*db_, {{QStringLiteral("Nr"), i + 1},
                                      {QStringLiteral("klient_nazwa"), name.left(40 + i)}});
            printout.loadPrepared(
                BuildSalesRegisterData(
                    *db_, {QStringLiteral("Wszystkie"), {2000, 1, 1}, {2099, 12, 31}}, company_),
                BuiltInSalesRegisterTemplate());
            return;
        }
        const bool correction = kind == QLatin1String("correction");
        QVariantMap header;
        if (correction)
            header = {{QStringLiteral("TypDok"), QStringLiteral("KOR")},
                      {QStringLiteral("Rej"), QStringLiteral("RK")}};
        const qint64 id = insertDocument(*db_, header);
        for (int i = 0; i < 30; ++i)
            insertLine(
                *db_, id,
                {{QStringLiteral("nazwa"), i == 3 ? name : QStringLiteral("Śruba %1").arg(i)},
                 {QStringLiteral("Korekta_nazwa"), QStringLiteral("Nakrętka %1").arg(i)},
                 {QStringLiteral("Korekta_ilosc"), 2.0}});
        // A failing QVERIFY returns only from this helper, so the test slot checks
        // QTest::currentTestFailed after calling it.
        QVERIFY(correction
                    ? LoadCorrectionPrintout(printout, *db_, id, DocumentTables::Stored, company_)
                    : printout.loadBill(*db_, id, DocumentTables::Stored, company_));
    }

private Q_SLOTS:
    void initTestCase() {
        server_ = qEnvironmentVariable("KW_TEST_CUPS_SERVER");
        printer_ = qEnvironmentVariable("KW_TEST_CUPS_PRINTER");
        output_ = qEnvironmentVariable("KW_TEST_CUPS_OUTPUT");
        // If any of the three variables is missing, the test is skipped, unless
        // test::completeTestRun demands the scheduler, in which case it fails.
        if (server_.isEmpty() || printer_.isEmpty() || output_.isEmpty()) {
            if (test::completeTestRun())
                QFAIL("no CUPS test scheduler, but the test run requires it");
            QSKIP("no CUPS test scheduler (test.sh starts one)");
        }
        // The program's printers come from this scheduler only.
        qputenv("CUPS_SERVER", server_.toUtf8());
    }

    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("tst_print_spool"));
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        company_ = test::defaultCompany();
        // The global companySettings() gets the same company as the one passed explicitly, so code
        // reading either sees the same values.
        companySettings() = company_;
        QFile::remove(output_);
    }

    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    void theQueueIsListed() {
        report::PrinterOutput printers;
        // On failure the message lists every printer name the scheduler offered.
        QVERIFY2(printers.printerNames().contains(printer_),
                 qPrintable(printers.printerNames().join(QLatin1Char(','))));
    }

    void spooledOutputMatchesTheExportedPdf_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("bill") << "bill";
        QTest::newRow("correction") << "correction";
        QTest::newRow("statement") << "statement";
    }

    void spooledOutputMatchesTheExportedPdf() {
        QFETCH(QString, kind);
        KW_REQUIRE_TOOL("pdftotext");
        KW_REQUIRE_TOOL("pdfinfo");
        KW_REQUIRE_TOOL("lpstat");
        DocumentPrintout printout;
        loadDocument(kind, printout);
        if (QTest::currentTestFailed())
            return;
        const report::LaidOutReport& pages = printout.render();
        // At least two pages, so the page-count comparisons cover a multi-page job.
        QVERIFY(pages.pageCount() >= 2);
        const QString exported = dir_->file(QStringLiteral("wydruk.pdf"));
        QVERIFY(report::writePdf(pages, exported, {}).ok);

        report::PrinterOutput printers;
        QString error;
        // print fills error when it fails, and the message shows it.
        QVERIFY2(
            printers.print(pages, {printer_, QStringLiteral("Drukowanie dokumentu"), 1}, &error),
            qPrintable(error));
        QVERIFY2(waitForSpooledFile(), "the scheduler did not write the job");
        // Both the spooled file and the export must be PDFs with exactly the rendered page count.
        QCOMPARE(pdfPages(output_), pages.pageCount());
        QCOMPARE(pdfPages(exported), pages.pageCount());
        const QString printed = pdfWords(output_);
        // Without this check, two failed pdftotext runs would compare equal as empty strings.
        QVERIFY(!printed.isEmpty());
        QCOMPARE(printed, pdfWords(exported));
    }
};

QTEST_MAIN(TstPrintSpool)
#include "tst_print_spool.moc"
