#include "company/update.h"
#include "core/version.h"
#include "support/test_env.h"
#include "test_http_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;
using namespace kw::test;

class TstUpdate : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::TempDataDir> data_;
    std::unique_ptr<QTemporaryDir> programDir_;
    QString program_;

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<kw::test::TempDataDir>();
        programDir_ = std::make_unique<QTemporaryDir>();
        program_ = programDir_->filePath(QStringLiteral("kwitolan"));
        QFile file(program_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old program");
        file.close();
        QFile::setPermissions(program_, QFile::permissions(program_) | QFile::ExeOwner);
    }
    void cleanup() {
        programDir_.reset();
        data_.reset();
    }

    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("later part") << "1.10.0.0" << "1.9.0.0" << 1;
        QTest::newRow("equal with missing parts") << "2.0" << "2.0.0.0" << 0;
        QTest::newRow("earlier") << "1.0.0.9" << "1.0.1" << -1;
        QTest::newRow("not a number") << "1.x" << "1.0" << 99;
        QTest::newRow("empty part") << "1..2" << "1.0" << 99;
        QTest::newRow("empty") << "" << "1.0" << 99;
    }
    void versionsCompareAsNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(CompareVersions(a, b).value_or(99), result);
    }

    void badControlFilesAreRejected_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray body = "x";
        QTest::newRow("empty") << QByteArray() << "niepoprawny";
        QTest::newRow("not INI") << QByteArray("<html>404</html>") << "niepoprawny";
        QTest::newRow("version not a number")
            << controlFile(QStringLiteral("nowa"), kProgramPath, body) << "niepoprawny";
        QTest::newRow("download on another server")
            << controlFile(newerVersion(), QStringLiteral("http://example.com/kwitolan"), body)
            << "innego serwera";
        QTest::newRow("checksum not hex")
            << controlFile(newerVersion(), kProgramPath, body, "zz") << "niepoprawny";
    }
    void badControlFilesAreRejected() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            ParseControlFile(text, QUrl(QStringLiteral("http://127.0.0.1:8080")));
            QFAIL("accepted");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
        }
    }

    void controlFileRead() {
        const QUrl server(QStringLiteral("http://127.0.0.1:8080"));
        const UpdateInfo info = ParseControlFile(controlFile("3.1.0.2", kProgramPath, "abc"), server);
        QCOMPARE(info.version, QStringLiteral("3.1.0.2"));
        QCOMPARE(info.whatsNew, QStringLiteral("Pierwsza linia\nDruga linia"));
        QCOMPARE(info.program.url, QUrl(QStringLiteral("http://127.0.0.1:8080") + kProgramPath));
        QCOMPARE(info.program.size, qint64(3));
        QCOMPARE(info.program.sha256, sha256("abc"));
        QVERIFY(!info.package.url.isValid());
        QCOMPARE(ControlFileUrl(server, UpdateChannel::Test).path(),
                 QStringLiteral("/update/kwitolan/beta/kwitolan.ini"));
    }

    void newestVersionReportsUpToDate() {
        TestHttpServer http;
        http.put(kStablePath, controlFile(ProgramVersionText(), kProgramPath, "x"));
        Updater updater(program_);
        updater.setServer(http.url());
        QSignalSpy upToDate(&updater, &Updater::upToDate);
        updater.check(UpdateChannel::Stable);
        QVERIFY(upToDate.wait(10000));
    }

    void newerVersionDownloadedVerifiedAndInstalled() {
        TestHttpServer http;
        const QByteArray fresh = QByteArray("new program ").repeated(5000);
        http.put(kStablePath, controlFile(newerVersion(), kProgramPath, fresh));
        http.put(kProgramPath, fresh);
        Updater updater(program_);
        updater.setServer(http.url());
        QVERIFY(updater.replacesProgram());
        QSignalSpy offered(&updater, &Updater::newVersion);
        QSignalSpy progress(&updater, &Updater::progress);
        QSignalSpy replaced(&updater, &Updater::programReplaced);
        updater.check(UpdateChannel::Stable);
        QVERIFY(offered.wait(10000));
        QCOMPARE(updater.info().version, newerVersion());
        updater.download();
        QVERIFY(replaced.wait(10000));
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QFile installed(program_);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), fresh);
        QVERIFY(QFileInfo(program_).isExecutable());
        QFile old(program_ + QStringLiteral(".old"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old program"));
        RemoveOldProgram(program_);
        QVERIFY(!QFile::exists(program_ + QStringLiteral(".old")));
    }

    void tamperedOrInterruptedDownloadReplacesNothing_data() {
        QTest::addColumn<bool>("tampered");
        QTest::newRow("tampered") << true;
        QTest::newRow("interrupted") << false;
    }
    void tamperedOrInterruptedDownloadReplacesNothing() {
        QFETCH(bool, tampered);
        TestHttpServer http;
        const QByteArray fresh = QByteArray("new program ").repeated(5000);
        http.put(kStablePath, controlFile(newerVersion(), kProgramPath, fresh));
        QByteArray served = fresh;
        if (tampered)
            served[100] = 'X';
        http.put(kProgramPath, served, !tampered);
        Updater updater(program_);
        updater.setServer(http.url());
        QSignalSpy offered(&updater, &Updater::newVersion);
        QSignalSpy refused(&updater, &Updater::refused);
        QSignalSpy interrupted(&updater, &Updater::interrupted);
        QSignalSpy replaced(&updater, &Updater::programReplaced);
        updater.check(UpdateChannel::Stable);
        QVERIFY(offered.wait(10000));
        updater.download();
        QVERIFY(tampered ? refused.wait(10000) : interrupted.wait(10000));
        QCOMPARE(replaced.count(), 0);
        QFile installed(program_);
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), QByteArray("old program"));
        QVERIFY(!QFile::exists(program_ + QStringLiteral(".new")));
    }

    void serverDownIsUnreachable() {
        TestHttpServer http;
        const QUrl url = http.url();
        http.stop();
        Updater updater(program_);
        updater.setServer(url);
        QSignalSpy unreachable(&updater, &Updater::unreachable);
        QSignalSpy offered(&updater, &Updater::newVersion);
        updater.check(UpdateChannel::Stable);
        QVERIFY(unreachable.wait(10000));
        QCOMPARE(offered.count(), 0);
    }

    void serverAddressIsASetting() {
        QCOMPARE(UpdateServer(), QUrl(kDefaultUpdateServer));
        QVERIFY(AutoUpdateCheck());
        SetAutoUpdateCheck(false);
        QVERIFY(!AutoUpdateCheck());
    }
};

QTEST_GUILESS_MAIN(TstUpdate)
#include "tst_update.moc"
