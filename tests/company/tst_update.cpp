/*
 * Tests the updater, which reads a control file from an HTTP server, compares its version with the
 * running program, and then either replaces the program or downloads a package. Each test builds a
 * fresh temporary program and data folder in init() and starts its own TestHttpServer. The
 * updater() helper then points an Updater at that server. Because the updater works
 * asynchronously, the tests watch its signals with QSignalSpy and wait with timeouts. A check must
 * succeed and offer a version before download() is called; checkUntilOffered() ensures that order.
 */
#include "company/update.h"
#include "core/app_context.h"
#include "core/ini_file.h"
#include "core/version.h"
#include "support/test_env.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;
using namespace kw::test;

namespace {} // namespace

class TstUpdate : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataDir> data_;
    // Recreated for every test, so each test starts with an empty download folder and an untouched
    // program.
    std::unique_ptr<QTemporaryDir> work_;
    // Absolute path of the program the updater checks and may replace; it lives in a "bin"
    // subfolder of work_.
    QString program_;

    // An updater of the test program, talking to `http`, downloading into the work folder.
    std::unique_ptr<Updater> updater(const TestHttpServer& http, const QString& program) {
        // The lambda returns app().settings() on each call, so the updater reads whatever settings
        // a test has written by then.
        auto result =
            std::make_unique<Updater>(program, []() -> const IniFile& { return app().settings(); });
        result->setServer(http.url());
        result->setDownloadFolder(work_->filePath(QStringLiteral("pobrane")));
        // The 5000 ms network timeout is shorter than the 10000 ms waits in the tests, so a
        // stalled transfer ends in a signal before the test gives up.
        result->setTimeoutMs(5000);
        return result;
    }

    // Checks the stable channel and waits for the offer of a newer version.
    void checkUntilOffered(Updater& updater) {
        QSignalSpy offered(&updater, &Updater::newVersion);
        updater.check(UpdateChannel::Stable);
        // Fails the calling test if no newVersion signal arrives within 10 s; QVERIFY only returns
        // from this helper, so callers go on and fail on later checks.
        QVERIFY(offered.wait(10000));
    }

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<TempDataDir>();
        // No "share/kwitolan" folder is created beside "bin", so by default the program is not
        // packaged and replacesProgram() holds.
        work_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(work_->path()).mkpath(QStringLiteral("bin")));
        program_ = work_->filePath(QStringLiteral("bin/kwitolan"));
        writeFile(program_, kOldProgram);
        // Adds only the owner's execute bit, so the test can later check that the replacement is
        // also executable.
        QFile::setPermissions(program_, QFile::permissions(program_) | QFile::ExeOwner);
    }
    void cleanup() {
        // The work folder is dropped before the data folder, the reverse of the order in which
        // init() creates them.
        work_.reset();
        data_.reset();
    }

    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        // Parts compare as numbers: "10" beats "9", although "1.10" sorts before "1.9" as text.
        QTest::newRow("later part") << "1.10.0.0"
                                    << "1.9.0.0" << 1;
        QTest::newRow("equal with missing parts") << "2.0"
                                                  << "2.0.0.0" << 0;
        // The third part decides this row, 0 against 1, even though a has a longer fourth part.
        QTest::newRow("earlier") << "1.0.0.9"
                                 << "1.0.1" << -1;
        // 99 stands for "no result" (see value_or below). Each of these four rows has a part that
        // is not plain unsigned digits, so CompareVersions returns an empty optional.
        QTest::newRow("not a number") << "1.x"
                                      << "1.0" << 99;
        QTest::newRow("signed part") << "+1.0"
                                     << "1.0" << 99;
        QTest::newRow("empty part") << "1..2"
                                    << "1.0" << 99;
        QTest::newRow("empty") << ""
                               << "1.0" << 99;
    }
    void versionsCompareAsNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        // value_or(99) turns an empty optional into 99, which matches the rows that expect the
        // comparison to fail.
        QCOMPARE(CompareVersions(a, b).value_or(99), result);
    }

    void controlFileRead() {
        const QUrl server(QStringLiteral("http://127.0.0.1:8080"));
        // The text starts with the UTF-8 byte-order mark, so the parse must skip it to find the
        // first section.
        const QByteArray text = "\xEF\xBB\xBF" + controlFile("3.1.0.2", kProgramPath, "abc") +
                                "[Pakiet]\nAdres=http://127.0.0.1:8080/p/kwitolan.deb\n"
                                "Rozmiar=7\nSHA256=" +
                                sha256("package") + "\n";
        const UpdateInfo info = ParseControlFile(text, server);
        QCOMPARE(info.version, QStringLiteral("3.1.0.2"));
        QCOMPARE(info.whatsNew, QStringLiteral("Pierwsza linia\nDruga linia"));
        // kProgramPath is a path only, so the parser resolves it against the server URL.
        QCOMPARE(info.program.url, QUrl(QStringLiteral("http://127.0.0.1:8080") + kProgramPath));
        // 3 is the length of the body "abc" that controlFile announced.
        QCOMPARE(info.program.size, qint64(3));
        QCOMPARE(info.program.sha256, sha256("abc"));
        QCOMPARE(info.package.url, QUrl(QStringLiteral("http://127.0.0.1:8080/p/kwitolan.deb")));
        // The stable channel maps to the fixed kStablePath; the test channel maps to the "beta"
        // folder.
        QCOMPARE(ControlFileUrl(server, UpdateChannel::Stable).path(), kStablePath);
        QCOMPARE(ControlFileUrl(server, UpdateChannel::Test).path(),
                 QStringLiteral("/update/kwitolan/beta/kwitolan.ini"));
    }

    // Each control file the server could send that must lead to no offer: "unreachable"
    // (told as notice 20) or a failed check with a message saying why.
    void badControlFilesOfferNothing_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("text");
        // A non-empty message is a substring that the checkFailed text must contain.
        QTest::addColumn<QString>("message"); // empty: unreachable
        const QByteArray body = "x";
        // With no file at kStablePath the server has nothing to send, which counts as unreachable
        // rather than invalid.
        QTest::newRow("missing") << false << QByteArray() << QString();
        QTest::newRow("empty") << true << QByteArray() << "niepoprawny";
        QTest::newRow("not INI") << true << QByteArray("<html>404</html>") << "niepoprawny";
        QTest::newRow("version not a number")
            << true << controlFile(QStringLiteral("nowa"), kProgramPath, body) << "niepoprawny";
        QTest::newRow("no version")
            << true << controlFile(QString(), kProgramPath, body) << "niepoprawny";
        // The three rows below point the download at a different host, a different port or a file:
        // URL. Each one is rejected with the same message.
        QTest::newRow("download on another host")
            << true
            << controlFile(newerVersion(), QStringLiteral("http://example.com/kwitolan"), body)
            << "innego serwera";
        QTest::newRow("download on another port")
            << true
            << controlFile(newerVersion(), QStringLiteral("http://127.0.0.1:1/kwitolan"), body)
            << "innego serwera";
        QTest::newRow("download from a local file")
            << true << controlFile(newerVersion(), QStringLiteral("file:///bin/sh"), body)
            << "innego serwera";
        // "zz" is passed as the checksum, and it is not hexadecimal.
        QTest::newRow("checksum not hex")
            << true << controlFile(newerVersion(), kProgramPath, body, "zz") << "niepoprawny";
        // This section has a valid version but offers no file to download.
        QTest::newRow("no file offered")
            << true << QByteArray("[Kwitolan]\nWersja=99.0\n") << "niepoprawny";
    }
    void badControlFilesOfferNothing() {
        QFETCH(bool, present);
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TestHttpServer http;
        if (present)
            http.put(kStablePath, text);
        auto run = updater(http, program_);
        QSignalSpy unreachable(run.get(), &Updater::unreachable);
        QSignalSpy failed(run.get(), &Updater::checkFailed);
        QSignalSpy offered(run.get(), &Updater::newVersion);
        QSignalSpy upToDate(run.get(), &Updater::upToDate);
        run->check(UpdateChannel::Stable);
        // Which signal ends the check varies by row, so the test waits for running() to drop
        // rather than for one particular signal.
        QTRY_VERIFY_WITH_TIMEOUT(!run->running(), 10000);
        // No row may produce an offer or an "up to date" result.
        QCOMPARE(offered.count() + upToDate.count(), 0);
        if (message.isEmpty()) {
            QCOMPARE(unreachable.count(), 1);
        } else {
            QCOMPARE(failed.count(), 1);
            const QString told = failed.first().at(0).toString();
            // QVERIFY2 prints the actual message when the substring is missing.
            QVERIFY2(told.contains(message), qPrintable(told));
        }
    }

    void newestVersionReportsUpToDate() {
        TestHttpServer http;
        // Publishing the running program's own version must count as up to date, not as newer.
        http.put(kStablePath, controlFile(ProgramVersionText(), kProgramPath, "x"));
        auto run = updater(http, program_);
        QSignalSpy upToDate(run.get(), &Updater::upToDate);
        run->check(UpdateChannel::Stable);
        QVERIFY(upToDate.wait(10000));
    }

    void newerVersionDownloadedVerifiedAndInstalled() {
        TestHttpServer http;
        const QByteArray fresh = publishNewerVersion(http);
        auto run = updater(http, program_);
        // True here because init() left no packaged layout beside "bin".
        QVERIFY(run->replacesProgram());
        checkUntilOffered(*run);
        QCOMPARE(run->info().version, newerVersion());
        QSignalSpy progress(run.get(), &Updater::progress);
        QSignalSpy replaced(run.get(), &Updater::programReplaced);
        run->download();
        QVERIFY(replaced.wait(10000));
        // The last progress report is 100, after the earlier partial values.
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QCOMPARE(fileBytes(program_), fresh);
        QVERIFY(QFileInfo(program_).isExecutable());
        // The replaced program is kept beside the new one with the ".old" suffix.
        QCOMPARE(fileBytes(program_ + QStringLiteral(".old")), kOldProgram);
        // The ".new" file used during replacement must not survive a successful install.
        QVERIFY(!QFile::exists(program_ + QStringLiteral(".new")));
        // The new version removes the old one when it starts.
        RemoveOldProgram(program_);
        QVERIFY(!QFile::exists(program_ + QStringLiteral(".old")));
    }

    // A download that differs from the control file, stops halfway or runs longer than
    // announced: refused, nothing replaced and no partial file left.
    void badDownloadReplacesNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("tampered") << "tampered";
        QTest::newRow("interrupted") << "interrupted";
        QTest::newRow("longer than announced") << "longer";
        QTest::newRow("missing on the server") << "missing";
    }
    void badDownloadReplacesNothing() {
        QFETCH(QString, fault);
        TestHttpServer http;
        QByteArray served = publishNewerVersion(http);
        if (fault == QLatin1String("tampered"))
            served[100] = 'X';
        if (fault == QLatin1String("longer"))
            served += "tail";
        if (fault == QLatin1String("missing"))
            http.remove(kProgramPath);
        else
            http.put(kProgramPath, served, fault == QLatin1String("interrupted"));
        auto run = updater(http, program_);
        checkUntilOffered(*run);
        QSignalSpy refused(run.get(), &Updater::refused);
        QSignalSpy interrupted(run.get(), &Updater::interrupted);
        QSignalSpy replaced(run.get(), &Updater::programReplaced);
        run->download();
        // Exactly one of refused or interrupted must fire, never both.
        QTRY_VERIFY_WITH_TIMEOUT(refused.count() + interrupted.count() == 1, 10000);
        // A cut transfer or a missing file ends in interrupted; a complete transfer with wrong
        // content ends in refused.
        const bool cut = fault == QLatin1String("interrupted") || fault == QLatin1String("missing");
        QCOMPARE(interrupted.count(), cut ? 1 : 0);
        if (!cut)
            QVERIFY(refused.first().at(0).toString().contains(
                QStringLiteral("Aktualizacja nie została zainstalowana.")));
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(fileBytes(program_), kOldProgram);
        QVERIFY(!QFile::exists(program_ + QStringLiteral(".new")));
        // A failed download leaves no partial files in the download folder.
        QCOMPARE(QDir(work_->filePath(QStringLiteral("pobrane"))).entryList(QDir::Files),
                 QStringList());
    }

    // An installed package's program is never replaced in place, even where its folder
    // could be written: the verified package is left for the system's installer.
    void packagedProgramGetsThePackage() {
        // A "share/kwitolan" folder beside "bin" is what makes ProgramIsPackaged report true.
        QVERIFY(QDir(work_->path()).mkpath(QStringLiteral("share/kwitolan")));
        QVERIFY(ProgramIsPackaged(work_->filePath(QStringLiteral("bin"))));
        TestHttpServer http;
        // "debian package " is 15 bytes, so the package is 15 × 3000 = 45000 bytes.
        const QByteArray package = QByteArray("debian package ").repeated(3000);
        const QString packagePath = QStringLiteral("/update/kwitolan/stable/kwitolan_9_amd64.deb");
        http.put(kStablePath, controlFile(newerVersion(), kProgramPath, "program") +
                                  "[Pakiet]\nAdres=" + packagePath.toUtf8() +
                                  "\nRozmiar=" + QByteArray::number(package.size()) +
                                  "\nSHA256=" + sha256(package) + "\n");
        http.put(packagePath, package);
        auto run = updater(http, program_);
        // A packaged program turns replacesProgram() off, even though the test can write to its
        // folder.
        QVERIFY(!run->replacesProgram());
        checkUntilOffered(*run);
        QSignalSpy ready(run.get(), &Updater::packageReady);
        run->download();
        QVERIFY(ready.wait(10000));
        // packageReady carries the downloaded file's path as its first argument.
        const QString downloaded = ready.first().at(0).toString();
        // The file name comes from the last part of the package URL.
        QCOMPARE(QFileInfo(downloaded).fileName(), QStringLiteral("kwitolan_9_amd64.deb"));
        QCOMPARE(fileBytes(downloaded), package);
        QCOMPARE(fileBytes(program_), kOldProgram);
        // The download folder is the user's alone.
        QCOMPARE(QFileInfo(QFileInfo(downloaded).absolutePath()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    void serverDownIsUnreachable() {
        TestHttpServer http;
        // The server is stopped before the updater is created, so the check's connection fails
        // rather than getting an HTTP error.
        http.stop();
        auto run = updater(http, program_);
        QSignalSpy unreachable(run.get(), &Updater::unreachable);
        QSignalSpy offered(run.get(), &Updater::newVersion);
        run->check(UpdateChannel::Stable);
        QVERIFY(unreachable.wait(10000));
        QCOMPARE(offered.count(), 0);
    }

    void serverAddressAndOptionAreSettings_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        // With nothing written, UpdateServer falls back to kDefaultUpdateServer.
        QTest::newRow("default") << QString() << kDefaultUpdateServer;
        QTest::newRow("own server") << "http://192.168.1.10:8080"
                                    << "http://192.168.1.10:8080";
        // A value with no host is ignored and the default is used instead.
        QTest::newRow("no host") << "aktualizacje" << kDefaultUpdateServer;
    }
    void serverAddressAndOptionAreSettings() {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        if (!written.isEmpty())
            app().settings().writeString(kUpdateSection, kUpdateServerKey, written);
        QCOMPARE(UpdateServer(app().settings()), QUrl(expected));
        // Automatic checking is on in a fresh settings file.
        QVERIFY(AutoUpdateCheck(app().settings()));
        SetAutoUpdateCheck(app().settings(), false);
        QVERIFY(!AutoUpdateCheck(app().settings()));
        // The file is read back directly to prove that SetAutoUpdateCheck wrote "0" to disk, not
        // just to memory.
        QCOMPARE(IniFile(data_->file(QStringLiteral("ustawienia.ini")))
                     .readString(kUpdateSection, kUpdateAutoKey),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TstUpdate)
#include "tst_update.moc"
