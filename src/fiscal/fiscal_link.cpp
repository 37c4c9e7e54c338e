#include "fiscal/fiscal_link.h"

#include "core/app_context.h"
#include "fiscal/fiscal_port_worker.h"
#include "fiscal/fiscal_protocol.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace kw {
namespace {
constexpr int kReplyIntervalMs = 300;

FiscalLink* theLink = nullptr;

void destroyLink() {
    delete theLink;
    theLink = nullptr;
}
} // namespace

struct FiscalLink::Private {
    QThread portThread;
    FiscalPortWorker* worker = new FiscalPortWorker();
    QTimer replyTimer;
    QString model; // the model the port was last opened for
};

FiscalLink::FiscalLink()
    : d_(std::make_unique<Private>()) {
    d_->portThread.setObjectName(QStringLiteral("fiscal port"));
    d_->worker->moveToThread(&d_->portThread);
    connect(&d_->portThread, &QThread::finished, d_->worker, &QObject::deleteLater);
    connect(d_->worker, &FiscalPortWorker::portLost, this, &FiscalLink::onPortLost);
    connect(d_->worker, &FiscalPortWorker::portReopened, this, &FiscalLink::askForStatus);
    d_->portThread.start();
    d_->replyTimer.setInterval(kReplyIntervalMs);
    connect(&d_->replyTimer, &QTimer::timeout, this, &FiscalLink::handleOneReply);
    d_->replyTimer.start();
}

FiscalLink::~FiscalLink() {
    d_->replyTimer.stop();
    QMetaObject::invokeMethod(d_->worker, &FiscalPortWorker::shutDown,
                              Qt::BlockingQueuedConnection);
    d_->portThread.quit();
    d_->portThread.wait();
}

FiscalLink& FiscalLink::instance() {
    if (!theLink) {
        Q_ASSERT(QCoreApplication::instance());
        theLink = new FiscalLink();
        qAddPostRoutine(destroyLink);
    }
    return *theLink;
}

bool FiscalLink::open(const QString& port, const QString& model) {
    status_.connected = false;
    const QString portName = port.isEmpty() ? fiscalSettings().port : port;
    d_->model = model.isEmpty() ? fiscalSettings().model : model;
    const bool holdDtrAndRts = fiscalSettings().usb;
    bool opened = false;
    QMetaObject::invokeMethod(
        d_->worker,
        [worker = d_->worker, portName, holdDtrAndRts, &opened] {
            opened = worker->openPort(portName, holdDtrAndRts);
        },
        Qt::BlockingQueuedConnection);
    if (opened)
        askForStatus();
    return opened;
}

void FiscalLink::askForStatus() {
    send(ErrorModeCommand(1));
    send(StatusRequest(d_->model));
    send(VersionRequest());
}

void FiscalLink::onPortLost() {
    status_ = PrinterStatus();
    emit statusChanged();
}

void FiscalLink::close() {
    QMetaObject::invokeMethod(d_->worker, &FiscalPortWorker::closePort,
                              Qt::BlockingQueuedConnection);
    status_ = PrinterStatus();
    emit statusChanged();
}

void FiscalLink::send(const QByteArray& frame) {
    if (frame.isEmpty())
        return;
    QMetaObject::invokeMethod(d_->worker, [worker = d_->worker, frame] { worker->write(frame); });
}

bool FiscalLink::isPortOpen() const {
    return d_->worker->isOpen();
}

QByteArray FiscalLink::bufferedBytes() const {
    return d_->worker->bufferedBytes();
}

void FiscalLink::setReplyTimerActive(bool active) {
    if (active)
        d_->replyTimer.start();
    else
        d_->replyTimer.stop();
}

void FiscalLink::handleOneReply() {
    const std::optional<QByteArray> reply = d_->worker->takeReply();
    if (!reply)
        return;
    const ReplyOutcome outcome = ApplyReply(*reply, status_);
    if (outcome == ReplyOutcome::AskStatusAgain)
        send(StatusRequest(d_->model));
    if (outcome != ReplyOutcome::Ignored)
        emit statusChanged();
}

bool OpenFiscalLink(const QString& port, const QString& model) {
    return fiscalLink().open(port, model);
}

void CloseFiscalLink() {
    fiscalLink().close();
}

void SendFrame(const QByteArray& frame) {
    fiscalLink().send(frame);
}

void ReloadFiscalLink() {
    CloseFiscalLink();
    fiscalSettings() = ReadFiscalSettings(app().settings());
    if (fiscalSettings().enabled)
        OpenFiscalLink(fiscalSettings().port, fiscalSettings().model);
}

} // namespace kw
