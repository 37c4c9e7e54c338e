#include "db/connection_watch.h"

#include "core/clock.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QTimer>

namespace kw {

ConnectionWatch::ConnectionWatch(Database& db)
    : db_(db) {}

ConnectionWatch::~ConnectionWatch() = default;

std::optional<QDateTime> ConnectionWatch::readMark(const QString& table) {
    if (!db_.isOpen())
        return std::nullopt;
    if (!db_.serverMode())
        return clock().now();
    // A statement prepared on an earlier session (the connection was opened again
    // meanwhile) fails once and is prepared anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!markQuery_) {
            auto query = std::make_unique<QSqlQuery>(db_.connection());
            query->setForwardOnly(true);
            if (!query->prepare(
                    QStringLiteral("SELECT data FROM odswiezanie_tabel WHERE tabela=?")))
                return std::nullopt;
            markQuery_ = std::move(query);
        }
        markQuery_->bindValue(0, table);
        if (markQuery_->exec()) {
            const QDateTime mark =
                markQuery_->next() ? SqlDialect::toDateTime(markQuery_->value(0)) : clock().now();
            markQuery_->finish();
            return mark;
        }
        markQuery_.reset();
    }
    return std::nullopt;
}

ConnectionWatch::Poll ConnectionWatch::poll(const QString& table, const QDateTime& remembered) {
    if (lost_) {
        markQuery_.reset();
        // Another window's watcher or a statement may have opened it again already.
        if (!db_.ping() && !db_.reconnect())
            return Poll::StillLost;
        lost_ = false;
        return Poll::Restored;
    }
    // One round trip: the mark's query doubles as the check that the server answers.
    const std::optional<QDateTime> mark = readMark(table);
    if (mark)
        return *mark != remembered ? Poll::Changed : Poll::Unchanged;
    // A server restarted meanwhile drops every session: a new one may open at once.
    markQuery_.reset();
    if (db_.reconnect())
        return Poll::Restored;
    lost_ = true;
    return Poll::Lost;
}

void ConnectionWatch::markLost() {
    lost_ = true;
    markQuery_.reset();
}

QString ConnectionWatch::lostMessage() {
    return QStringLiteral("Utracono połączenie z bazą danych na serwerze.\n"
                          "Program połączy się ponownie, gdy serwer znów będzie dostępny, "
                          "i odświeży listę dokumentów.");
}

RefreshPoller::RefreshPoller(Database& db, QString table, int intervalMs, QObject* parent)
    : QObject(parent)
    , db_(db)
    , table_(std::move(table))
    , timer_(new QTimer(this))
    , watch_(db) {
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, &RefreshPoller::poll);
}

void RefreshPoller::loaded() {
    timer_->stop();
    if (!db_.serverMode())
        return;
    remembered_ = db_.ReadRefreshMark(table_);
    timer_->start();
}

bool RefreshPoller::loadFailed(const DbError& error) {
    timer_->stop();
    const bool polls = db_.serverMode() && !table_.isEmpty();
    if (polls)
        timer_->start();
    if (!error.isConnectionLost())
        return true;
    watch_.markLost();
    return !db_.lossTold();
}

void RefreshPoller::connectionDown() {
    timer_->stop();
    // A server never reached in this run (a wrong address at start) is not knocked at
    // every few seconds: the user sets the connection right in the wizard.
    if (!db_.serverMode() || table_.isEmpty() || db_.sessionId() == 0)
        return;
    watch_.markLost();
    timer_->start();
}

void RefreshPoller::stop() {
    timer_->stop();
}

void RefreshPoller::poll() {
    timer_->stop();
    switch (watch_.poll(table_, remembered_)) {
    case ConnectionWatch::Poll::Lost:
        if (!db_.lossTold()) {
            db_.setLossTold();
            Q_EMIT connectionLost();
        }
        break;
    case ConnectionWatch::Poll::Changed:
    case ConnectionWatch::Poll::Restored:
        Q_EMIT reloadNeeded();
        break;
    case ConnectionWatch::Poll::Unchanged:
    case ConnectionWatch::Poll::StillLost:
        break;
    }
    if (db_.serverMode())
        timer_->start();
}

} // namespace kw
