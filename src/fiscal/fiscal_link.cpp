/*
 * Keeps the single fiscal printer link. A FiscalPortWorker on its own thread owns the serial port,
 * while this object sends frames, polls for replies and keeps the printer status. Open, close and
 * shutdown run on the port thread as blocking queued calls, whereas frames are queued and never
 * waited for. A 300 ms timer applies one reply per tick, and the worker's lost and reopened
 * signals reset the status or ask for it again.
 */
#include "fiscal/fiscal_link.h"

#include "core/ini_file.h"
#include "fiscal/fiscal_port_worker.h"
#include "fiscal/fiscal_protocol.h"
#include "fiscal/fiscal_settings.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

namespace kw {
namespace {
constexpr int kReplyIntervalMs = 300;

// Created on first use by instance; destroyLink, registered as a post routine, deletes it while
// the application object is being destroyed.
FiscalLink* theLink = nullptr;

void destroyLink() {
    delete theLink;
    theLink = nullptr;
}
} // namespace

struct FiscalLink::Private {
    QThread portThread;
    // Created without a parent so it can be moved to the port thread; the thread's finished signal
    // later hands it to deleteLater.
    FiscalPortWorker* worker = new FiscalPortWorker();
    QTimer replyTimer;
    QString model;       // the model the port was last opened for
    QString openProblem; // why the last open failed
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
    // Order matters. The timer stops first so no tick reads the worker, then shutDown closes and
    // deletes the port on its own thread while this thread waits. Only after that is the thread
    // quit and joined.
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

bool FiscalLink::open(const QString& port, const QString& model, bool holdDtrAndRts) {
    status_.connected = false;
    const QString portName = port;
    d_->model = model;
    bool opened = false;
    QString problem;
    // Blocks until the port thread has run the open, which is why opened and problem can be
    // captured by reference. Calling open from the port thread itself would deadlock.
    QMetaObject::invokeMethod(
        d_->worker,
        [worker = d_->worker, portName, holdDtrAndRts, &opened, &problem] {
            opened = worker->openPort(portName, holdDtrAndRts);
            if (!opened)
                problem =
                    PortOpenFailureText(portName, worker->openError(), worker->openErrorText());
        },
        Qt::BlockingQueuedConnection);
    d_->openProblem = problem;
    if (opened)
        askForStatus();
    return opened;
}

void FiscalLink::askForStatus() {
    // The three requests are queued in this order; their replies arrive later through
    // handleOneReply.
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
    // Queued without waiting; the lambda holds its own copy of the frame, so the caller's array
    // may change at once.
    QMetaObject::invokeMethod(d_->worker, [worker = d_->worker, frame] { worker->write(frame); });
}

const QString& FiscalLink::openProblem() const {
    return d_->openProblem;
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
    // At most one reply per tick, so a burst of replies is worked off over several 300 ms ticks.
    const std::optional<QByteArray> reply = d_->worker->takeReply();
    if (!reply)
        return;
    const ReplyOutcome outcome = ApplyReply(*reply, status_);
    if (outcome == ReplyOutcome::AskStatusAgain)
        send(StatusRequest(d_->model));
    if (outcome != ReplyOutcome::Ignored)
        emit statusChanged();
}

QString PortOpenFailureText(const QString& port, int error, const QString& detail) {
    // A blank port name gets its own message, with neither the error reason nor the system's
    // detail.
    if (port.trimmed().isEmpty())
        return QStringLiteral("Nie wybrano portu drukarki fiskalnej. Wybierz port, do którego "
                              "jest podłączona drukarka.");
    QString reason;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        reason = QStringLiteral("nie ma takiego portu. Sprawdź, czy drukarka (albo jej "
                                "przejściówka USB) jest podłączona i włączona, i wybierz "
                                "właściwy port.");
        break;
    case QSerialPort::PermissionError:
        reason = QStringLiteral("port jest zajęty przez inny program albo brak uprawnień do "
                                "niego. Zamknij program, który używa drukarki, albo poproś "
                                "administratora o dostęp do portu (w systemie Linux: grupa "
                                "dialout).");
        break;
    case QSerialPort::OpenError:
        reason = QStringLiteral("port jest już otwarty.");
        break;
    case QSerialPort::ResourceError:
    case QSerialPort::UnsupportedOperationError:
        reason = QStringLiteral("to urządzenie nie jest portem szeregowym. Wybierz port, do "
                                "którego jest podłączona drukarka.");
        break;
    default:
        reason = QStringLiteral("system nie pozwolił go otworzyć. Sprawdź połączenie drukarki "
                                "i spróbuj ponownie.");
        break;
    }
    QString text =
        QStringLiteral("Nie można otworzyć portu ") + port + QStringLiteral(": ") + reason;
    if (!detail.isEmpty())
        text += QStringLiteral("\n\nSzczegóły: ") + detail;
    return text;
}

bool OpenFiscalLink(const QString& port, const QString& model, bool holdDtrAndRts) {
    return fiscalLink().open(port, model, holdDtrAndRts);
}

void CloseFiscalLink() {
    fiscalLink().close();
}

void SendFrame(const QByteArray& frame) {
    fiscalLink().send(frame);
}

void ReloadFiscalLink(const IniFile& ini, FiscalSettings& settings) {
    // Closing first resets the status and frees the port even when the new settings turn the
    // printer off. The open's result is dropped, and its reason stays in openProblem.
    CloseFiscalLink();
    settings = ReadFiscalSettings(ini);
    if (settings.enabled)
        OpenFiscalLink(settings.port, settings.model, settings.usb);
}

} // namespace kw
