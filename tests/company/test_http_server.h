#pragma once

#include "core/version.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

namespace kw::test {

// A tiny HTTP server on 127.0.0.1: each path answers with its body; a "cut" path
// announces the whole body but sends only its first half and closes.
class TestHttpServer : public QObject {
public:
    TestHttpServer() {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
    }
    void put(const QString& path, const QByteArray& body, bool cut = false) {
        files_[path] = {body, cut};
    }
    void remove(const QString& path) { files_.remove(path); }
    void stop() { server_.close(); }

private:
    struct File {
        QByteArray body;
        bool cut = false;
    };
    void answer(QTcpSocket* socket) {
        buffers_[socket] += socket->readAll();
        const QByteArray& request = buffers_[socket];
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        const auto found = files_.constFind(path);
        if (found == files_.constEnd()) {
            socket->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " +
                          QByteArray::number(found->body.size()) + "\r\nConnection: close\r\n\r\n");
            socket->write(found->cut ? found->body.left(found->body.size() / 2) : found->body);
        }
        socket->flush();
        socket->disconnectFromHost();
        buffers_.remove(socket);
    }

    QTcpServer server_;
    QHash<QString, File> files_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

inline QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

inline QString newerVersion() {
    return QStringLiteral("%1.0.0.0").arg(KW_VERSION_MAJOR + 1);
}

// A control file offering `body` as the program file at `address`.
inline QByteArray controlFile(const QString& version, const QString& address,
                              const QByteArray& body, const QByteArray& checksum = QByteArray()) {
    return "; kanał stabilny\n[Kwitolan]\nWersja=" + version.toUtf8() +
           "\n\n[Nowosci]\n2=Druga linia\n1=Pierwsza linia\n\n[Program]\nAdres=" +
           address.toUtf8() + "\nRozmiar=" + QByteArray::number(body.size()) +
           "\nSHA256=" + (checksum.isEmpty() ? sha256(body) : checksum) + "\n";
}

inline const QString kStablePath = QStringLiteral("/update/kwitolan/stable/kwitolan.ini");
inline const QString kProgramPath = QStringLiteral("/update/kwitolan/stable/kwitolan-new");

// What the test's program file holds before an update.
inline const QByteArray kOldProgram = "old program";

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Publishes a newer version on the stable channel of `http`: its control file and its
// program file (served cut off halfway when `cut`). Returns the new program's bytes.
inline QByteArray publishNewerVersion(TestHttpServer& http, bool cut = false) {
    const QByteArray fresh = QByteArray("new program ").repeated(3000);
    http.put(kStablePath, controlFile(newerVersion(), kProgramPath, fresh));
    http.put(kProgramPath, fresh, cut);
    return fresh;
}

} // namespace kw::test
