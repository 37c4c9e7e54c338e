/*
 * Checks the save-dialog helpers: the filter text built from a file kind, adding the kind's
 * extension to a typed name, and remembering the last folder for each kind in the settings.
 * AskSavePath combines these: it proposes a path through the ScriptedPrompter, adds the extension
 * to the answer and remembers its folder. The prompter records a save prompt's text as the
 * proposed path and the filter joined by |. The kind's first field is the settings key under
 * section ZAPIS_DO_PLIKU.
 */
#include "core/app_context.h"
#include "core/ini_file.h"
#include "core/save_dialog.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;

namespace {

// The extension is given in capitals: the filter shows it in small letters, while added extensions
// keep the capitals.
const SavedFileKind kPdf{QStringLiteral("PDF"), QStringLiteral("Plik PDF"), QStringLiteral(".PDF")};
const SavedFileKind kRtf{QStringLiteral("RTF"), QStringLiteral("Dokument programu Word"),
                         QStringLiteral(".rtf")};

// Takes the part of the recorded save prompt before the first |, which is the proposed path.
QString proposedPath(const test::ScriptedPrompter& prompter) {
    return prompter.last().text.section(QLatin1Char('|'), 0, 0);
}

} // namespace

class TstSaveDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A filter is the description followed by the lower-case extension pattern in parentheses.
    void filterIsInTheDialogsForm() {
        QCOMPARE(SaveDialogFilter(kPdf), QStringLiteral("Plik PDF (*.pdf)"));
        QCOMPARE(SaveDialogFilter(kRtf), QStringLiteral("Dokument programu Word (*.rtf)"));
    }

    // The extension is added unless the name already ends in it, in either case. R.5.2012 ends in
    // .2012, not .PDF, so .PDF is appended. An empty path from a cancelled dialog stays empty.
    void extensionIsAddedWhenMissing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "/tmp/wynik"
                                      << "/tmp/wynik.PDF";
        QTest::newRow("its own, small letters") << "/tmp/wynik.pdf"
                                                << "/tmp/wynik.pdf";
        QTest::newRow("its own") << "/tmp/wynik.PDF"
                                 << "/tmp/wynik.PDF";
        QTest::newRow("a number with points") << "/tmp/R.5.2012"
                                              << "/tmp/R.5.2012.PDF";
        QTest::newRow("cancelled") << ""
                                   << "";
    }

    void extensionIsAddedWhenMissing() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(WithSavedFileExtension(typed, kPdf), saved);
    }

    // Each kind of file opens its dialog in the folder its last file went to; a
    // folder that is gone falls back to the documents folder.
    void lastFolderIsRememberedPerKind() {
        QTemporaryDir settingsDir;
        IniFile settings(settingsDir.filePath(QStringLiteral("ustawienia.ini")));
        QTemporaryDir pdfFolder;
        QTemporaryDir rtfFolder;
        // Only the folder of each saved file is remembered, and each kind keeps its own.
        RememberSaveFolder(settings, kPdf, pdfFolder.filePath(QStringLiteral("a.PDF")));
        RememberSaveFolder(settings, kRtf, rtfFolder.filePath(QStringLiteral("k.rtf")));
        QCOMPARE(ProposedSavePath(settings, kPdf, QStringLiteral("R_5_2012.PDF")),
                 pdfFolder.filePath(QStringLiteral("R_5_2012.PDF")));
        QCOMPARE(ProposedSavePath(settings, kRtf, QStringLiteral("klienci.rtf")),
                 rtfFolder.filePath(QStringLiteral("klienci.rtf")));
        // Kept in the settings file, read again at the next start.
        QCOMPARE(LastSaveFolder(IniFile(settings.path()), kPdf), pdfFolder.path());

        // Once the remembered folder is removed, LastSaveFolder is empty and the proposal falls
        // back to a folder that exists.
        const QString gone = pdfFolder.path();
        pdfFolder.remove();
        QVERIFY(LastSaveFolder(settings, kPdf).isEmpty());
        const QString fallback = ProposedSavePath(settings, kPdf, QStringLiteral("x.PDF"));
        QVERIFY(!fallback.startsWith(gone));
        QVERIFY(QFileInfo(QFileInfo(fallback).path()).isDir());
    }

    void askingProposesTheLastFolderAndRemembersTheChoice() {
        test::ScriptedPrompter prompter;
        QTemporaryDir folder;
        // The prompter will answer the save dialog with this path, typed without an extension.
        prompter.paths.enqueue(folder.filePath(QStringLiteral("wynik")));
        QCOMPARE(AskSavePath(app().settings(), kPdf, QStringLiteral("Zapisz"),
                             QStringLiteral("R_5_2012")),
                 folder.filePath(QStringLiteral("wynik.PDF")));
        QCOMPARE(prompter.last().kind, QStringLiteral("save"));
        QVERIFY(prompter.last().text.endsWith(QStringLiteral("/R_5_2012.PDF|Plik PDF (*.pdf)")));

        // Nothing is queued now, so the dialog counts as cancelled and the result is empty. Even
        // so, the proposal already uses the folder chosen in the first call.
        QVERIFY(AskSavePath(app().settings(), kPdf, QStringLiteral("Zapisz"),
                            QStringLiteral("R_6_2012"))
                    .isEmpty());
        QCOMPARE(proposedPath(prompter), folder.filePath(QStringLiteral("R_6_2012.PDF")));
        // Another kind keeps its own folder.
        AskSavePath(app().settings(), kRtf, QStringLiteral("Exportuj do Worda"),
                    QStringLiteral("klienci"));
        QVERIFY(!proposedPath(prompter).startsWith(folder.path()));
        // The chosen folder is stored in the application's settings under ZAPIS_DO_PLIKU, keyed by
        // the kind.
        QCOMPARE(
            app().settings().readString(QStringLiteral("ZAPIS_DO_PLIKU"), QStringLiteral("PDF")),
            folder.path());
    }
};

// QTEST_MAIN creates a GUI application object, unlike the GUI-less mains of the other test files.
QTEST_MAIN(TstSaveDialog)
#include "tst_save_dialog.moc"
