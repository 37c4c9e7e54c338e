#pragma once

#include "mail/smtp_client.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace kw {

// Runs one SMTP sending on a worker thread. progress() and finished() arrive on the
// thread that started it; cancel() asks the worker to stop at its next progress call.
class MailTask : public QObject {
    Q_OBJECT
public:
    explicit MailTask(QObject* parent = nullptr);
    ~MailTask() override;

    // False when a sending is still running.
    bool start(SmtpJob job);
    bool isRunning() const { return thread_ != nullptr; }
    void cancel() { cancelled_ = true; }

Q_SIGNALS:
    void progress(qint64 sent, qint64 total);
    void finished(const kw::SmtpResult& result);

private:
    QThread* thread_ = nullptr;
    std::atomic<bool> cancelled_{false};
};

} // namespace kw
