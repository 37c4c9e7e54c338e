#pragma once

#include "fiscal/fiscal_reply.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

class QSerialPort;

namespace kw {

// The serial port and the receive buffer. Lives on the link's port thread: the port is
// opened, written and read there, and received bytes go into the buffer under a lock
// that the window thread takes to remove one reply.
class FiscalPortWorker : public QObject {
    Q_OBJECT
public:
    FiscalPortWorker();
    ~FiscalPortWorker() override;

    bool isOpen() const { return open_.load(); }

    // Any thread.
    std::optional<QByteArray> takeReply();
    QByteArray bufferedBytes() const;

public slots:
    // Port thread.
    bool openPort(const QString& name, bool holdDtrAndRts);
    void closePort();
    void write(const QByteArray& bytes);
    void shutDown();

private:
    void receive();
    void ensurePort();

    QSerialPort* port_ = nullptr;
    std::atomic<bool> open_{false};
    mutable QMutex bufferLock_;
    ReplyBuffer buffer_;
};

} // namespace kw
