#include "company/tfaktualizacja_info.h"
#include "company/tfaktualizuj.h"
#include "company/update.h"
#include "core/version.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "test_http_server.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kw;
using namespace kw::test;

class TstUpdateWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<QTemporaryDir> programDir_;
    QString program_;

    void clickUpdate(TFaktualizuj& window, const char* name) {
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(button);
        button->click();
    }

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<TempDataDir>();
        programDir_ = std::make_unique<QTemporaryDir>();
        program_ = programDir_->filePath(QStringLiteral("kwitolan"));
        QFile file(program_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old program");
    }
    void cleanup() {
        programDir_.reset();
        data_.reset();
    }

    void userStartedChecksTellTheOutcome_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("text");
        QTest::newRow("newest version") << true << "Posiadasz najnowszą wersje programu.";
        QTest::newRow("no connection") << false << "<b>Błąd połączenia</b>";
    }
    void userStartedChecksTellTheOutcome() {
        QFETCH(bool, serverUp);
        QFETCH(QString, text);
        ScriptedPrompter prompter;
        TestHttpServer http;
        http.put(kStablePath, controlFile(ProgramVersionText(), kProgramPath, "x"));
        const QUrl url = http.url();
        if (!serverUp)
            http.stop();
        TFaktualizuj window(program_);
        window.updater().setServer(url);
        window.show();
        QVERIFY(!window.downloadPanel()->isVisible());
        clickUpdate(window, "BaktualizujStabilna");
        QTRY_VERIFY_WITH_TIMEOUT(!prompter.shown.isEmpty(), 10000);
        QCOMPARE(prompter.last().kind, QStringLiteral("html"));
        QVERIFY2(prompter.last().text.contains(text), qPrintable(prompter.last().text));
    }

    void startupCheckIsSilent() {
        ScriptedPrompter prompter;
        TestHttpServer http;
        const QUrl url = http.url();
        http.stop();
        TFaktualizuj window(program_);
        window.updater().setServer(url);
        window.startupCheck();
        QVERIFY(window.updater().running());
        QTRY_VERIFY_WITH_TIMEOUT(!window.updater().running(), 10000);
        QVERIFY(prompter.shown.isEmpty());

        SetAutoUpdateCheck(false);
        TFaktualizuj off(program_);
        off.updater().setServer(url);
        off.startupCheck();
        QVERIFY(!off.updater().running());
    }

    void startupCheckOffersAndInstallsNewVersion() {
        ScriptedPrompter prompter;
        TestHttpServer http;
        const QByteArray fresh = QByteArray("new program ").repeated(3000);
        http.put(kStablePath, controlFile(newerVersion(), kProgramPath, fresh));
        http.put(kProgramPath, fresh);
        QWidget main;
        main.show();
        TFaktualizuj window(program_, &main);
        window.updater().setServer(http.url());
        QString restarted;
        window.restartHook() = [&restarted](const QString& program) { restarted = program; };
        QString offered;
        QTimer accept;
        accept.setInterval(20);
        connect(&accept, &QTimer::timeout, this, [&] {
            auto* info = qobject_cast<TFaktualizacja_Info*>(QApplication::activeModalWidget());
            if (!info)
                return;
            offered = info->whatsNew();
            info->accept();
            accept.stop();
        });
        accept.start();
        window.startupCheck();
        QTRY_VERIFY_WITH_TIMEOUT(!restarted.isEmpty(), 15000);
        QCOMPARE(offered, QStringLiteral("Pierwsza linia\nDruga linia"));
        QCOMPARE(restarted, program_);
        QVERIFY(window.isVisible());
        QCOMPARE(window.progressBar()->value(), 100);
        QFile installed(program_);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), fresh);
        QVERIFY(prompter.shown.isEmpty());
    }

    void interruptedDownloadIsRefused() {
        ScriptedPrompter prompter;
        TestHttpServer http;
        const QByteArray fresh = QByteArray("new program ").repeated(3000);
        http.put(kStablePath, controlFile(newerVersion(), kProgramPath, fresh));
        http.put(kProgramPath, fresh, true);
        TFaktualizuj window(program_);
        window.updater().setServer(http.url());
        window.show();
        QTimer accept;
        accept.setInterval(20);
        connect(&accept, &QTimer::timeout, this, [&] {
            if (auto* info = qobject_cast<TFaktualizacja_Info*>(QApplication::activeModalWidget())) {
                info->accept();
                accept.stop();
            }
        });
        accept.start();
        clickUpdate(window, "BaktualizujStabilna");
        QTRY_VERIFY_WITH_TIMEOUT(!prompter.shown.isEmpty(), 15000);
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Połączenie przerwane, spróbuj ponownie aktualizować program"));
        QFile installed(program_);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), QByteArray("old program"));
    }
};

QTEST_MAIN(TstUpdateWindows)
#include "tst_update_windows.moc"
