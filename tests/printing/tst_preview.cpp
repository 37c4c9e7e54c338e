/*
 * Drives the TFPodglad print preview window through Qt Test slots, each against a fresh SQLite
 * database in a temporary folder, a fixed clock, a scripted prompter that records and answers
 * dialogs, and a sink that records print jobs instead of printing. init builds all of these before
 * each slot and cleanup removes them in reverse order, so every slot starts from one stored bill
 * with one line and an unopened window. Each slot opens a bill, sales document or statement
 * through the window's prepare or Show methods, then acts on its lists, menus, buttons or keys. It
 * then checks the rendered page text, the recorded jobs, the prompter's log or the stored
 * settings. The last two slots check that the register and goods report query dialogs hand their
 * chosen period to a callback.
 */
#include "print_fixture.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/values.h"
#include "printing/print_data_preview.h"
#include "printing/report/kwr_format.h"
#include "printing/report/print_sink.h"
#include "printing/tfpodglad.h"
#include "printing/tfszablon_edytor.h"
#include "printing/tfzestawienie.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace kw;
using kw::test::insertDocument;
using kw::test::insertLine;
using kw::test::writeFile;

namespace {

// Records every print job instead of printing.
class RecordingSink : public report::PrintSink {
public:
    // One recorded print: the job as the window built it, plus the text of the first and last
    // page, so tests can check the kind line or the totals without keeping the whole report.
    struct Job {
        report::PrintJob job;
        QString firstPageText;
        QString lastPageText;
    };
    // Appended in call order by print; tests clear it between steps to count only the jobs one
    // step made.
    QList<Job> jobs;
    // Printer names the sink reports; a slot may empty this to model a machine without printers,
    // and init puts these two back.
    QStringList printers{QStringLiteral("Biuro"), QStringLiteral("Magazyn HP")};

    // The window gets its list of printers from here, so clearing printers changes what it offers.
    QStringList printerNames() const override { return printers; }
    QString defaultPrinterName() const override { return printers.first(); }
    // Tells the job's progress of every page, as a printer does; a job cancelled
    // there is not recorded.
    bool print(const report::LaidOutReport& report, const report::PrintJob& job,
               QString*) override {
        // Reports progress one-based, so a three-page report calls progress with (1,3), (2,3) and
        // (3,3); a false return stops before the job is appended, which leaves jobs unchanged for
        // a cancelled print.
        for (int page = 0; page < report.pageCount(); ++page)
            if (job.progress && !job.progress(page + 1, report.pageCount()))
                return false;
        // For a one-page report both texts come from page 0.
        jobs.append({job, report.pageText(0), report.pageText(report.pageCount() - 1)});
        return true;
    }
};

// Finds a menu entry by its exact caption and returns nullptr when none matches; callers that
// trigger the result directly rely on the caption existing.
QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot in declaration order, calling init before and cleanup after each,
// so the members below are rebuilt for every slot.
class TstPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // Records each shown dialog in order and answers from queues that a slot fills before
    // triggering an action; the slots treat an empty queue as a cancelled or "no" answer.
    std::unique_ptr<test::ScriptedPrompter> prompter_;
    // Every date the window shows, such as the duplicate line and the period the query dialogs
    // propose, is taken from this fixed time.
    FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(12, 0))};
    // Lives as long as the test object rather than one slot, so init must clear its jobs and
    // restore its printers.
    RecordingSink sink_;
    // Built in init after the sink, which it keeps a pointer to, and reset first in cleanup so it
    // goes before the database it reads.
    std::unique_ptr<TFPodglad> window_;
    qint64 billId_ = -1;

    // Text of the page the page view currently shows, so checks follow page navigation.
    QString shownText() const {
        return window_->printout().pages().pageText(window_->pageView()->page());
    }

    // Opens the fixture bill in the window, shown without a modal loop.
    void openBill(qint64 id) {
        // Prepares before showing so the document is laid out when the window first paints; a
        // failing QVERIFY returns only from this helper.
        QVERIFY(window_->prepareBillPrint(id, DocumentTables::Stored));
        window_->show();
        // Waiting for exposure makes the later isVisible checks on child widgets reflect a real
        // show.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        prompter_ = std::make_unique<test::ScriptedPrompter>();
        // Set before the database opens and the window is built, so every date read goes through
        // clock_; cleanup sets it back to nullptr.
        setClock(&clock_);
        test::openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
        companySettings() = test::defaultCompany();
        // Price precision is global state; fixing it here keeps amounts formatted the same in
        // every slot.
        SetPricePrecision(QStringLiteral("0,01"));
        // One bill with one line; most slots print this document, whose number the checks read as
        // R/5/2012.
        billId_ = insertDocument(db());
        insertLine(db(), billId_);
        sink_.jobs.clear();
        // A fresh sink supplies the two default printers again, since a slot may have emptied the
        // list.
        sink_.printers = RecordingSink().printers;
        window_ = std::make_unique<TFPodglad>(&sink_);
    }

    void cleanup() {
        // Reverse of init: window first, then the database, the clock and the prompter, and the
        // temporary folder last.
        window_.reset();
        db().Disconnect();
        setClock(nullptr);
        prompter_.reset();
        dir_.reset();
    }

    void documentKindChangesTheKindLine_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("line");
        // The index is the position in the kind list; only the duplicate row's line carries the
        // clock's date.
        QTest::newRow("Oryginał") << 0 << "Oryginał";
        QTest::newRow("Kopia") << 1 << "Kopia";
        QTest::newRow("Duplikat") << 2 << "Duplikat wystawiony dnia: 05.03.2024";
    }

    void documentKindChangesTheKindLine() {
        QFETCH(int, index);
        QFETCH(QString, line);
        openBill(billId_);
        QCOMPARE(window_->documentKindList()->currentIndex(), 0);
        window_->documentKindList()->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which a combo box emits only on user
        // interaction, so the test emits it to run the window's handler.
        emit window_->documentKindList()->activated(index);
        // The kind line is kept as the report variable "rodzaj" and also appears in the rendered
        // page.
        QCOMPARE(window_->printout().data().variable(QStringLiteral("rodzaj")), line);
        QVERIFY2(shownText().contains(line), qPrintable(shownText()));
    }

    void templateListOfAnEmptyFolder() {
        openBill(billId_);
        // With no template files, only the built-in entry is listed, and editing it is refused
        // with a message instead of opening the editor.
        QCOMPARE(window_->templateList()->count(), 1);
        QCOMPARE(window_->templateList()->currentText(), QStringLiteral("Wydruk standardowy"));
        QVERIFY(window_->templateList()->isVisible());
        window_->editButton()->click();
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter_->last().text,
                 QStringLiteral("Nie można edytować podstawowego wydruku, wybierz inny."));
    }

    void templateSettingMatchesExactly_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("selected");
        // Template settings are matched with letter case, so a setting that differs only in case
        // falls back to the built-in entry, as does the "$drukdomyslny$" marker.
        QTest::newRow("exact") << "Mój rachunek.kwr"
                               << "Mój rachunek";
        QTest::newRow("other letter case") << "mój rachunek.kwr"
                                           << "Wydruk standardowy";
        QTest::newRow("built-in") << "$drukdomyslny$"
                                  << "Wydruk standardowy";
    }

    void templateSettingMatchesExactly() {
        QFETCH(QString, setting);
        QFETCH(QString, selected);
        // A copy of the built-in template under a user file name, so the list has two entries
        // whatever the setting is.
        writeFile(app().templatesDir() + QStringLiteral("Mój rachunek.kwr"),
                  report::writeTemplate(BuiltInBillTemplate()));
        companySettings().billTemplate = setting;
        openBill(billId_);
        QCOMPARE(window_->templateList()->count(), 2);
        QCOMPARE(window_->templateList()->currentText(), selected);
    }

    void choosingATemplateStoresItAndRendersAgain() {
        report::ReportTemplate own = BuiltInBillTemplate();
        // The kind object's text is changed so the page shows which template rendered it;
        // "[rodzaj]" takes the kind line, giving "WŁASNY Oryginał".
        own.findObject(QStringLiteral("MRodzajDok"))->text = QStringLiteral("WŁASNY [rodzaj]");
        writeFile(app().templatesDir() + QStringLiteral("wlasny.kwr"), report::writeTemplate(own));
        openBill(billId_);
        // Unlike the kind list, the template list needs no activated signal: changing the current
        // index stores the choice and renders again.
        window_->templateList()->setCurrentIndex(1);
        // The choice goes both to the stored settings under WYDRUK and to the in-memory company
        // settings.
        QCOMPARE(app().settings().readString(QStringLiteral("WYDRUK"),
                                             QStringLiteral("def_szablon_Rachunek")),
                 QStringLiteral("wlasny.kwr"));
        QCOMPARE(companySettings().billTemplate, QStringLiteral("wlasny.kwr"));
        QVERIFY(shownText().contains(QStringLiteral("WŁASNY Oryginał")));
        // Going back to the built-in entry stores the "$drukdomyslny$" marker rather than a file
        // name.
        window_->templateList()->setCurrentIndex(0);
        QCOMPARE(app().settings().readString(QStringLiteral("WYDRUK"),
                                             QStringLiteral("def_szablon_Rachunek")),
                 QStringLiteral("$drukdomyslny$"));
        QVERIFY(!shownText().contains(QStringLiteral("WŁASNY")));
    }

    void unreadableTemplateFallsBackWithAMessage() {
        // A file that is not a template: opening still succeeds, a warning names the file, and the
        // page is rendered with the built-in template.
        writeFile(app().templatesDir() + QStringLiteral("zly.kwr"), "to nie jest szablon");
        companySettings().billTemplate = QStringLiteral("zly.kwr");
        openBill(billId_);
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QVERIFY(prompter_->last().text.contains(QStringLiteral("zly.kwr")));
        QVERIFY(shownText().contains(QStringLiteral("Rachunek nr: R/5/2012")));
    }

    // A user template whose page header fills the page: a message at preview and in the
    // template editor's status line, and pages all the same.
    void templateTallerThanThePageIsReported() {
        QFile built(QStringLiteral(":/templates/rachunek.kwr"));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QByteArray xml = built.readAll();
        // Finds the page header band's height attribute in the bundled template; the value starts
        // just after the matched text.
        const qsizetype header = xml.indexOf("<band kind=\"pageheader\" height=\"");
        QVERIFY(header >= 0);
        const qsizetype value = header + qsizetype(strlen("<band kind=\"pageheader\" height=\""));
        // The closing quote found from value marks the end of the number, so only the number is
        // replaced with 400, too tall for the page.
        xml.replace(value, xml.indexOf('"', value) - value, "400");
        const QString path = app().templatesDir() + QStringLiteral("wysoki.kwr");
        writeFile(path, xml);
        companySettings().billTemplate = QStringLiteral("wysoki.kwr");
        openBill(billId_);
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QVERIFY2(
            prompter_->last().text.startsWith(QStringLiteral("Szablon nie mieści się na stronie")),
            qPrintable(prompter_->last().text));
        // The layout still produces at least one page after the warning.
        QVERIFY(window_->printout().pages().pageCount() >= 1);

        // The editor opened on the same file and printout shows the same warning in its status
        // line and still builds preview pages.
        TFSzablonEdytor editor(path, window_->printout());
        QVERIFY(editor.statusLabel()->text().contains(QStringLiteral("Szablon nie mieści się")));
        QVERIFY(editor.previewPages().pageCount() >= 1);
    }

    void pageLabelAndButtons() {
        openBill(billId_);
        QCOMPARE(window_->pageLabel()->text(), QStringLiteral("1 z 1"));
        QVERIFY(!window_->previousPageButton()->isEnabled());
        QVERIFY(!window_->nextPageButton()->isEnabled());

        // A second bill numbered 6 with 110 lines, enough to fill at least three pages.
        const qint64 longBill = insertDocument(db(), {{QStringLiteral("Nr"), 6}});
        for (int i = 0; i < 110; ++i)
            insertLine(db(), longBill,
                       {{QStringLiteral("nazwa"), QStringLiteral("Pozycja %1").arg(i)}});
        window_->ShowBillPrint(longBill, DocumentTables::Stored); // renders into the open window
        const int pages = window_->printout().pages().pageCount();
        QVERIFY(pages >= 3);
        // The label reads current page "z" total, one-based, so the first of N pages reads "1 z
        // N".
        QCOMPARE(window_->pageLabel()->text(), QStringLiteral("1 z %1").arg(pages));
        QVERIFY(!window_->previousPageButton()->isEnabled());
        QVERIFY(window_->nextPageButton()->isEnabled());
        window_->nextPageButton()->click();
        QCOMPARE(window_->pageLabel()->text(), QStringLiteral("2 z %1").arg(pages));
        QVERIFY(window_->previousPageButton()->isEnabled());
        QVERIFY(window_->nextPageButton()->isEnabled());
        // After goToPage(pages - 1) the next button is disabled, so that index is the last page
        // and the index is zero-based.
        window_->goToPage(pages - 1);
        QVERIFY(window_->previousPageButton()->isEnabled());
        QVERIFY(!window_->nextPageButton()->isEnabled());
    }

    void originalAndTwoCopiesMakeTwoJobs() {
        openBill(billId_);
        QAction* entry = menuAction(window_->printMenu(), QStringLiteral("Oryginał + dwie kopie"));
        QVERIFY(entry);
        entry->trigger();
        // "Oryginał + dwie kopie" gives two jobs: the original with one copy, then a copy job with
        // two copies, each rendered with its own kind line; the preview is left showing the copy.
        QCOMPARE(sink_.jobs.size(), 2);
        QCOMPARE(sink_.jobs[0].job.jobName,
                 QStringLiteral("Drukowanie dokumentu: R/5/2012 Oryginał"));
        QCOMPARE(sink_.jobs[0].job.copies, 1);
        QVERIFY(sink_.jobs[0].firstPageText.contains(QStringLiteral("Oryginał")));
        QCOMPARE(sink_.jobs[1].job.jobName, QStringLiteral("Drukowanie dokumentu: R/5/2012 Kopia"));
        QCOMPARE(sink_.jobs[1].job.copies, 2);
        QVERIFY(sink_.jobs[1].firstPageText.contains(QStringLiteral("Kopia")));
        QVERIFY(shownText().contains(QStringLiteral("Kopia")));
    }

    void printMenuAndCtrlP() {
        openBill(billId_);
        QStringList captions;
        for (QAction* action : window_->printMenu()->actions())
            captions << action->text();
        // The print menu lists its entries in this order.
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("Oryginał + kopia"),
                              QStringLiteral("Oryginał + dwie kopie"), QStringLiteral("Oryginał"),
                              QStringLiteral("kopia"), QStringLiteral("Duplikat")}));
        menuAction(window_->printMenu(), QStringLiteral("Duplikat"))->trigger();
        // The duplicate's job name carries the clock's date after the document number.
        QCOMPARE(sink_.jobs.last().job.jobName,
                 QStringLiteral("Drukowanie dokumentu: R/5/2012 Duplikat z dnia: 05.03.2024"));
        sink_.jobs.clear();
        QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier);
        // Ctrl+P gives two jobs ending with a copy, the same result as the first menu entry,
        // "Oryginał + kopia".
        QCOMPARE(sink_.jobs.size(), 2);
        QCOMPARE(sink_.jobs[1].job.jobName, QStringLiteral("Drukowanie dokumentu: R/5/2012 Kopia"));
    }

    void printerChosenAtStartAndStored() {
        // The stored name has spaces around it; a window built after this trims them and starts
        // with that printer.
        app().settings().writeString(QStringLiteral("DRUKARKA"),
                                     QStringLiteral("DOMYSLNA_DRUKARKA"),
                                     QStringLiteral(" Magazyn HP "));
        // A window built now reads the setting; window_ was built in init, before the setting
        // existed, so it has no printer chosen.
        TFPodglad window(&sink_);
        QCOMPARE(window.printerName(), QStringLiteral("Magazyn HP"));
        openBill(billId_);
        // The system's print dialog opens at the printer in use (none chosen yet: the
        // system's default) and prints at once with the copies and the two-sided
        // printing chosen there; its printer is kept.
        QVERIFY(window_->printerName().isEmpty());
        // The dialog's caption is the printer it opens at; with none chosen that is the sink's
        // default, its first printer.
        const QString before = sink_.defaultPrinterName();
        // Queued answer: printer Biuro, three copies and long-side two-sided printing, applied to
        // the one job printed from the dialog.
        prompter_->printChoices.enqueue(
            {QStringLiteral("Biuro"), 3, PrintDialogChoice::Duplex::LongSide});
        menuAction(window_->optionsMenu(), QStringLiteral("Ustawienia drukarki"))->trigger();
        QCOMPARE(prompter_->last().kind, QStringLiteral("printDialog"));
        QCOMPARE(prompter_->last().caption, before);
        QCOMPARE(window_->printerName(), QStringLiteral("Biuro"));
        QCOMPARE(app().settings().readString(QStringLiteral("DRUKARKA"),
                                             QStringLiteral("DOMYSLNA_DRUKARKA")),
                 QStringLiteral("Biuro"));
        QCOMPARE(sink_.jobs.size(), 1);
        QCOMPARE(sink_.jobs[0].job.printerName, QStringLiteral("Biuro"));
        QCOMPARE(sink_.jobs[0].job.copies, 3);
        QCOMPARE(sink_.jobs[0].job.duplex, report::Duplex::LongSide);
        // A job printed straight from the dialog carries no kind suffix in its name.
        QCOMPARE(sink_.jobs[0].job.jobName, QStringLiteral("Drukowanie dokumentu: R/5/2012"));
        // Later prints keep the chosen printer but not the dialog's two-sided setting.
        menuAction(window_->printMenu(), QStringLiteral("Oryginał"))->trigger();
        QCOMPARE(sink_.jobs.last().job.printerName, QStringLiteral("Biuro"));
        QCOMPARE(sink_.jobs.last().job.duplex, report::Duplex::None);

        // Cancelled, it prints nothing and changes nothing.
        sink_.jobs.clear();
        // The printChoices queue is empty now, so the dialog is cancelled.
        menuAction(window_->optionsMenu(), QStringLiteral("Ustawienia drukarki"))->trigger();
        QVERIFY(sink_.jobs.isEmpty());
        QCOMPARE(window_->printerName(), QStringLiteral("Biuro"));
    }

    // "Ustawienia wydruku" changes the paper, orientation and margins of the layout in
    // use; the choice is kept for that layout and used the next time it is shown.
    void pageSetupIsKeptPerLayout() {
        openBill(billId_);
        // The default page is portrait, 210 mm wide.
        QCOMPARE(window_->printout().pages().page.widthMm, 210.0);
        PageSetupChoice landscape;
        landscape.landscape = true;
        // QMarginsF takes left, top, right and bottom, so left and right are 15 mm and top and
        // bottom 12 mm.
        landscape.marginsMm = QMarginsF(15, 12, 15, 12);
        prompter_->pageSetups.enqueue(landscape);
        menuAction(window_->optionsMenu(), QStringLiteral("Ustawienia wydruku"))->trigger();
        QCOMPARE(prompter_->last().kind, QStringLiteral("pageSetup"));
        // The dialog receives the current page size as width x height in millimetres.
        QCOMPARE(prompter_->last().text, QStringLiteral("210x297"));
        const report::LaidOutReport& pages = window_->printout().pages();
        // Landscape swaps the sides: 210 x 297 becomes 297 x 210.
        QCOMPARE(pages.page.widthMm, 297.0);
        QCOMPARE(pages.page.heightMm, 210.0);
        QCOMPARE(pages.page.leftMm, 15.0);
        QVERIFY(pages.pageText(0).contains(QStringLiteral("R/5/2012")));
        window_->reject();

        // The same layout again: landscape; another layout keeps its own page.
        openBill(billId_);
        // The same bill reopened uses the setup kept for its layout.
        QCOMPARE(window_->printout().pages().page.widthMm, 297.0);
        window_->reject();
        // A sales document (TypDok "DS") uses another layout, which keeps the default portrait
        // width.
        const qint64 sales =
            insertDocument(db(), {{QStringLiteral("TypDok"), QStringLiteral("DS")}});
        QVERIFY(window_->prepareSalesDocumentPrint(sales, DocumentTables::Stored));
        QCOMPARE(window_->printout().pages().page.widthMm, 210.0);

        // A cancelled dialog changes nothing.
        menuAction(window_->optionsMenu(), QStringLiteral("Ustawienia wydruku"))->trigger();
        QCOMPARE(window_->printout().pages().page.widthMm, 210.0);
    }

    // The window lays a document out once, however it is opened and shown.
    void aDocumentIsLaidOutOnce() {
        openBill(billId_);
        QCOMPARE(window_->printout().layoutCount(), 1);
        window_->reject();
        // Queued to run inside ShowBillPrint, which blocks while the window is shown; this checks
        // the count with the window up and then closes it so ShowBillPrint returns.
        QTimer::singleShot(0, window_.get(), [this] {
            QCOMPARE(window_->printout().layoutCount(), 1);
            window_->reject();
        });
        window_->ShowBillPrint(billId_, DocumentTables::Stored);
    }

    // A long statement shows its first page at once and goes on laying out the rest
    // while it is shown; printing waits for the whole of it.
    void aLongStatementShowsItsFirstPageAtOnce() {
        // 800 more documents numbered from 100 make the register long enough to be laid out in
        // steps.
        for (int i = 0; i < 800; ++i)
            insertDocument(db(), {{QStringLiteral("Nr"), 100 + i}});
        QVERIFY(window_->prepareSalesRegister(
            {QStringLiteral("Wszystkie"), {2012, 3, 1}, {2012, 3, 31}}));
        QVERIFY(window_->printout().rendering());
        QVERIFY(window_->printout().completePages() >= 1);
        // Only the rows the first page needed were read so far.
        QVERIFY(window_->printout().data().rows.size() < 800);
        QVERIFY(shownText().contains(QStringLiteral("R/5/2012")));
        // Until the page count is known the footer shows an ellipsis in place of the total.
        QVERIFY(shownText().contains(QStringLiteral("Strona 1 z …")));
        window_->show();
        // QTRY_VERIFY_WITH_TIMEOUT spins the event loop, which lets the remaining layout steps
        // run, for up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->printout().rendering(), 60000);
        const int pages = window_->printout().pages().pageCount();
        QVERIFY(pages > 10);
        QVERIFY(shownText().contains(QStringLiteral("Strona 1 z %1").arg(pages)));
        QCOMPARE(window_->pageLabel()->text(), QStringLiteral("1 z %1").arg(pages));
        QVERIFY(!window_->progressBar()->isVisible());
        // Laying out in steps still counts as a single layout.
        QCOMPARE(window_->printout().layoutCount(), 1);

        // Printing while the layout is still running completes it first.
        window_->reject();
        QVERIFY(window_->prepareSalesRegister(
            {QStringLiteral("Wszystkie"), {2012, 3, 1}, {2012, 3, 31}}));
        window_->show();
        QVERIFY(window_->printout().rendering());
        // printStatement finishes the running layout before printing, so its one job ends with the
        // totals line "RAZEM".
        window_->printStatement();
        QCOMPARE(sink_.jobs.size(), 1);
        QVERIFY(!window_->printout().rendering());
        QVERIFY(sink_.jobs[0].lastPageText.contains(QStringLiteral("RAZEM")));
    }

    // "Przerwij" stops an export at its next page: nothing is written, nothing is lost
    // of the pages shown, and the window goes on as before.
    void anExportStoppedWritesNothing() {
        for (int i = 0; i < 200; ++i)
            insertDocument(db(), {{QStringLiteral("Nr"), 100 + i}});
        QVERIFY(window_->prepareSalesRegister(
            {QStringLiteral("Wszystkie"), {2012, 3, 1}, {2012, 3, 31}}));
        window_->show();
        // The layout must finish before exporting, so the stop button below ends the export rather
        // than the layout.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->printout().rendering(), 60000);
        const QString path = dir_->file(QStringLiteral("zestawienie"));
        prompter_->paths.enqueue(path);
        // Runs from the event loop while the export is in progress: the export button is disabled
        // then, and stop ends the export at its next page.
        QTimer::singleShot(0, window_.get(), [this] {
            QVERIFY(!window_->exportButton(0)->isEnabled());
            window_->stopButton()->click();
        });
        QTest::mouseClick(window_->exportButton(0), Qt::LeftButton);
        // The export adds ".PDF" to the chosen path; no such file exists after a stop.
        QVERIFY(!QFile::exists(path + QStringLiteral(".PDF")));
        QCOMPARE(prompter_->last().kind, QStringLiteral("save"));
        QVERIFY(window_->exportButton(0)->isEnabled());
        QVERIFY(!window_->printout().rendering());
        QVERIFY(window_->printout().pages().pageCount() > 5);

        // A second export with nothing stopping it writes the file.
        prompter_->paths.enqueue(path);
        QTest::mouseClick(window_->exportButton(0), Qt::LeftButton);
        QVERIFY(QFile::exists(path + QStringLiteral(".PDF")));
    }

    // Without any printer the program says so and offers the PDF file instead;
    // the printer setup says the same instead of an empty list.
    void noPrinterOffersAPdfFile() {
        sink_.printers.clear();
        openBill(billId_);
        // "Yes" to the no-printer question, then a save path, so the print becomes a PDF file.
        prompter_->answers.enqueue(true);
        prompter_->paths.enqueue(dir_->file(QStringLiteral("bez_drukarki")));
        menuAction(window_->printMenu(), QStringLiteral("Oryginał"))->trigger();
        QVERIFY(sink_.jobs.isEmpty());
        // The question is the second-to-last dialog, since the save dialog is shown after it.
        const test::Shown question = prompter_->shown.at(prompter_->shown.size() - 2);
        QCOMPARE(question.kind, QStringLiteral("yesNo"));
        QVERIFY2(question.text.startsWith(QStringLiteral("Nie znaleziono drukarki")),
                 qPrintable(question.text));
        QCOMPARE(prompter_->last().kind, QStringLiteral("save"));
        QVERIFY(QFile::exists(dir_->file(QStringLiteral("bez_drukarki.PDF"))));

        prompter_->clear();
        QTest::keyClick(window_.get(), Qt::Key_P, Qt::ControlModifier); // answered "no"
        // With the answers queue empty, only the question is shown and nothing is saved.
        QCOMPARE(prompter_->shown.size(), 1);
        QCOMPARE(prompter_->last().kind, QStringLiteral("yesNo"));

        prompter_->clear();
        // Printer setup with no printers shows a message instead of the print dialog and leaves no
        // printer chosen.
        menuAction(window_->optionsMenu(), QStringLiteral("Ustawienia drukarki"))->trigger();
        QCOMPARE(prompter_->shown.size(), 1);
        QCOMPARE(prompter_->last().kind, QStringLiteral("message"));
        QVERIFY(prompter_->last().text.startsWith(QStringLiteral("Nie znaleziono drukarki")));
        QVERIFY(window_->printerName().isEmpty());
    }

    void zoomFromTheSettings() {
        // The zoom stored under FPodglad is applied to the slider and its label when the window
        // opens.
        app().settings().writeInteger(QStringLiteral("FPodglad"), QStringLiteral("ZOOM"), 150);
        openBill(billId_);
        QCOMPARE(window_->zoomSlider()->value(), 150);
        QCOMPARE(window_->zoomLabel()->text(), QStringLiteral("150%"));
    }

    void colourChoiceIsStored() {
        openBill(billId_);
        // Colour is the default choice.
        QVERIFY(window_->colourButton()->isChecked());
        // Black-and-white stores "N" under DRUKARKA/KOLOR and renders the kind object's font in
        // black; choosing colour again brings back red (255, 0, 0).
        window_->blackAndWhiteButton()->click();
        QCOMPARE(app().settings().readString(QStringLiteral("DRUKARKA"), QStringLiteral("KOLOR")),
                 QStringLiteral("N"));
        const ObjectSetting* kind = window_->printout().data().object(QStringLiteral("MRodzajDok"));
        QVERIFY(kind && kind->fontColor);
        QCOMPARE(*kind->fontColor, QColor(Qt::black));
        window_->colourButton()->click();
        QCOMPARE(*window_->printout().data().object(QStringLiteral("MRodzajDok"))->fontColor,
                 QColor(255, 0, 0));
    }

    void exportProposesTheNumberWithUnderscores() {
        openBill(billId_);
        // The kind is set to a copy, yet the proposed file name comes only from the document
        // number, with slashes turned into underscores: R/5/2012 gives R_5_2012.PDF.
        window_->documentKindList()->setCurrentIndex(1);
        emit window_->documentKindList()->activated(1);
        prompter_->paths.enqueue(dir_->file(QStringLiteral("kopia")));
        window_->exportButton(0)->click();
        QCOMPARE(prompter_->last().kind, QStringLiteral("save"));
        QCOMPARE(prompter_->last().caption, QStringLiteral("Zapisz dokument do pliku PDF"));
        // The prompter's text holds the proposed path followed by a '|'.
        QVERIFY2(prompter_->last().text.contains(QStringLiteral("/R_5_2012.PDF|")),
                 qPrintable(prompter_->last().text));
        QVERIFY(QFile::exists(dir_->file(QStringLiteral("kopia.PDF"))));
        window_->exportButton(1)->click(); // the scripted dialog cancels
        QCOMPARE(prompter_->last().caption, QStringLiteral("Zapisz dokument do pliku HTML"));
    }

    void salesDocumentHasNoTemplateChoice() {
        // A sales document registered as "DS" shows the kind list but no template list or edit
        // button.
        const qint64 id = insertDocument(db(), {{QStringLiteral("TypDok"), QStringLiteral("DS")},
                                                {QStringLiteral("Rej"), QStringLiteral("DS")}});
        QVERIFY(window_->prepareSalesDocumentPrint(id, DocumentTables::Stored));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(!window_->templateList()->isVisible());
        QVERIFY(!window_->editButton()->isVisible());
        QVERIFY(window_->documentKindList()->isVisible());
        QVERIFY(shownText().contains(QStringLiteral("Dowód sprzedaży nr: DS/5/2012")));
        // A sales document's page has no "Nabywca" section.
        QVERIFY(!shownText().contains(QStringLiteral("Nabywca")));
    }

    void deletedDocumentShowsNothing() {
        db().ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {billId_});
        window_->ShowBillPrint(billId_, DocumentTables::Stored); // would block if it showed
        // A missing document shows neither the window nor any message.
        QVERIFY(!window_->isVisible());
        QVERIFY(prompter_->shown.isEmpty());
    }

    void printingWithoutTheWindow() {
        // With false as the last argument the window is never shown; {1, 0, 1} here yields two
        // jobs, the original first and then the duplicate.
        window_->ShowBillPrint(billId_, DocumentTables::Stored, {1, 0, 1}, false);
        QVERIFY(!window_->isVisible());
        QCOMPARE(sink_.jobs.size(), 2);
        QCOMPARE(sink_.jobs[0].job.jobName,
                 QStringLiteral("Drukowanie dokumentu: R/5/2012 Oryginał"));
        QVERIFY(sink_.jobs[1].firstPageText.contains(
            QStringLiteral("Duplikat wystawiony dnia: 05.03.2024")));
    }

    void escapeCloses() {
        openBill(billId_);
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
        // Escape closes the window and unloads its printout.
        QVERIFY(!window_->printout().isLoaded());
    }

    void salesRegisterPrintsAtOnce() {
        // prepareStatement takes a function that builds the data, run against the database, and
        // the template to render it with.
        QVERIFY(window_->prepareStatement(
            [] {
                return BuildSalesRegisterData(
                    db(), {QStringLiteral("Wszystkie"), {2012, 3, 1}, {2012, 3, 31}},
                    companySettings());
            },
            BuiltInSalesRegisterTemplate()));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(!window_->documentKindList()->isVisible());
        QVERIFY(!window_->colourButton()->isVisible());
        // A statement has no kind list, colour choice or print menu; the print button prints one
        // copy at once as "Drukowanie zestawienia".
        QVERIFY(!window_->printButton()->menu());
        QVERIFY(window_->exportButton(0)->isEnabled());
        QVERIFY(shownText().contains(QStringLiteral("R/5/2012")));

        QTest::mouseClick(window_->printButton(), Qt::LeftButton);
        QCOMPARE(sink_.jobs.size(), 1);
        QCOMPARE(sink_.jobs[0].job.jobName, QStringLiteral("Drukowanie zestawienia"));
        QCOMPARE(sink_.jobs[0].job.copies, 1);
        QVERIFY(sink_.jobs[0].firstPageText.contains(QStringLiteral("RAZEM")));

        // A document shown next gets its print menu back.
        QVERIFY(window_->prepareBillPrint(billId_, DocumentTables::Stored));
        QCOMPARE(window_->printButton()->menu(), window_->printMenu());
        QVERIFY(window_->documentKindList()->isVisible());
    }

    void listsShowBothPanelsWithoutTemplates() {
        QVERIFY(window_->prepareStatement(
            [] { return BuildClientBillsData({}, QStringLiteral("Jan Kowalski")); },
            BuiltInClientBillsTemplate()));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(window_->documentKindList()->isVisible());
        QVERIFY(window_->colourButton()->isVisible());
        QVERIFY(!window_->templateList()->isVisible());
        QCOMPARE(window_->printButton()->menu(), window_->printMenu());
        // In this layout the black-and-white button sits below the colour button.
        QVERIFY(window_->blackAndWhiteButton()->y() > window_->colourButton()->y());
        QCOMPARE(window_->printout().data().exportFileName,
                 QStringLiteral("Zestawienie rachunków dla klienta"));
    }

    void salesRegisterWindowHandsOverItsChoice() {
        std::optional<SalesRegisterQuery> shown;
        // The dialog hands its query to the callback when its show button is clicked and ends
        // accepted; it proposes the first to last day of the clock's month.
        TFzestawienie window([&](const SalesRegisterQuery& query) { shown = query; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.registerList()->itemText(0), QStringLiteral("Wszystkie"));
        QCOMPARE(window.registerList()->currentIndex(), 0);
        QCOMPARE(window.firstDayEdit()->date(), QDate(2024, 3, 1));
        QCOMPARE(window.lastDayEdit()->date(), QDate(2024, 3, 31));
        window.firstDayEdit()->setDate({2012, 3, 1});
        QTest::mouseClick(window.showButton(), Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(shown->registerName, QStringLiteral("Wszystkie"));
        QCOMPARE(shown->first, QDate(2012, 3, 1));
        // Only the first day was changed, so the last day keeps the proposed value.
        QCOMPARE(shown->last, QDate(2024, 3, 31));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void goodsReportWindowHandsOverItsPeriod() {
        std::optional<GoodsSalesQuery> shown;
        // The goods report dialog proposes the same month and hands over its period the same way.
        TFtowarRaportSprzedazyTowarow window([&](const GoodsSalesQuery& query) { shown = query; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.firstDayEdit()->date(), QDate(2024, 3, 1));
        QCOMPARE(window.lastDayEdit()->date(), QDate(2024, 3, 31));
        QTest::mouseClick(window.showButton(), Qt::LeftButton);
        QVERIFY(shown);
        // No client was chosen, so clientId stays empty.
        QVERIFY(!shown->clientId);
        QCOMPARE(shown->last, QDate(2024, 3, 31));
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot of TstPreview.
QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
