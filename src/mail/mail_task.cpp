/*
 * Runs SendSmtp on a thread from QThread::create; progress reports are queued back to the owner's
 * thread, each report answers whether to go on, and the shared result is emitted after the thread
 * ends.
 */
#include "mail/mail_task.h"

#include <QMetaObject>

namespace kw {

MailTask::MailTask(QObject* parent)
    : QObject(parent) {
    qRegisterMetaType<kw::SmtpResult>("kw::SmtpResult");
}

MailTask::~MailTask() {
    if (thread_) {
        cancelled_ = true;
        thread_->wait();
    }
}

bool MailTask::start(SmtpJob job) {
    if (thread_)
        return false;
    cancelled_ = false;
    auto result = std::make_shared<SmtpResult>();
    thread_ = QThread::create([this, job = std::move(job), result] {
        *result = SendSmtp(job, [this](qint64 sent, qint64 total) {
            QMetaObject::invokeMethod(
                this, [this, sent, total] { Q_EMIT progress(sent, total); }, Qt::QueuedConnection);
            return !cancelled_.load();
        });
    });
    // Runs on the owner's thread; thread_ is cleared before finished is emitted, so a handler can
    // start a new sending.
    connect(thread_, &QThread::finished, this, [this, result] {
        thread_->deleteLater();
        thread_ = nullptr;
        Q_EMIT finished(*result);
    });
    thread_->start();
    return true;
}

} // namespace kw
