#pragma once

#include "support/test_env.h"

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kw::test {

// A pseudo-terminal pair made by socat, with the printer simulator on end B and end A
// free for the link. Both processes are stopped when the rig goes away.
class PrinterRig {
public:
    // `fixture` is a file name in the fixtures folder; `extraArguments` go to the
    // simulator (--mode ..., --noise ...).
    PrinterRig(const QString& fixture, const QStringList& extraArguments = {});
    ~PrinterRig();

    // Empty when the rig is ready, otherwise why it is not (socat missing, ...).
    const QString& problem() const { return problem_; }
    QString linkPort() const { return dir_.filePath(QStringLiteral("A")); }

    // Takes the pseudo-terminal pair away, as an unplugged adapter does: the simulator
    // and socat end, and the link's end of the pair disappears.
    void unplug();
    // Makes the pair and the simulator again, under the same names and with the same
    // arguments as at the start; false (with problem()) when they do not come up.
    bool plugBackIn();

    // The frames the simulator received, each as "<body with checksum>\t<OK|BAD|FIXED>",
    // bytes outside printable ASCII written as \xHH.
    QStringList recordedFrames() const;

private:
    bool startSocat();
    bool startSimulator();
    void stopProcesses();
    QString recordPath() const { return dir_.filePath(QStringLiteral("frames.txt")); }

    QTemporaryDir dir_;
    QProcess socat_;
    QProcess simulator_;
    QString fixture_;
    QStringList extraArguments_;
    QString problem_;
};

// In a test function: starts `rig` (a std::unique_ptr<PrinterRig>) with the fixture and
// the simulator's arguments. Skips only when socat is not installed (see
// KW_REQUIRE_TOOL); any other problem of the rig fails the test.
#define KW_START_PRINTER_RIG(rig, ...)                                                             \
    do {                                                                                           \
        KW_REQUIRE_TOOL("socat");                                                                  \
        rig.reset(new ::kw::test::PrinterRig(__VA_ARGS__));                                        \
        QVERIFY2(rig->problem().isEmpty(), qPrintable(rig->problem()));                            \
    } while (false)

// The record line the simulator writes for a frame built by the program.
QString recordLineOf(const QByteArray& frame, const QString& verdict);

} // namespace kw::test
