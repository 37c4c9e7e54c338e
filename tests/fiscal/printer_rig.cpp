/*
 * Runs two helper processes for the fiscal tests: socat, which makes a pseudo-terminal pair as the
 * links A and B in the rig's temporary folder, and the printer simulator, which opens B and
 * records every frame it receives into frames.txt in the same folder. Each start step waits for
 * its process to come up and, when it does not, puts the reason in problem_. The simulator starts
 * only after socat has made B, since it opens that file. unplug and plugBackIn stop and restart
 * both processes, and recordedFrames reads the record file back for comparison with lines built by
 * recordLineOf.
 */
#include "printer_rig.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace kw::test {
namespace {
// How long a helper process gets to come up; only a broken machine takes this long.
constexpr int kStartupMs = 10000;

// Checks `ready` every 20 ms until it holds, or returns false once kStartupMs has passed.
// QTest::qWait runs the event loop between checks, so QProcess output and state can change while
// waiting.
bool waitUntil(const std::function<bool()>& ready) {
    QDeadlineTimer deadline(kStartupMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
} // namespace

PrinterRig::PrinterRig(const QString& fixture, const QStringList& extraArguments)
    : fixture_(fixture)
    , extraArguments_(extraArguments) {
    // When socat fails, the simulator is not started and problem_ keeps socat's reason.
    if (startSocat())
        startSimulator();
}

PrinterRig::~PrinterRig() {
    stopProcesses();
}

void PrinterRig::unplug() {
    stopProcesses();
    // socat removes its links when it ends; a killed one may leave them behind.
    QFile::remove(dir_.filePath(QStringLiteral("A")));
    QFile::remove(dir_.filePath(QStringLiteral("B")));
}

bool PrinterRig::plugBackIn() {
    problem_.clear();
    return startSocat() && startSimulator();
}

void PrinterRig::stopProcesses() {
    // The simulator is stopped first and socat second. Each running process gets terminate and up
    // to 3 s to end, then kill and up to 3 s more; processes that never started report NotRunning
    // and are skipped.
    for (QProcess* process : {&simulator_, &socat_}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
}

bool PrinterRig::startSocat() {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        problem_ = QStringLiteral("socat is not installed");
        return false;
    }
    const auto end = [this](const QString& name) {
        return QStringLiteral("pty,raw,echo=0,link=") + dir_.filePath(name);
    };
    // The diagnostics that "-d -d" asks socat for are discarded.
    socat_.setStandardErrorFile(QProcess::nullDevice());
    socat_.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"), end(QStringLiteral("A")),
                         end(QStringLiteral("B"))});
    // Readiness means both link files exist; socat's own output is not read.
    const bool ready = waitUntil([this] {
        return QFileInfo::exists(dir_.filePath(QStringLiteral("A"))) &&
               QFileInfo::exists(dir_.filePath(QStringLiteral("B")));
    });
    if (!ready)
        problem_ = QStringLiteral("socat did not create the pseudo-terminal pair");
    return ready;
}

bool PrinterRig::startSimulator() {
    QStringList arguments{
        QStringLiteral("--port"),    dir_.filePath(QStringLiteral("B")),
        QStringLiteral("--fixture"), QStringLiteral(KW_FISCAL_FIXTURES "/") + fixture_,
        QStringLiteral("--record"),  recordPath()};
    arguments += extraArguments_;
    simulator_.setProcessChannelMode(QProcess::SeparateChannels);
    simulator_.setReadChannel(QProcess::StandardOutput);
    simulator_.start(QStringLiteral(KW_PRINTER_SIMULATOR), arguments);
    // Waits for either a first line on standard output or the process ending. A timeout, an ended
    // process or a first line other than "ready" counts as failure, and the simulator's standard
    // error goes into problem_.
    const bool ready = waitUntil(
        [this] { return simulator_.canReadLine() || simulator_.state() == QProcess::NotRunning; });
    if (!ready || simulator_.readLine().trimmed() != "ready") {
        problem_ = QStringLiteral("the printer simulator did not start: ") +
                   QString::fromLocal8Bit(simulator_.readAllStandardError());
        return false;
    }
    return true;
}

QStringList PrinterRig::recordedFrames() const {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Returns an empty list when the file cannot be opened, for example before the simulator has
    // created it.
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Mirrors the simulator's escaping. The frame is expected to start with the two bytes ESC P and
// end with ESC backslash, and those four bytes are cut off. Any byte outside 0x20 to 0x7E, and the
// backslash itself, becomes \xHH; a tab byte, for example, becomes \x09.
QString recordLineOf(const QByteArray& frame, const QString& verdict) {
    const QByteArray body = frame.mid(2, frame.size() - 4);
    QString text;
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x") +
                    QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return text + QLatin1Char('\t') + verdict;
}

} // namespace kw::test
