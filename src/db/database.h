#pragma once

#include "core/app_context.h"
#include "db/sql_dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;

namespace kw {

// What went wrong with the database, as far as the user is told about it.
enum class DbFailureKind {
    Other,          // the back-end refused the statement (or the program's own check did)
    ConnectionLost, // the server cannot be reached: the connection broke or is closed
    Locked,         // another program holds the database file's write lock
    ReadOnly,       // the database file or its folder may not be written
    Damaged,        // the database file is damaged or is no database at all
    DiskFull,       // no room left for the data
    LoginRefused,   // the server turned the login away (user or password)
    TlsRefused,     // the encryption refused the connection (certificate, SSL settings)
    Refused,        // the program's own check refused the data: the text tells the user why
};

// A failed query; the text is the back-end's own message.
class DbError : public std::runtime_error {
public:
    // `code` is the back-end's own error code where there is one (PostgreSQL's SQLSTATE,
    // SQLite's result code).
    explicit DbError(const QString& text, QString code = {})
        : std::runtime_error(text.toStdString())
        , text_(text)
        , code_(std::move(code)) {}
    DbError(const QString& text, QString code, DbFailureKind kind)
        : DbError(text, std::move(code)) {
        kind_ = kind;
    }
    // The program's own refusal of what was typed (a text too long, a number taken):
    // `text` is the whole message for the user.
    static DbError refusal(const QString& text) {
        return DbError(text, QString(), DbFailureKind::Refused);
    }
    const QString& text() const { return text_; }
    const QString& code() const { return code_; }
    // The server gave up the transaction for a concurrent one (a serialization failure
    // or a deadlock); running it again from the start may succeed.
    bool isConcurrencyFailure() const;
    // What went wrong: as the connection saw it when the error was recorded, else
    // read from the back-end's code and text.
    DbFailureKind kind() const;
    bool isConnectionLost() const { return kind() == DbFailureKind::ConnectionLost; }

private:
    QString text_;
    QString code_;
    std::optional<DbFailureKind> kind_;
};

// What went wrong, read from the back-end's error code and, for errors without one,
// from the driver's text.
DbFailureKind ClassifyDbFailure(const QString& code, const QString& text);

// A value as it is bound to a statement: texts without NUL characters (PostgreSQL
// refuses them in text columns and SQLite would keep a value that other programs read
// cut short); every other value as it is.
QVariant BoundValue(const QVariant& value);

// SQLite's own handle of an open connection to the database file; nullptr for any
// other connection.
sqlite3* SqliteHandle(const QSqlDatabase& connection);

// Where one connection goes: the SQLite file, or the server.
struct ConnectionSettings {
    QString sqliteFile;
    ServerSettings server;
};

// The database context: one connection with the operations every window uses.
// The program has one process-wide context (db()); tests may open more.
class Database {
public:
    explicit Database(QString connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static Database& instance();

    // Opens the connection (closing an open one first). On failure shows the
    // connection message captioned "UWAGA" and stays closed. With `checkDefaultDatabase`
    // in server mode, a reachable server without the database gives the
    // "Nie odnaleziono bazy: " message and calls the missing-database handler.
    bool Connect(const ConnectionSettings& settings, bool checkDefaultDatabase);
    void Disconnect();
    // Opens the connection (closing an open one first) without telling the user
    // anything: false with lastError() set when it fails. The settings are kept either way.
    bool open(const ConnectionSettings& settings);
    // Closes the connection and shows the connection message with `error`, captioned "UWAGA".
    void failConnection(const QString& error);
    // Closes the connection and keeps its settings, so reconnect() opens it again (the
    // archive closes it while it swaps the database file).
    void close();
    bool isOpen() const;

    // Called when the server is reachable but the database is missing (the
    // connection wizard hooks in here).
    void setMissingDatabaseHandler(std::function<void()> handler) {
        missingDatabaseHandler_ = std::move(handler);
    }
    // Asked when the server refuses the login for want of a (right) password: the
    // password typed by the user, or nothing when they cancelled. The password is kept
    // in memory with the connection settings only.
    using PasswordHandler = std::function<std::optional<QString>(const ServerSettings& server)>;
    void setPasswordHandler(PasswordHandler handler) { passwordHandler_ = std::move(handler); }

    // True when the server of the current settings answers and takes the login (its
    // own maintenance database opens), whether or not our database exists there.
    // Leaves the connection closed.
    bool serverAnswers();
    // A lost connection: true when a trivial query still gets an answer.
    bool ping();
    // Opens the connection again with the same settings, without telling the user
    // anything (the server is back after a restart). False while it is still away.
    bool reconnect();
    // Opens a server connection that was lost again before a statement runs, so every
    // window comes back by itself once the server does. Does nothing inside a
    // transaction (its work went with the lost session), for the database file (closed
    // only on purpose) and after Disconnect. A failed attempt is not repeated for
    // kReconnectPauseMs. True when the connection is open.
    bool ensureOpen();
    static constexpr qint64 kReconnectPauseMs = 2000;
    // The server's process serving this session (PostgreSQL's backend pid); 0 for the
    // database file.
    qint64 sessionId() const { return sessionId_; }
    // After the connection broke while a write of session `sessionId` may have been
    // committing: opens a new session and makes sure the old one is over on the server
    // (ending it when it lingers), so that what it committed can be read now and nothing
    // of it commits later. False when the server cannot be reached or the old session
    // does not end within a few seconds.
    bool settleLostSession(qint64 sessionId);
    // The last transaction's COMMIT was sent and its answer lost with the connection:
    // whether it was stored can only be read from the database afterwards.
    bool commitInDoubt() const { return commitInDoubt_; }
    // The server session whose connection was lost last (see settleLostSession).
    qint64 lostSession() const { return lostSession_; }
    // The user has been told that the server connection is lost; forgotten when the
    // connection opens again. The watchers keep quiet about a loss already told.
    bool lossTold() const { return lossTold_; }
    void setLossTold() { lossTold_ = true; }

    Backend backend() const { return dialect_->backend(); }
    bool serverMode() const { return backend() == Backend::Postgres; }
    const SqlDialect& dialect() const { return *dialect_; }
    QSqlDatabase connection() const;
    const ConnectionSettings& settings() const { return settings_; }

    // Runs a statement that returns no rows. False on any error; nothing is shown.
    bool ExecuteSql(const QString& sql, const QVariantList& params = {});
    // Runs a statement that returns no rows. Throws DbError (with the back-end's error
    // code) on any error.
    void execute(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns it positioned before its first row. Throws DbError.
    QSqlQuery OpenQuery(const QString& sql, const QVariantList& params = {});
    // Runs an INSERT and returns the new row's ID. Throws DbError.
    qint64 insert(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid value when there is none. Throws.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Throws DbError when the connection is not open.
    void requireOpen() const;
    // Records a failed statement as this connection's last error and gives it back as
    // the exception to throw.
    DbError failure(const QString& text, const QString& code = {});
    // The last error text of this connection.
    QString lastError() const { return lastError_; }
    // The last error as an exception, with the back-end's error code and what went wrong.
    DbError lastFailure() const { return DbError(lastError_, lastErrorCode_, lastErrorKind_); }

    // Refresh marks: in server mode the time the shared table last changed; with the
    // single-workstation file TouchRefreshMark does nothing and ReadRefreshMark gives now.
    // TouchRefreshMark throws DbError only inside a transaction (whose write fails then).
    void TouchRefreshMark(const QString& table);
    QDateTime ReadRefreshMark(const QString& table);

    // Column names of a table as the back-end reports them (empty when it does not exist).
    QStringList columns(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;
    bool hasTable(const QString& table) const;

    // A write transaction: all or nothing. On SQLite it takes the write lock at once
    // (BEGIN IMMEDIATE) so two workstations never interleave a read-then-write; while
    // another program holds that lock it waits a few seconds, under the wait cursor
    // (shown for the whole transaction), before it gives up.
    // Rolls back unless commit() was called. Transactions do not nest: opening one while
    // another is open on the same connection throws, so an inner commit can never
    // commit half of an outer write.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Throws DbError when the commit fails (then everything is rolled back).
        void commit();

    private:
        Database& db_;
        bool open_ = false;
        bool waitCursor_ = false;
    };

private:
    // Runs `sql` (once more on a new session when the old one broke while idle). With
    // `firstValue` the caller reads no rows: the statement may go to a server in one
    // round trip, and the first column of its first row is stored there.
    QSqlQuery prepare(const QString& sql, const QVariantList& params, bool* ok,
                      QVariant* firstValue = nullptr);
    QSqlQuery runOnce(const QString& sql, const QVariantList& params, bool* ok,
                      QVariant* firstValue);
    void useSettings(const ConnectionSettings& settings);
    // The named connection using `driver`, replacing one that uses another driver.
    QSqlDatabase connectionWithDriver(const QString& driver);
    bool openSqlite(QString* problem);
    bool openServerDatabase(const QString& databaseName, QString* error);
    bool connectServer(bool checkDefaultDatabase);
    bool openServerAskingPassword(QString* error);

    QString connectionName_;
    ConnectionSettings settings_;
    std::unique_ptr<SqlDialect> dialect_;
    std::function<void()> missingDatabaseHandler_;
    PasswordHandler passwordHandler_;
    QString lastError_;
    QString lastErrorCode_;
    DbFailureKind lastErrorKind_ = DbFailureKind::Other;
    bool inTransaction_ = false;
    // When the last automatic reconnect failed (ms since the epoch), 0 when none did.
    qint64 reconnectFailedAt_ = 0;
    qint64 sessionId_ = 0;
    bool commitInDoubt_ = false;
    qint64 lostSession_ = 0;
    bool lossTold_ = false;
};

inline Database& db() {
    return Database::instance();
}

} // namespace kw
