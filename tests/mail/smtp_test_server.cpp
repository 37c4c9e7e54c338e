/*
 * Runs a Python SMTP server script as a child process for the mail tests and reads back what it
 * received. The constructor finds an interpreter that can import aiosmtpd, starts the script with
 * the options turned into arguments, and waits for a "READY <port>" line. The destructor ends the
 * script by closing its input. Received messages are read from numbered files in the server's
 * maildir, and closedPort gives a local port that was free and has been closed again.
 */
#include "smtp_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>

namespace kw::test {

// Returns the first candidate that exists, is executable and imports aiosmtpd within 30 seconds,
// or an empty string when none does.
QString smtpPython() {
    // Debian's module belongs to Debian's interpreter; a python3 found first on the
    // PATH (a virtual environment) may not see it.
    QStringList candidates{QStringLiteral("/usr/bin/python3"),
                           QStandardPaths::findExecutable(QStringLiteral("python3"))};
    for (const QString& python : candidates) {
        if (python.isEmpty() || !QFileInfo(python).isExecutable())
            continue;
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
    }
    return {};
}

SmtpTestServer::SmtpTestServer(const Options& options) {
    QStringList arguments{QStringLiteral(KW_SMTP_SERVER_SCRIPT), QStringLiteral("--maildir"),
                          dir_.filePath(QStringLiteral("poczta"))};
    if (options.startTls)
        arguments << QStringLiteral("--starttls") << dir_.filePath(QStringLiteral("cert"));
    if (!options.user.isEmpty())
        arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password")
                  << options.password;
    // Each refused entry is passed as its own --refuse pair.
    for (const QString& refused : options.refused)
        arguments << QStringLiteral("--refuse") << refused;
    // Only stderr is forwarded to the test's output; stdout stays readable for the READY line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With an empty path from smtpPython the start fails, and waitForStarted then records the
    // process error.
    process_.start(smtpPython(), arguments);
    if (!process_.waitForStarted(30000)) {
        error_ = process_.errorString();
        return;
    }
    // Waits until a whole line is available, giving up after 60 seconds without data. That line
    // must be "READY" and the port; otherwise error_ is set and port_ is left unset.
    while (!process_.canReadLine() && process_.waitForReadyRead(60000)) {
    }
    const QList<QByteArray> ready = process_.readLine().trimmed().split(' ');
    if (ready.size() == 2 && ready.at(0) == "READY")
        port_ = ready.at(1).toInt();
    else
        error_ = QStringLiteral("the SMTP test server did not start");
}

SmtpTestServer::~SmtpTestServer() {
    process_.closeWriteChannel(); // the server ends when its input closes
    // Gives the script 15 seconds to end, then kills it.
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString SmtpTestServer::certificateFile() const {
    return dir_.filePath(QStringLiteral("cert/cert.pem"));
}

// Each stored message has one .json file, so counting those files counts messages.
int SmtpTestServer::messageCount() const {
    return static_cast<int>(QDir(dir_.filePath(QStringLiteral("poczta")))
                                .entryList({QStringLiteral("*.json")}, QDir::Files)
                                .size());
}

namespace {
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// A missing or unreadable file yields an empty object, since readAll then returns an empty array.
QJsonObject SmtpTestServer::message(int number) const {
    return QJsonDocument::fromJson(
               readAll(dir_.filePath(QStringLiteral("poczta/%1.json").arg(number))))
        .object();
}

QByteArray SmtpTestServer::raw(int number) const {
    return readAll(dir_.filePath(QStringLiteral("poczta/%1.eml").arg(number)));
}

QByteArray SmtpTestServer::attachment(int number) const {
    return readAll(dir_.filePath(QStringLiteral("poczta/%1.att").arg(number)));
}

// Listening on port 0 lets the system pick a free local port, and closing right away leaves it
// with no listener; if listen fails, the port is 0.
int closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace kw::test
