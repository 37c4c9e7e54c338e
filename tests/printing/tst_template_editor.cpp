/*
 * Exercises the TFSzablonEdytor template editor under QtTest, with a fresh data folder and SQLite
 * database for each test. init stores a bill with one line, has a TFPodglad prepare its print
 * through NoPrinter, and copies the built-in bill layout to wlasny.kwr in the templates folder.
 * Each test then opens an editor on that copy or on a file it writes itself. Dialogs go through a
 * ScriptedPrompter: tests queue its answers, choices and paths before the call that asks, then
 * inspect what was shown. The clock is fixed so saved-message times are known, and cleanup undoes
 * init in reverse order.
 */
#include "print_fixture.h"
#include "report_fixture.h"

#include "app/about.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/values.h"
#include "printing/report/print_sink.h"
#include "printing/template_files.h"
#include "printing/tfpodglad.h"
#include "printing/tfszablon_edytor.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <memory>

using namespace kw;
using kw::test::writeFile;

namespace {

// Print sink that lists no printers and accepts every job without output, so TFPodglad can be
// built without a real printer.
class NoPrinter : public report::PrintSink {
public:
    QStringList printerNames() const override { return {}; }
    QString defaultPrinterName() const override { return {}; }
    // Returns success without touching the error string, so any print request counts as done.
    bool print(const report::LaidOutReport&, const report::PrintJob&, QString*) override {
        return true;
    }
};

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bill layout bundled as a Qt resource, the reference that installed and created copies are
// compared against.
QByteArray builtInBillTemplate() {
    return readFile(QStringLiteral(":/templates/rachunek.kwr"));
}

} // namespace

class TstTemplateEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // Recreated in each init, so answers queued by one test never reach the next.
    std::unique_ptr<test::ScriptedPrompter> prompter_;
    // Fixed at 12:30:15, so the save confirmation in the status bar can be compared literally.
    FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(12, 30, 15))};
    NoPrinter sink_;
    // Built in init from the stored bill; every editor from openEditor is handed its printout().
    std::unique_ptr<TFPodglad> preview_;
    QString path_; // a copy of the built-in bill layout in the templates folder

    // The caller owns the returned editor, so it is destroyed when the test's scope ends.
    std::unique_ptr<TFSzablonEdytor> openEditor(const QString& path) {
        return std::make_unique<TFSzablonEdytor>(path, preview_->printout());
    }

private Q_SLOTS:
    // Installs the Qt translations once for the run, so Qt's own messages, such as the XML errors
    // checked later, appear in Polish.
    void initTestCase() { InstallQtTranslations(*qApp); }

    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        prompter_ = std::make_unique<test::ScriptedPrompter>();
        // setClock keeps the address of clock_; cleanup clears it before the fixture is reused.
        setClock(&clock_);
        test::openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
        companySettings() = test::defaultCompany();
        SetPricePrecision(QStringLiteral("0,01"));
        // One document with one line gives the preview something to lay out.
        const qint64 bill = test::insertDocument(db());
        test::insertLine(db(), bill);
        preview_ = std::make_unique<TFPodglad>(&sink_);
        // Stops the test early if the bill cannot be prepared, since every editor depends on this
        // printout.
        QVERIFY(preview_->prepareBillPrint(bill, DocumentTables::Stored));
        // The copy sits in app().templatesDir(), the same folder that createNewTemplate writes
        // into.
        path_ = app().templatesDir() + QStringLiteral("wlasny.kwr");
        writeFile(path_, builtInBillTemplate());
    }

    // Reverses init: the preview goes before the database is disconnected, the clock pointer is
    // cleared, and the temporary folder is removed last.
    void cleanup() {
        preview_.reset();
        db().Disconnect();
        setClock(nullptr);
        prompter_.reset();
        dir_.reset();
    }

    // The built-in layout is installed once; a file of the user's is never replaced.
    void builtInTemplatesAreInstalledWithoutOverwriting() {
        // A nested folder that does not exist yet inside the fresh temporary directory.
        const QString folder = dir_->path() + QStringLiteral("nowe/wydruki/rachunki/");
        const QString installed = folder + QString::fromLatin1(kInstalledBillTemplate);
        // The call returns the names it wrote: exactly one file on the first call.
        QCOMPARE(InstallBuiltInTemplates(folder),
                 QStringList{QString::fromLatin1(kInstalledBillTemplate)});
        QCOMPARE(readFile(installed), builtInBillTemplate());
        // The installed copy must be writable so it can be edited in place.
        QVERIFY(QFileInfo(installed).isWritable());
        QVERIFY(report::readTemplateFile(installed).tmpl);
        // After user content is written, a second install must report nothing written and leave
        // these bytes untouched.
        writeFile(installed, "mój szablon");
        QCOMPARE(InstallBuiltInTemplates(folder), QStringList());
        QCOMPARE(readFile(installed), QByteArray("mój szablon"));
    }

    // One row per entry of hostileTemplates(), named after it; the row stores only the index, and
    // the test fetches the entry again.
    void hostileTemplatesInThePreview_data() {
        QTest::addColumn<int>("index");
        const QList<HostileTemplate> list = hostileTemplates();
        for (int i = 0; i < list.size(); ++i)
            QTest::newRow(list[i].name) << i;
    }
    // Each hostile template, opened from its file and typed into the editor, gives its
    // message in the status line and no crash; a refused one is marked invalid.
    void hostileTemplatesInThePreview() {
        QFETCH(int, index);
        const HostileTemplate hostile = hostileTemplates().at(index);
        const QString path = app().templatesDir() + QStringLiteral("wrogi.kwr");
        writeFile(path, hostile.bytes);
        // Shared checks: the status holds the entry's message, plus the line prefix when the entry
        // gives a line above zero, and validity is the inverse of refused.
        const auto check = [&](const TFSzablonEdytor& editor) {
            const QString status = editor.statusLabel()->text();
            QVERIFY2(status.contains(hostile.message), qPrintable(status.left(500)));
            if (hostile.line > 0)
                QVERIFY2(status.contains(QStringLiteral("Wiersz %1:").arg(hostile.line)),
                         qPrintable(status.left(500)));
            QCOMPARE(editor.isTemplateValid(), !hostile.refused);
        };
        const auto fromFile = openEditor(path);
        check(*fromFile);
        // Only requires that page counting works after loading; zero pages is allowed.
        QVERIFY(fromFile->previewPages().pageCount() >= 0);

        // Decodes as the editor would; entries that fail to decode or exceed kMaxTemplateBytes are
        // covered only by the file-opening path.
        const report::TemplateText typed = report::decodeTemplate(hostile.bytes);
        if (!typed.error.isEmpty() || hostile.bytes.size() > report::kMaxTemplateBytes)
            return; // bytes a user cannot type
        // Starts from the valid copy, replaces its whole text and refreshes explicitly, so the
        // check sees the status for the typed text.
        const auto editor = openEditor(path_);
        editor->editor()->setPlainText(typed.text);
        editor->refreshPreview();
        check(*editor);
    }

    // A file not read whole is shown with a message, read-only, and never written over.
    void unreadableTemplatesAreNeverWrittenOver_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not UTF-8") << QByteArray("<kwreport>\n<band kind=\"data\">\xff</band>")
                                   << "Wiersz 2: plik nie jest zapisany w kodowaniu UTF-8";
        // Ten bytes over the limit, all spaces, so only the size rule can refuse it.
        QTest::newRow("over 1 MB") << QByteArray(report::kMaxTemplateBytes + 10, ' ') << "za duży";
        // Empty bytes tell the test to create a directory at the template path instead of a file.
        QTest::newRow("a folder, not a file") << QByteArray() << "Nie można odczytać";
    }
    void unreadableTemplatesAreNeverWrittenOver() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QString path = app().templatesDir() + QStringLiteral("zly.kwr");
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            writeFile(path, bytes);
        const auto editor = openEditor(path);
        // Opening alone must raise the warning, naming both the message and the file.
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QVERIFY2(prompter_->last().text.contains(message), qPrintable(prompter_->last().text));
        QVERIFY(prompter_->last().text.contains(QStringLiteral("zly.kwr")));
        QVERIFY(editor->statusLabel()->text().contains(message));
        QVERIFY(editor->editor()->isReadOnly());
        QVERIFY(!editor->saveButton()->isEnabled());
        QVERIFY(!editor->isTemplateValid());
        // Two yes answers are queued so any confirmation would agree; save must still fail and the
        // file keep its bytes.
        editor->editor()->setPlainText(QString());
        prompter_->answers << true << true;
        QVERIFY(!editor->save());
        // For the folder row, readFile yields an empty array, matching the empty expected bytes.
        QCOMPARE(readFile(path), bytes);
        editor->reject();
        // Closing showed some prompt, but not the three-way question that unsaved changes raise.
        QVERIFY(!prompter_->shown.isEmpty());
        QVERIFY(prompter_->last().kind != QLatin1String("yesNoCancel"));
    }

    // Saving a template with an error asks first; the XML error is told in Polish with
    // its line; a save is confirmed in the status line.
    void invalidTemplateIsSavedOnlyWhenConfirmed() {
        const auto editor = openEditor(path_);
        QVERIFY(editor->isTemplateValid());
        QString text = editor->editor()->toPlainText();
        // Line of the first closing band tag is the count of newlines before it plus one; a tag on
        // the third line has two newlines before it, giving 3.
        const int line = int(text.left(text.indexOf(QStringLiteral("</band>"))).count('\n')) + 1;
        // 7 is the length of the closing band tag; renaming only this tag leaves its start tag
        // unmatched.
        text.replace(text.indexOf(QStringLiteral("</band>")), 7, QStringLiteral("</pasmo>"));
        editor->editor()->setPlainText(text);
        editor->refreshPreview();
        QVERIFY(!editor->isTemplateValid());
        const QString status = editor->statusLabel()->text();
        QVERIFY2(status.contains(QStringLiteral("od wiersza %1 ").arg(line)), qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("Niezgodne tagi początku i końca")),
                 qPrintable(status));

        // First attempt refused: the yes/no prompt defaults to no, the file stays the built-in
        // copy and no save message appears.
        prompter_->answers << false;
        QVERIFY(!editor->save());
        QCOMPARE(prompter_->last().kind, QStringLiteral("yesNo"));
        QVERIFY(!prompter_->last().defaultYes);
        QVERIFY(prompter_->last().text.contains(QStringLiteral("Czy mimo to go zapisać?")));
        QCOMPARE(readFile(path_), builtInBillTemplate());
        QVERIFY(editor->statusBar()->currentMessage().isEmpty());

        // Confirmed attempt: the file now holds exactly the edited text, and the message carries
        // the fixed clock time.
        prompter_->answers << true;
        QVERIFY(editor->save());
        QCOMPARE(QString::fromUtf8(readFile(path_)), text);
        QCOMPARE(editor->statusBar()->currentMessage(),
                 QStringLiteral("Zapisano szablon wlasny.kwr (12:30:15)."));
    }

    // Needs an active, focused window because the shortcut arrives as real key events; typing at
    // the end makes the saved file end with the marker.
    void ctrlSSaves() {
        const auto editor = openEditor(path_);
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        editor->editor()->setFocus();
        editor->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->editor(), QStringLiteral("<!-- zmiana -->"));
        QTest::keyClick(editor->editor(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(readFile(path_).endsWith("<!-- zmiana -->"));
        QVERIFY(editor->statusBar()->currentMessage().startsWith(QStringLiteral("Zapisano")));
        // The save clears the modified flag, so reject closes without any queued answer.
        QVERIFY(!editor->editor()->document()->isModified());
        editor->reject();
        QVERIFY(editor->isHidden());
    }

    void closingWithUnsavedChangesAsks_data() {
        QTest::addColumn<int>("answer"); // 0 cancel, 1 save, 2 discard
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Anuluj") << 0 << false << false;
        QTest::newRow("Tak") << 1 << true << true;
        QTest::newRow("Nie") << 2 << true << false;
    }
    void closingWithUnsavedChangesAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const auto editor = openEditor(path_);
        editor->show();
        editor->editor()->appendPlainText(QStringLiteral("<!-- zmiana -->"));
        // Nothing is queued for cancel; save and discard queue true and false.
        if (answer > 0)
            prompter_->choices << std::optional<bool>(answer == 1);
        editor->reject();
        QCOMPARE(prompter_->last().kind, QStringLiteral("yesNoCancel"));
        QVERIFY(prompter_->last().text.contains(QStringLiteral("wlasny.kwr")));
        QCOMPARE(editor->isHidden(), closed);
        QCOMPARE(readFile(path_).contains("zmiana"), saved);
    }

    // "Nowy szablon" makes a copy of the built-in layout under the chosen name and opens
    // it; a name taken already is refused.
    void newTemplateStartsFromTheBuiltInLayout() {
        const auto editor = openEditor(path_);
        // The folder of the chosen path is dropped and .kwr is appended, so the file lands in the
        // templates folder.
        prompter_->paths << QStringLiteral("/gdziekolwiek/Mój rachunek");
        QVERIFY(editor->createNewTemplate());
        const QString created = app().templatesDir() + QStringLiteral("Mój rachunek.kwr");
        QCOMPARE(editor->path(), created);
        QCOMPARE(readFile(created), builtInBillTemplate());
        QCOMPARE(editor->editor()->toPlainText(), QString::fromUtf8(builtInBillTemplate()));
        QVERIFY(editor->windowTitle().endsWith(QStringLiteral("Mój rachunek.kwr")));
        QVERIFY(editor->isTemplateValid());

        // Choosing the existing copy's name is refused, and the editor keeps the file it had.
        prompter_->paths << QStringLiteral("wlasny.kwr");
        QVERIFY(!editor->createNewTemplate());
        QVERIFY(prompter_->last().text.contains(QStringLiteral("już istnieje")));
        QCOMPARE(editor->path(), created);
    }

    // The preview pane opens beside the text at half the window and shows the page's
    // whole width.
    void previewOpensAtAUsefulWidth() {
        const auto editor = openEditor(path_);
        // Fixed size so the splitter proportions can be measured once the window is exposed.
        editor->resize(1000, 700);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        const QList<int> sizes = editor->splitter()->sizes();
        // The preview gets at least 80% of the text pane's width; e.g. 500 text pixels require 400
        // or more.
        QVERIFY2(sizes.value(1) >= sizes.value(0) * 8 / 10, qPrintable(QString::number(sizes[1])));
        QScrollArea* area = editor->previewArea();
        // The page widget is no wider than the viewport but fills at least 80% of it, so the page
        // needs no horizontal scrolling.
        QVERIFY(area->widget()->width() <= area->viewport()->width());
        QVERIFY(area->widget()->width() >= area->viewport()->width() * 8 / 10);
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(TstTemplateEditor)
#include "tst_template_editor.moc"
