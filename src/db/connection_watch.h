#pragma once

#include <QDateTime>
#include <QString>

namespace kw {

class Database;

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

    explicit ConnectionWatch(Database& db)
        : db_(db) {}

    // One poll of the refresh mark of `table` against the mark seen at the last load.
    Poll poll(const QString& table, const QDateTime& remembered);
    bool lost() const { return lost_; }

    // What the user is told, captioned "UWAGA", when the connection is lost.
    static QString lostMessage();

private:
    Database& db_;
    bool lost_ = false;
};

} // namespace kw
