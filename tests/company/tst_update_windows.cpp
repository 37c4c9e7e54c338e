/*
 * Drives the update window TFaktualizuj the way a user would: clicking its stable button, running
 * a startup check and answering the new-version window. It checks which prompts, labels and
 * progress the user sees. Each test uses its own program file, data folder and TestHttpServer. The
 * window's updater is set up against that server, and its restart hook only records the program
 * path. ScriptedPrompter collects the prompts the window shows, and InfoWindowAnswer answers the
 * modal version window from a timer while its dialog loop runs.
 */
#include "company/tfaktualizacja_info.h"
#include "company/tfaktualizuj.h"
#include "company/update.h"
#include "core/app_context.h"
#include "core/version.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "test_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kw;
using namespace kw::test;

namespace {

// Answers the version window as soon as it shows: accepted or declined; keeps its
// what's-new text.
class InfoWindowAnswer : public QObject {
public:
    // The version window runs modally and blocks the test code, so a 20 ms timer inside that loop
    // polls for it and answers.
    explicit InfoWindowAnswer(bool accept) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this, accept] {
            // Other modal widgets are ignored; polling continues until a TFaktualizacja_Info is
            // active.
            auto* info = qobject_cast<TFaktualizacja_Info*>(QApplication::activeModalWidget());
            if (!info)
                return;
            // The text and title are copied before answering, because the window may be gone
            // afterwards.
            whatsNew = info->whatsNew();
            caption = info->windowTitle();
            accept ? info->accept() : info->reject();
            // Stopping after the first answer keeps later modal windows unanswered.
            timer_.stop();
        });
        timer_.start();
    }
    QString whatsNew;
    QString caption;

private:
    QTimer timer_;
};

} // namespace

class TstUpdateWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<QTemporaryDir> work_;
    QString program_;

    // The update window for the test program, talking to `server`.
    std::unique_ptr<TFaktualizuj> window(const QUrl& server, QWidget* parent = nullptr) {
        auto result = std::make_unique<TFaktualizuj>(program_, parent);
        result->updater().setServer(server);
        result->updater().setDownloadFolder(work_->filePath(QStringLiteral("pobrane")));
        result->updater().setTimeoutMs(5000);
        // The hook replaces a real restart and records which program would have been started.
        result->restartHook() = [this](const QString& program) { restarted_ = program; };
        return result;
    }
    void clickStable(TFaktualizuj& w) {
        // The button is found by its object name; QVERIFY fails the test if the name changes.
        auto* button = w.findChild<QPushButton*>(QStringLiteral("BaktualizujStabilna"));
        QVERIFY(button);
        button->click();
    }
    QString restarted_;

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<TempDataDir>();
        work_ = std::make_unique<QTemporaryDir>();
        // Unlike the non-window test, the program sits directly in the work folder and gets no
        // execute bit.
        program_ = work_->filePath(QStringLiteral("kwitolan"));
        QFile file(program_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kOldProgram);
        // The previous test's restart record is cleared so each test starts unrestarted.
        restarted_.clear();
    }
    void cleanup() {
        work_.reset();
        data_.reset();
    }

    void showsVersionAndOption() {
        // The option is turned off before the window is built, so the checkbox should start
        // unchecked.
        SetAutoUpdateCheck(app().settings(), false);
        TestHttpServer http;
        auto w = window(http.url());
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Aktualizacja programu"));
        const QList<QLabel*> labels = w->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == QStringLiteral("Twoja wersja programu to: <B>v.") +
                                        ProgramVersionText() + QStringLiteral("</B>");
        }));
        auto* option = w->findChild<QCheckBox*>();
        QVERIFY(option && !option->isChecked());
        QVERIFY(!w->downloadPanel()->isVisible());
        QCOMPARE(w->progressBar()->value(), 0);
        // A click writes the setting at once.
        option->click();
        QVERIFY(AutoUpdateCheck(app().settings()));
        option->setChecked(false); // not a click: written again when the window closes
        // Closing the window writes the unchecked state, which was set without a click.
        w->reject();
        QVERIFY(!AutoUpdateCheck(app().settings()));
    }

    void userStartedChecksTellTheOutcome_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // "html" and "message" name the kind of prompt the window must show for each outcome.
        QTest::newRow("newest version") << "newest"
                                        << "html"
                                        << "Posiadasz najnowszą wersje programu.";
        QTest::newRow("no connection") << "down"
                                       << "html"
                                       << "<b>Błąd połączenia</b>";
        // No control file is reported like a dropped connection, with the same "Błąd połączenia"
        // text.
        QTest::newRow("no control file") << "empty"
                                         << "html"
                                         << "<b>Błąd połączenia</b>";
        QTest::newRow("control file not INI") << "garbage"
                                              << "message"
                                              << "Plik z informacją o wersji";
    }
    void userStartedChecksTellTheOutcome() {
        QFETCH(QString, server);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        ScriptedPrompter prompter;
        TestHttpServer http;
        if (server == QLatin1String("newest"))
            http.put(kStablePath, controlFile(ProgramVersionText(), kProgramPath, "x"));
        if (server == QLatin1String("garbage"))
            http.put(kStablePath, "<html>Not here</html>");
        if (server == QLatin1String("down"))
            http.stop();
        auto w = window(http.url());
        w->show();
        clickStable(*w);
        QTRY_VERIFY_WITH_TIMEOUT(!prompter.shown.isEmpty(), 10000);
        // Exactly one prompt, so no outcome is reported twice.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, kind);
        QVERIFY2(prompter.last().text.contains(text), qPrintable(prompter.last().text));
        QCOMPARE(fileBytes(program_), kOldProgram);
    }

    void startupCheckIsSilentOnFailure_data() {
        QTest::addColumn<QString>("server");
        QTest::newRow("server down") << "down";
        QTest::newRow("no control file") << "empty";
        QTest::newRow("control file not INI") << "garbage";
    }
    void startupCheckIsSilentOnFailure() {
        QFETCH(QString, server);
        ScriptedPrompter prompter;
        TestHttpServer http;
        if (server == QLatin1String("garbage"))
            http.put(kStablePath, "<html>Not here</html>");
        if (server == QLatin1String("down"))
            http.stop();
        auto w = window(http.url());
        w->startupCheck();
        // The option is on in fresh settings, so the check starts at once.
        QVERIFY(w->updater().running());
        QTRY_VERIFY_WITH_TIMEOUT(!w->updater().running(), 10000);
        // The short wait lets any late signal arrive before the test checks that nothing was
        // shown.
        QTest::qWait(50);
        QVERIFY(prompter.shown.isEmpty());
        // A failed startup check must not show the update window.
        QVERIFY(!w->isVisible());
    }

    void startupCheckOnlyWhenTheOptionIsOn() {
        TestHttpServer http;
        SetAutoUpdateCheck(app().settings(), false);
        auto off = window(http.url());
        // With the option off, startupCheck() does not start the updater at all.
        off->startupCheck();
        QVERIFY(!off->updater().running());
        SetAutoUpdateCheck(app().settings(), true);
        auto on = window(http.url());
        on->startupCheck();
        QVERIFY(on->updater().running());
    }

    void startupCheckOffersAndInstallsNewVersion() {
        ScriptedPrompter prompter;
        TestHttpServer http;
        const QByteArray fresh = publishNewerVersion(http);
        // A shown parent window lets the update window and the version window appear during a
        // startup check.
        QWidget main;
        main.show();
        auto w = window(http.url(), &main);
        InfoWindowAnswer answer(true);
        w->startupCheck();
        // The restart hook firing marks the end of download, verification and replacement.
        QTRY_VERIFY_WITH_TIMEOUT(!restarted_.isEmpty(), 15000);
        QCOMPARE(answer.whatsNew, QStringLiteral("Pierwsza linia\nDruga linia"));
        QCOMPARE(answer.caption, QStringLiteral("Informacje o nowej wersji"));
        QCOMPARE(restarted_, program_);
        // A successful startup update shows the window with its download panel.
        QVERIFY(w->isVisible());
        QVERIFY(w->downloadPanel()->isVisible());
        QCOMPARE(w->progressBar()->value(), 100);
        QCOMPARE(fileBytes(program_), fresh);
        QVERIFY(prompter.shown.isEmpty());
    }

    void decliningTheNewVersionLeavesEverything() {
        ScriptedPrompter prompter;
        TestHttpServer http;
        publishNewerVersion(http);
        auto w = window(http.url());
        InfoWindowAnswer answer(false);
        w->startupCheck();
        // A non-empty text means the version window appeared and was declined.
        QTRY_VERIFY_WITH_TIMEOUT(!answer.whatsNew.isEmpty(), 10000);
        // This gives a declined offer time to act, so the test can prove it does nothing.
        QTest::qWait(100);
        QVERIFY(!w->updater().running());
        QVERIFY(!w->isVisible());
        QVERIFY(restarted_.isEmpty());
        QCOMPARE(fileBytes(program_), kOldProgram);
        QVERIFY(prompter.shown.isEmpty());
    }

    void interruptedDownloadIsRefused() {
        ScriptedPrompter prompter;
        TestHttpServer http;
        // The second argument makes the server serve the program incompletely.
        publishNewerVersion(http, true);
        auto w = window(http.url());
        w->show();
        InfoWindowAnswer answer(true);
        clickStable(*w);
        QTRY_VERIFY_WITH_TIMEOUT(!prompter.shown.isEmpty(), 15000);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Połączenie przerwane, spróbuj ponownie aktualizować program"));
        // The progress bar stops below 100 when the transfer breaks.
        QVERIFY(w->progressBar()->value() < 100);
        QVERIFY(restarted_.isEmpty());
        QCOMPARE(fileBytes(program_), kOldProgram);
    }
};

QTEST_MAIN(TstUpdateWindows)
#include "tst_update_windows.moc"
