#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kw::test {

// The Python interpreter that has Debian's aiosmtpd; empty when there is none.
QString smtpPython();

// A real SMTP server on 127.0.0.1 (tests/mail/smtp_server.py on aiosmtpd), started for
// one test and stopped with it. Every message it accepts is kept in its mail folder.
class SmtpTestServer {
public:
    struct Options {
        bool startTls = true; // STARTTLS on a certificate made for this server
        QString user = QStringLiteral("jan");
        QString password = QStringLiteral("Tajne hasło");
        QStringList refused; // recipients answered with 550
    };

    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();

    bool isRunning() const { return port_ > 0; }
    QString error() const { return error_; }
    int port() const { return port_; }
    // The certificate a client must trust (the server made it itself).
    QString certificateFile() const;
    // The messages accepted so far: the parsed view (n.json) and the raw and attachment
    // bytes beside it.
    int messageCount() const;
    QJsonObject message(int number) const;
    QByteArray raw(int number) const;
    QByteArray attachment(int number) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString error_;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();

} // namespace kw::test
