#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QSqlQuery;
class QTimer;

namespace kw {

class Database;
class DbError;

// Watches the server connection from a register's polling timer: notices a lost
// connection, opens it again when the server is back and tells the caller when to
// reload. The user is told about a loss once, not at every poll.
class ConnectionWatch {
public:
    enum class Poll {
        Unchanged, // the mark is as remembered
        Changed,   // another workstation changed the table: reload
        Lost,      // the connection broke and the server does not answer: tell the user
        StillLost, // still away (already told)
        Restored,  // the connection is open again: reload
    };

    explicit ConnectionWatch(Database& db);
    ~ConnectionWatch();

    // One poll of the refresh mark of `table` against the mark seen at the last load.
    Poll poll(const QString& table, const QDateTime& remembered);
    bool lost() const { return lost_; }
    // Something else found the connection lost: the next poll opens it again.
    void markLost();

    // What the user is told, captioned "UWAGA", when the connection is lost.
    static QString lostMessage();

private:
    // The mark read by one statement prepared once per connection: each poll is one
    // round trip to the server. Nothing when the query failed (the connection may be
    // lost); now when the table has no mark.
    std::optional<QDateTime> readMark(const QString& table);

    Database& db_;
    bool lost_ = false;
    std::unique_ptr<QSqlQuery> markQuery_;
};

// The refresh-mark polling of a list shared with other workstations: after each load
// the list calls loaded(); in server mode a timer then polls the table's mark and asks
// for a reload when another workstation changed the table or the connection came back.
// The file of a single workstation is never polled.
class RefreshPoller : public QObject {
    Q_OBJECT
public:
    RefreshPoller(Database& db, QString table, int intervalMs, QObject* parent = nullptr);

    // The list was loaded: remembers the current mark and polls from now on.
    void loaded();
    // The list could not be loaded: polls on all the same, so a list that failed for a
    // lost connection is loaded again by itself once the server is back. True when the
    // user is to be told: always, except about a lost connection already told
    // (Database::lossTold).
    bool loadFailed(const DbError& error);
    // The connection is closed before the list could load: in server mode, when the
    // server was reached before, polls on to open it again, without telling the user
    // (whoever closed it has).
    void connectionDown();
    void stop();
    // One poll now (the timer's work); the timer runs on afterwards in server mode.
    void poll();
    QTimer* timer() const { return timer_; }

Q_SIGNALS:
    // Load the list again (and call loaded()).
    void reloadNeeded();
    // The connection was lost; emitted once until it is back, and not at all when the
    // user has been told about the loss already.
    void connectionLost();

private:
    Database& db_;
    QString table_;
    QTimer* timer_;
    ConnectionWatch watch_;
    QDateTime remembered_;
};

} // namespace kw
