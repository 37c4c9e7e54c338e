#include "fiscal/fiscal_port_worker.h"

#include "fiscal/fiscal_log.h"

#include <QSerialPort>
#include <QTimer>

namespace kw {
namespace {
// The port's own read and write buffers, in bytes.
constexpr qint64 kPortBufferSize = 2024;

QByteArray receiveLogBlock(QByteArray buffered) {
    return QByteArrayLiteral("\r\n--- ODCZYT BUFOR ---\r\n") + buffered.replace('\r', '@') +
           QByteArrayLiteral("\r\n--- KONIEC BUFOR ---\r\n");
}
} // namespace

FiscalPortWorker::FiscalPortWorker() = default;
FiscalPortWorker::~FiscalPortWorker() = default;

void FiscalPortWorker::ensurePort() {
    if (port_)
        return;
    port_ = new QSerialPort(this);
    port_->setReadBufferSize(kPortBufferSize);
    connect(port_, &QSerialPort::readyRead, this, &FiscalPortWorker::receive);
    connect(port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onPortError(error); });
    reopenTimer_ = new QTimer(this);
    reopenTimer_->setInterval(kReopenIntervalMs);
    connect(reopenTimer_, &QTimer::timeout, this, &FiscalPortWorker::tryReopen);
}

bool FiscalPortWorker::openPort(const QString& name, bool holdDtrAndRts) {
    ensurePort();
    closePort();
    port_->setPortName(name);
    holdDtrAndRts_ = holdDtrAndRts;
    return openNamedPort();
}

bool FiscalPortWorker::openNamedPort() {
    const bool holdDtrAndRts = holdDtrAndRts_;
    port_->setBaudRate(QSerialPort::Baud9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (port_->open(QIODevice::ReadWrite)) {
        // Pseudo terminals and some adapters have no modem lines; that is no failure.
        port_->setDataTerminalReady(holdDtrAndRts);
        port_->setRequestToSend(holdDtrAndRts);
        port_->clearError();
    }
    open_ = port_->isOpen();
    openError_ = open_ ? QSerialPort::NoError : port_->error();
    openErrorText_ = open_ ? QString() : port_->errorString();
    return open_;
}

void FiscalPortWorker::onPortError(int error) {
    // A device that went away makes every read fail at once (or read nothing while
    // the port keeps signalling data): the port is closed rather than read again and
    // again, and reopened at a calm pace.
    const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!gone || !port_->isOpen())
        return;
    closePort();
    reopenTimer_->start();
    emit portLost();
}

void FiscalPortWorker::tryReopen() {
    if (!openNamedPort())
        return;
    reopenTimer_->stop();
    emit portReopened();
}

void FiscalPortWorker::closePort() {
    if (reopenTimer_)
        reopenTimer_->stop();
    if (port_ && port_->isOpen())
        port_->close();
    open_ = false;
    // Replies of the port just closed must not be taken for the next printer's.
    QMutexLocker lock(&bufferLock_);
    buffer_.clear();
}

void FiscalPortWorker::write(const QByteArray& bytes) {
    if (bytes.isEmpty() || !port_ || !port_->isOpen())
        return;
    port_->write(bytes);
}

void FiscalPortWorker::shutDown() {
    closePort();
    delete port_;
    port_ = nullptr;
}

void FiscalPortWorker::receive() {
    const QByteArray received = port_->readAll();
    QByteArray buffered;
    {
        QMutexLocker lock(&bufferLock_);
        buffer_.append(received);
        buffered = buffer_.bytes();
    }
    WriteFiscalLog(receiveLogBlock(buffered));
}

std::optional<QByteArray> FiscalPortWorker::takeReply() {
    QMutexLocker lock(&bufferLock_);
    return buffer_.takeReply();
}

QByteArray FiscalPortWorker::bufferedBytes() const {
    QMutexLocker lock(&bufferLock_);
    return buffer_.bytes();
}

} // namespace kw
