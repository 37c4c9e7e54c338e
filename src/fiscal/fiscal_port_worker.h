#pragma once

#include "fiscal/fiscal_reply.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

class QSerialPort;
class QTimer;

namespace kw {

// The serial port and the receive buffer. Lives on the link's port thread: the port is
// opened, written and read there, and received bytes go into the buffer under a lock
// that the window thread takes to remove one reply. A port that goes away while open (an
// unplugged USB adapter, a closed pseudo-terminal) is closed at once and opened again,
// under the same name and settings, every kReopenIntervalMs until it is back.
class FiscalPortWorker : public QObject {
    Q_OBJECT
public:
    static constexpr int kReopenIntervalMs = 2000;

    FiscalPortWorker();
    ~FiscalPortWorker() override;

    bool isOpen() const { return open_.load(); }
    // Port thread: why the last openPort failed (a QSerialPort::SerialPortError) and the
    // system's own text for it.
    int openError() const { return openError_; }
    const QString& openErrorText() const { return openErrorText_; }

    // Any thread.
    std::optional<QByteArray> takeReply();
    QByteArray bufferedBytes() const;

public slots:
    // Port thread.
    bool openPort(const QString& name, bool holdDtrAndRts);
    void closePort();
    void write(const QByteArray& bytes);
    void shutDown();

signals:
    // The open port went away and was closed; reopening is being tried.
    void portLost();
    // A lost port was opened again.
    void portReopened();

private:
    void receive();
    void ensurePort();
    bool openNamedPort();
    void onPortError(int error);
    void tryReopen();

    QSerialPort* port_ = nullptr;
    QTimer* reopenTimer_ = nullptr;
    bool holdDtrAndRts_ = false;
    int openError_ = 0;
    QString openErrorText_;
    std::atomic<bool> open_{false};
    mutable QMutex bufferLock_;
    ReplyBuffer buffer_;
};

} // namespace kw
