#pragma once

#include "fiscal/fiscal_settings.h"
#include "fiscal/printer_status.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace kw {

class FiscalPortWorker;

// The one connection to the fiscal printer: a serial port served on its own thread, a
// receive buffer shared with that thread under a lock, and a 300 ms timer on the window
// thread that takes one reply frame per tick out of the buffer and fills the printer
// status. Nothing here waits for the printer. A port that goes away while open is closed
// and the status reset (not connected); once the port is back the printer is asked for
// its status and version again.
class FiscalLink : public QObject {
    Q_OBJECT
public:
    static FiscalLink& instance();
    ~FiscalLink() override;

    // Opens `port` for printer `model` (with `holdDtrAndRts` the port's DTR and RTS lines
    // are held up, as USB adapters want) and asks the printer for its status and version.
    // Returns whether the port is open; the connected flag is set later by the replies.
    bool open(const QString& port, const QString& model, bool holdDtrAndRts = false);
    // Closes the port and resets the printer status.
    void close();
    // Queues the bytes for the port; an empty frame or a closed port writes nothing.
    void send(const QByteArray& frame);

    // Why the last open() failed, for the user (empty when it opened).
    const QString& openProblem() const;

    bool isPortOpen() const;
    bool isConnected() const { return status_.connected; }
    const PrinterStatus& status() const { return status_; }

    // Takes at most one reply out of the receive buffer and applies it. The timer calls
    // this every 300 ms; tests may call it directly.
    void handleOneReply();

    // For tests that drive the ticks themselves: stops or restarts the 300 ms timer.
    void setReplyTimerActive(bool active);
    // A copy of what was received and not handled yet.
    QByteArray bufferedBytes() const;

signals:
    // The printer status changed (a reply was applied, or the link was closed).
    void statusChanged();

private:
    FiscalLink();
    // Asks an opened port's printer for its status and version.
    void askForStatus();
    void onPortLost();
    struct Private;
    std::unique_ptr<Private> d_;
    PrinterStatus status_;
};

inline FiscalLink& fiscalLink() {
    return FiscalLink::instance();
}

// The user's message for a serial port `port` that could not be opened: what the
// system's `error` (a QSerialPort::SerialPortError) means and what to do, the system's
// own `detail` last.
QString PortOpenFailureText(const QString& port, int error, const QString& detail);

bool OpenFiscalLink(const QString& port, const QString& model, bool holdDtrAndRts = false);
void CloseFiscalLink();
void SendFrame(const QByteArray& frame);

// Closes the link, reads the "DrukarkaFiskalna" settings of `ini` into `settings` and
// opens the link again on the set port for the set model when "DrukFis_ON" is on.
// Called by the company settings load.
void ReloadFiscalLink(const IniFile& ini, FiscalSettings& settings);

} // namespace kw
