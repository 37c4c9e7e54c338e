// The user's guide against the program: every window's F1 section exists, links inside
// the guide lead somewhere, every message the program can show is explained in the
// troubleshooting chapter, and the viewer shows, finds and goes back and forth.
#include "guide_sources.h"

#include "core/messages.h"
#include "db/failure_message.h"
#include "fiscal/fiscal_link.h"
#include "ui/help_viewer.h"
#include "ui/user_guide.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using namespace kw;

namespace {

// Paths come from the build-time macros in guide_sources.h: the built HTML guide, the folder of
// its Markdown chapters, and the program's source tree.
const QString kGuideHtml = QStringLiteral(KW_GUIDE_HTML);
const QString kGuideSources = QStringLiteral(KW_GUIDE_SOURCES);
const QString kProgramSources = QStringLiteral(KW_PROGRAM_SOURCES);
// Stands for a value the program puts into a message (a name, a number, a date).
const QString kValue = QStringLiteral("\x1e");
// This anchor marks the troubleshooting chapter. initTestCase keeps the chapter whose Markdown
// contains name="..." with this anchor.
const QString kTroubleshootingAnchor = QStringLiteral("rozwiazywanie-problemow");

// A file that cannot be opened gives an empty string. The callers turn that into a failed check
// (no guide, no chapter) or into no matches.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The pictures the guide's chapters name ("obrazy/x.png"), as paths inside its folder.
QStringList namedPictures() {
    // Captures the path inside Markdown image syntax that starts with obrazy/, up to a closing
    // parenthesis or blank. For ![Okno](obrazy/a.png) the capture is obrazy/a.png. Only the top
    // folder of chapters is scanned, and a picture named twice is listed twice.
    static const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\((obrazy/[^)\s]+)\))"));
    QStringList names;
    QDirIterator chapters(kGuideSources, {QStringLiteral("*.md")}, QDir::Files);
    while (chapters.hasNext()) {
        auto matches = picture.globalMatch(readText(chapters.next()));
        while (matches.hasNext())
            names << matches.next().captured(1);
    }
    return names;
}

// The fixed pieces of a message as the reader sees them: without markup and the values
// the program puts in, each with its blanks made single.
QStringList messagePieces(const QString& message) {
    // Tags and line breaks both become kValue, so everything between them is cut apart. For
    // "<b>Brak</b> pliku ⟨kValue⟩.\nDalej" the split gives "Brak", " pliku ", "." and "Dalej".
    // After simplified(), the dot is dropped for being under three characters, which leaves Brak,
    // pliku and Dalej.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = message;
    text.replace(tags, kValue).replace(QLatin1Char('\n'), kValue);
    QStringList pieces;
    for (const QString& piece : text.split(kValue, Qt::SkipEmptyParts)) {
        const QString plain = piece.simplified();
        if (plain.size() >= 3)
            pieces << plain;
    }
    return pieces;
}

// An empty text adds no row, so numbers that give no message of a kind never become test rows.
void addMessage(const QString& name, const QString& message) {
    if (!message.isEmpty())
        QTest::newRow(qPrintable(name)) << message;
}

} // namespace

class TestUserGuide : public QObject {
    Q_OBJECT

private:
    // The built guide's whole HTML, read once and searched by the anchor and link tests.
    QString html_;
    QString troubleshooting_; // the chapter's Markdown, blanks made single

private slots:
    // Runs once before every test, and a failure here stops the rest, since they all need the
    // guide or the chapter. If several chapters carry the anchor, the last one the iterator yields
    // is kept. simplified() joins wrapped Markdown lines so that a message piece matches across a
    // line break.
    void initTestCase() {
        html_ = readText(kGuideHtml);
        QVERIFY2(!html_.isEmpty(), qPrintable(QStringLiteral("no guide at ") + kGuideHtml));
        QDirIterator chapters(kGuideSources, {QStringLiteral("*.md")}, QDir::Files);
        while (chapters.hasNext()) {
            const QString text = readText(chapters.next());
            if (text.contains(QStringLiteral("name=\"%1\"").arg(kTroubleshootingAnchor)))
                troubleshooting_ = text.simplified();
        }
        QVERIFY2(!troubleshooting_.isEmpty(), "no troubleshooting chapter");
    }

    // One row per guide section, named by its window class.
    void everyWindowSectionExists_data() {
        QTest::addColumn<QString>("anchor");
        for (const GuideSection& section : GuideSections())
            QTest::newRow(section.windowClass) << QString::fromLatin1(section.anchor);
    }
    void everyWindowSectionExists() {
        QFETCH(QString, anchor);
        // A section exists when the HTML holds an element with name="anchor".
        QVERIFY2(html_.contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(anchor));
    }

    // A window class of the program (a dialog or main window that no other window is
    // derived from) opens its own section or that of a window class it is derived from.
    void everyWindowClassHasSection() {
        // Matches "class X : public Y" and "class X final : public kw::Y", capturing X and Y. Only
        // the first public base is taken, and a class declared more than once keeps the last match
        // read.
        static const QRegularExpression declaration(
            QStringLiteral(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:kw::)?(\w+))"));
        QHash<QString, QString> baseOf;
        QDirIterator files(kProgramSources, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            auto matches = declaration.globalMatch(readText(files.next()));
            while (matches.hasNext()) {
                const auto match = matches.next();
                baseOf.insert(match.captured(1), match.captured(2));
            }
        }
        QSet<QString> mapped;
        for (const GuideSection& section : GuideSections())
            mapped << QString::fromLatin1(section.windowClass).remove(QStringLiteral("kw::"));
        // Built from the hash's values, so it holds every name some scanned class derives from.
        // Those classes are skipped below as not being final windows.
        const QSet<QString> bases(baseOf.cbegin(), baseOf.cend());
        int windows = 0;
        for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it) {
            // Follows bases upward. For Foo : public BarDialog and BarDialog : public QDialog, the
            // chain becomes Foo, BarDialog, QDialog, and its last name decides whether Foo is a
            // window.
            QStringList chain{it.key()};
            while (baseOf.contains(chain.constLast()))
                chain << baseOf.value(chain.constLast());
            const bool window = chain.constLast() == QLatin1String("QDialog") ||
                                chain.constLast() == QLatin1String("QMainWindow");
            if (!window || bases.contains(it.key()))
                continue;
            ++windows;
            // Any class on the chain counts, so a window derived from a mapped class needs no
            // section of its own.
            const bool hasSection = std::any_of(
                chain.cbegin(), chain.cend(), [&](const QString& c) { return mapped.contains(c); });
            QVERIFY2(hasSection, qPrintable(it.key() + QStringLiteral(" has no guide section")));
        }
        // Guards against a scan that finds almost nothing, for example a wrong source path or
        // another declaration style, and so passes without checking anything.
        QVERIFY(windows > 20); // the scan found the program's windows
    }

    void everyNamedPictureExists() {
        const QStringList pictures = namedPictures();
        // At least twenty names, so that a broken pattern or an empty folder cannot pass the loop
        // without checking anything.
        QVERIFY(pictures.size() >= 20);
        // The built guide's folder. Each picture must have been copied there under the same
        // relative path.
        const QDir built = QFileInfo(kGuideHtml).dir();
        for (const QString& picture : pictures) {
            const QFileInfo source(QDir(kGuideSources).filePath(picture));
            QVERIFY2(source.exists(), qPrintable(picture));
            // Small enough for the package: the maker saves them with few colours.
            QVERIFY2(source.size() < 200 * 1024,
                     qPrintable(picture + QStringLiteral(" too large")));
            QVERIFY2(built.exists(picture), qPrintable(picture + QStringLiteral(" not built")));
        }
    }

    // A picture is remade (scripts/guide-pictures.sh) whenever its window changes: the
    // maker writes the fingerprint of the window's sources into the picture.
    void picturesAreRemadeWithTheirWindows() {
        int compared = 0;
        for (const QString& picture : namedPictures()) {
            // Pictures tied to no window give an empty anchor and are not compared.
            const QString anchor = guide::WindowAnchorOfPicture(picture);
            if (anchor.isEmpty())
                continue;
            const QStringList sources = guide::WindowSources(kProgramSources, anchor);
            QVERIFY2(!sources.isEmpty(), qPrintable(anchor));
            const QImage image(QDir(kGuideSources).filePath(picture));
            // The fingerprint stored in the PNG's text under kSourcesKey must equal one computed
            // from the window's sources now. Any change to those files makes the two differ until
            // the picture is remade.
            QVERIFY2(image.text(guide::kSourcesKey) == guide::SourcesFingerprint(sources),
                     qPrintable(picture + QStringLiteral(" is older than its window (") +
                                sources.join(QStringLiteral(", ")) +
                                QStringLiteral("): run scripts/guide-pictures.sh")));
            ++compared;
        }
        // Counts only the pictures actually compared, so skipping every picture cannot pass.
        QVERIFY(compared >= 20);
    }

    void linksInsideTheGuideLeadSomewhere() {
        // Only links within the page (href="#...") are checked. Each target must appear as
        // name="..." in the same HTML.
        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        auto matches = link.globalMatch(html_);
        while (matches.hasNext()) {
            const QString anchor = matches.next().captured(1);
            QVERIFY2(html_.contains(QStringLiteral("name=\"%1\"").arg(anchor)),
                     qPrintable(QStringLiteral("link to a missing place: #") + anchor));
        }
    }

    void everyMessageIsExplained_data() {
        QTest::addColumn<QString>("message");
        // Each number from 0 to 1000 is tried as each of the three message kinds, with kValue in
        // place of the inserted values so that messagePieces can cut them out.
        for (int number = 0; number <= 1000; ++number) {
            addMessage(QStringLiteral("info %1").arg(number), InfoMessageText(InfoMessage(number)));
            addMessage(QStringLiteral("notice %1").arg(number),
                       NoticeText(Notice(number), kValue, kValue));
            addMessage(QStringLiteral("question %1").arg(number),
                       QuestionText(Question(number), kValue));
        }
        const QList<DbFailureKind> kinds{DbFailureKind::Other,       DbFailureKind::ConnectionLost,
                                         DbFailureKind::Locked,      DbFailureKind::ReadOnly,
                                         DbFailureKind::Damaged,     DbFailureKind::DiskFull,
                                         DbFailureKind::LoginRefused};
        const QList<DbTask> tasks{DbTask::Connect,    DbTask::Read,   DbTask::SaveDocument,
                                  DbTask::SaveData,   DbTask::Change, DbTask::DocumentSaved,
                                  DbTask::SaveUnknown};
        // Seven kinds, seven tasks and both the local and the server case give 98 database rows.
        for (const DbFailureKind kind : kinds) {
            for (const DbTask task : tasks) {
                for (const bool server : {false, true}) {
                    const DbError error(QStringLiteral("driver text"), QString(), kind);
                    addMessage(QStringLiteral("database %1/%2/%3")
                                   .arg(int(kind))
                                   .arg(int(task))
                                   .arg(server),
                               DescribeDbFailure(error, task, server).text);
                }
            }
        }
        // The printer message is built once with no port name, then once per listed QSerialPort
        // error with kValue as the port name.
        addMessage(QStringLiteral("printer without port"), PortOpenFailureText(QString(), 0, {}));
        for (const int portError :
             {QSerialPort::DeviceNotFoundError, QSerialPort::PermissionError,
              QSerialPort::OpenError, QSerialPort::ResourceError, QSerialPort::UnknownError})
            addMessage(QStringLiteral("printer port %1").arg(portError),
                       PortOpenFailureText(kValue, portError, {}));
    }
    void everyMessageIsExplained() {
        QFETCH(QString, message);
        // Every fixed piece must appear word for word in the single-spaced chapter, and a failure
        // names the missing piece.
        for (const QString& piece : messagePieces(message))
            QVERIFY2(troubleshooting_.contains(piece), qPrintable(piece));
    }

    void viewerShowsFindsAndGoesBack() {
        // Opening a second anchor adds to the browser's history, which is why backward is
        // available and, after going back, forward is too. findText reports whether it found the
        // search field's text and leaves the match selected.
        HelpViewer viewer;
        QVERIFY(viewer.openGuide(kGuideHtml, QStringLiteral("rachunek")));
        QCOMPARE(viewer.browser()->source().fragment(), QStringLiteral("rachunek"));
        QVERIFY(viewer.contents()->topLevelItemCount() >= 15);
        QVERIFY(viewer.openGuide(kGuideHtml, QStringLiteral("komunikaty")));
        QVERIFY(viewer.browser()->isBackwardAvailable());
        viewer.browser()->backward();
        QCOMPARE(viewer.browser()->source().fragment(), QStringLiteral("rachunek"));
        QVERIFY(viewer.browser()->isForwardAvailable());

        viewer.searchField()->setText(QStringLiteral("fiskalizacją paragonu"));
        QVERIFY(viewer.findText());
        QCOMPARE(viewer.browser()->textCursor().selectedText(),
                 QStringLiteral("fiskalizacją paragonu"));
        viewer.searchField()->setText(QStringLiteral("qqqxyz"));
        QVERIFY(!viewer.findText());
    }

    void missingGuideIsSaidInThePage() {
        HelpViewer viewer;
        // A missing file makes openGuide return false, and the viewer writes a notice into its
        // page instead of staying blank.
        QVERIFY(!viewer.openGuide(QStringLiteral("/nonexistent/podrecznik.html"), {}));
        QVERIFY(viewer.browser()->toPlainText().contains(QStringLiteral("Nie znaleziono")));
    }

    // F1 in a window (here a message box) opens the guide over it at its section.
    // F1 in a modal window (here a message box) opens the guide over it, at its section,
    // with the viewer above the modal window so that it can be used.
    void f1OpensTheWindowsSection() {
        // Points the guide lookup at the built guide's folder before InstallGuideKey hooks F1 into
        // the application.
        qputenv("KWITOLAN_GUIDE_DIR", QFileInfo(kGuideHtml).absolutePath().toUtf8());
        InstallGuideKey(*qApp);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("UWAGA"), QStringLiteral("tekst"));
        QPointer<HelpViewer> viewer;
        QString fragment;
        bool aboveTheModalWindow = false;
        // exec() below blocks in the box's own event loop, so the key press and the checks are
        // queued to run inside it. The viewer is closed and the box rejected there, which ends
        // exec() and lets the checks after it run.
        QTimer::singleShot(0, &box, [&] {
            QTest::keyClick(&box, Qt::Key_F1);
            viewer = box.findChild<HelpViewer*>();
            if (viewer) {
                fragment = viewer->browser()->source().fragment();
                // The viewer counts as above the modal box when its native window's transient
                // parent is the box's window.
                aboveTheModalWindow =
                    viewer->isVisible() && viewer->windowHandle() &&
                    viewer->windowHandle()->transientParent() == box.windowHandle();
                viewer->close();
            }
            box.reject();
        });
        box.exec();
        QVERIFY(viewer);
        QCOMPARE(fragment, QStringLiteral("komunikaty"));
        QVERIFY(aboveTheModalWindow);
    }

    void windowWithoutSectionOpensThatOfItsOwner() {
        QMessageBox box;
        // A separate window whose parent is the box has no section of its own and gets the box's
        // section. A parentless widget gets an empty anchor.
        QWidget inner(&box, Qt::Window);
        QCOMPARE(GuideAnchorFor(&inner), QStringLiteral("komunikaty"));
        QWidget alone;
        QCOMPARE(GuideAnchorFor(&alone), QString());
    }
};

QTEST_MAIN(TestUserGuide)
#include "tst_user_guide.moc"
