#include "db/database.h"

#include "core/clock.h"
#include "core/prompter.h"
#include "db/failure_message.h"
#include "db/polish_collation.h"
#include "db/server_statement.h"
#include "db/server_tls.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <sqlite3.h>

namespace kw {

QVariant BoundValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    if (!text.contains(QChar(0)))
        return value;
    text.remove(QChar(0));
    return text;
}

sqlite3* SqliteHandle(const QSqlDatabase& connection) {
    if (!connection.isOpen() || !connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

namespace {

const QString kNotConnected = QStringLiteral("Brak połączenia z bazą danych.");
const QString kCaption = QStringLiteral("UWAGA");

QString errorText(const QSqlError& error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("nieznany błąd") : text;
}

bool containsAny(const QString& text, std::initializer_list<const char*> pieces) {
    for (const char* piece : pieces)
        if (text.contains(QLatin1String(piece), Qt::CaseInsensitive))
            return true;
    return false;
}

// A statement that may run again on a new session when the old one broke before it
// ran: it reads, or it opens a transaction; nothing of it stayed on the server.
bool isRepeatable(const QString& sql) {
    const QString start = sql.trimmed().left(6);
    return start.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
           start.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive);
}
} // namespace

DbFailureKind ClassifyDbFailure(const QString& code, const QString& text) {
    // SQLite's result codes (QSQLITE passes the primary code as the error's number).
    static const std::pair<const char*, DbFailureKind> sqliteCodes[] = {
        {"5", DbFailureKind::Locked},    {"6", DbFailureKind::Locked},
        {"8", DbFailureKind::ReadOnly},  {"11", DbFailureKind::Damaged},
        {"26", DbFailureKind::Damaged},  {"13", DbFailureKind::DiskFull},
        {"14", DbFailureKind::ReadOnly},
    };
    for (const auto& [number, kind] : sqliteCodes)
        if (code == QLatin1String(number))
            return kind;
    // PostgreSQL's SQLSTATE: class 08 is a connection exception, 57P01-57P03 a server
    // that shuts down or is starting, 28 a refused login.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")))
        return DbFailureKind::ConnectionLost;
    if (code.startsWith(QLatin1String("28")))
        return DbFailureKind::LoginRefused;
    if (code == QLatin1String("53100"))
        return DbFailureKind::DiskFull;
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
        return DbFailureKind::Damaged;
    // The texts cover errors that come without a code (a broken connection has no
    // result to carry one).
    if (containsAny(text, {"database is locked", "database table is locked"}))
        return DbFailureKind::Locked;
    if (containsAny(text, {"readonly database", "read-only", "unable to open database file"}))
        return DbFailureKind::ReadOnly;
    if (containsAny(text, {"malformed", "file is not a database", "file is encrypted"}))
        return DbFailureKind::Damaged;
    if (containsAny(text, {"database or disk is full", "No space left"}))
        return DbFailureKind::DiskFull;
    // Checked before the connection texts: the driver's text of a refusal by the
    // encryption also names the connection.
    if (text.startsWith(kTlsRefusalLead))
        return DbFailureKind::TlsRefused;
    if (containsAny(text, {"password authentication failed", "no password supplied",
                           "authentication failed", "role \"", "hasło"}))
        return DbFailureKind::LoginRefused;
    if (containsAny(text, {"server closed the connection", "no connection to the server",
                           "terminating connection", "could not connect to server",
                           "connection to server", "Connection refused", "could not receive data",
                           "could not send data", "connection has been closed",
                           "the database system is", "timeout expired", "Brak połączenia"}))
        return DbFailureKind::ConnectionLost;
    return DbFailureKind::Other;
}

DbFailureKind DbError::kind() const {
    return kind_ ? *kind_ : ClassifyDbFailure(code_, text_);
}

Database::Database(QString connectionName)
    : connectionName_(std::move(connectionName))
    , dialect_(SqlDialect::create(Backend::Sqlite)) {}

Database::~Database() {
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase conn = QSqlDatabase::database(connectionName_, false);
            conn.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

Database& Database::instance() {
    // Qt's registry of connections must outlive the process-wide context, whose
    // destructor removes its connection: touching the registry first makes it be
    // destroyed after the context at exit.
    static const bool registryFirst = QSqlDatabase::contains(QString());
    Q_UNUSED(registryFirst);
    static Database context(QStringLiteral("kwitolan"));
    return context;
}

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && connection().isOpen();
}

void Database::useSettings(const ConnectionSettings& settings) {
    close();
    settings_ = settings;
    dialect_ = SqlDialect::create(settings.server.serverMode ? Backend::Postgres : Backend::Sqlite);
}

bool Database::Connect(const ConnectionSettings& settings, bool checkDefaultDatabase) {
    useSettings(settings);
    if (settings.server.serverMode)
        return connectServer(checkDefaultDatabase);
    QString error;
    if (openSqlite(&error))
        return true;
    failConnection(error);
    return false;
}

bool Database::open(const ConnectionSettings& settings) {
    useSettings(settings);
    QString error;
    const bool opened = settings.server.serverMode
                            ? openServerDatabase(settings.server.database, &error)
                            : openSqlite(&error);
    if (!opened)
        failure(error);
    return opened;
}

void Database::failConnection(const QString& error) {
    close();
    ShowDbFailure(DescribeDbFailure(failure(error), DbTask::Connect, serverMode()),
                  QStringLiteral("Wystąpił błąd z połączeniem do bazy."));
}

QSqlDatabase Database::connectionWithDriver(const QString& driver) {
    if (QSqlDatabase::contains(connectionName_)) {
        if (connection().driverName() == driver)
            return connection();
        // The context moves between the file and the server: the old driver goes.
        QSqlDatabase::removeDatabase(connectionName_);
    }
    return QSqlDatabase::addDatabase(driver, connectionName_);
}

bool Database::openSqlite(QString* problem) {
    const QString file = settings_.sqliteFile;
    const QFileInfo info(file);
    if (info.exists() && !info.isFile()) {
        *problem = QStringLiteral("%1 nie jest plikiem.").arg(file);
        return false;
    }
    if (info.exists() && !info.isReadable()) {
        *problem = QStringLiteral("Brak prawa odczytu pliku %1.").arg(file);
        return false;
    }
    QSqlDatabase conn = connectionWithDriver(QStringLiteral("QSQLITE"));
    conn.setDatabaseName(file);
    conn.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!conn.open()) {
        *problem = errorText(conn.lastError());
        return false;
    }
    // Opening is lazy in SQLite: reading the catalogue proves the file is a database
    // that can be read now. Nothing is written, so a foreign file stays as it was.
    QSqlQuery probe(conn);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) ||
        !probe.exec(QStringLiteral("PRAGMA foreign_keys = OFF"))) {
        *problem = errorText(probe.lastError());
        probe = QSqlQuery();
        conn.close();
        return false;
    }
    InstallPolishCollation(conn);
    return true;
}

bool Database::openServerDatabase(const QString& databaseName, QString* error) {
    const ServerSettings& server = settings_.server;
    QSqlDatabase conn = connectionWithDriver(QStringLiteral("QPSQL"));
    conn.setHostName(server.host);
    conn.setPort(server.port);
    conn.setUserName(server.login);
    conn.setPassword(server.password);
    conn.setDatabaseName(databaseName);
    conn.setConnectOptions(ServerConnectOptions(server));
    if (conn.open()) {
        // Notices ("already exists, skipping") are not for the user's terminal.
        QSqlQuery setup(conn);
        setup.exec(QStringLiteral("SET client_min_messages TO warning"));
        sessionId_ = setup.exec(QStringLiteral("SELECT pg_backend_pid()")) && setup.next()
                         ? setup.value(0).toLongLong()
                         : 0;
        lossTold_ = false;
        InstallPolishCollation(conn);
        return true;
    }
    *error = errorText(conn.lastError());
    // A refusal by the encryption is said in the user's words, the driver's text after.
    const QString tlsFailure = TlsFailureText(*error, server);
    if (!tlsFailure.isEmpty())
        *error = tlsFailure + QStringLiteral("\n\n") + *error;
    return false;
}

// The server turned the login away for want of a password, or for a wrong one.
static bool isPasswordRefusal(const QString& error) {
    return error.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("hasło"), Qt::CaseInsensitive);
}

// Opens the server database; when the login is refused for its password, asks the
// user (up to three times) and keeps the typed password in memory.
bool Database::openServerAskingPassword(QString* error) {
    const QString databaseName = settings_.server.database;
    for (int attempt = 0;; ++attempt) {
        if (openServerDatabase(databaseName, error))
            return true;
        if (attempt == 3 || !passwordHandler_ || !isPasswordRefusal(*error))
            return false;
        const std::optional<QString> typed = passwordHandler_(settings_.server);
        if (!typed)
            return false;
        settings_.server.password = *typed;
    }
}

bool Database::connectServer(bool checkDefaultDatabase) {
    const QString databaseName = settings_.server.database;
    QString error;
    if (openServerAskingPassword(&error))
        return true;
    // Tell a missing database from an unreachable server or a refused login: the
    // server's own maintenance database answers when only ours is missing.
    QString maintenanceError;
    const bool serverAnswers = openServerDatabase(QStringLiteral("postgres"), &maintenanceError);
    close();
    if (!serverAnswers || !checkDefaultDatabase) {
        failConnection(error);
        return false;
    }
    failure(error);
    prompter().messageWithDetails(
        kCaption,
        QStringLiteral("Nie odnaleziono bazy: ") + databaseName +
            QStringLiteral("\nNależy poprawnie skonfigurować połączenie.\n\n") +
            QStringLiteral("Serwer działa, ale nie ma na nim tej bazy danych albo użytkownik nie "
                           "ma do niej dostępu. Wybierz lub utwórz bazę w kreatorze połączenia."),
        error, MessageIcon::Information);
    Disconnect();
    if (missingDatabaseHandler_)
        missingDatabaseHandler_();
    return isOpen();
}

bool Database::serverAnswers() {
    QString error;
    const bool answers = openServerDatabase(QStringLiteral("postgres"), &error);
    close();
    return answers;
}

bool Database::ping() {
    if (!isOpen())
        return false;
    QSqlQuery probe(connection());
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

bool Database::reconnect() {
    close();
    // After Disconnect there is no database to go back to.
    if (settings_.server.serverMode && settings_.server.database.isEmpty()) {
        failure(kNotConnected);
        return false;
    }
    QString error;
    const bool opened = settings_.server.serverMode
                            ? openServerDatabase(settings_.server.database, &error)
                            : openSqlite(&error);
    if (!opened)
        failure(error);
    return opened;
}

bool Database::ensureOpen() {
    if (isOpen())
        return true;
    if (inTransaction_ || !settings_.server.serverMode || settings_.server.database.isEmpty())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (reconnectFailedAt_ != 0 && now - reconnectFailedAt_ < kReconnectPauseMs)
        return false;
    if (reconnect()) {
        reconnectFailedAt_ = 0;
        return true;
    }
    reconnectFailedAt_ = now;
    return false;
}

bool Database::settleLostSession(qint64 sessionId) {
    if (!serverMode())
        return isOpen();
    if (!ping() && !reconnect())
        return false;
    if (sessionId == 0 || sessionId == sessionId_)
        return true;
    // Ending the old session settles its transaction for good: committed, or rolled back.
    const QString lingers = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid=?");
    try {
        if (scalar(lingers, {sessionId}).toInt() == 0)
            return true;
        ExecuteSql(QStringLiteral("SELECT pg_terminate_backend(?)"), {sessionId});
        for (int wait = 0; wait < 50; ++wait) {
            if (scalar(lingers, {sessionId}).toInt() == 0)
                return true;
            QThread::msleep(100);
        }
    } catch (const DbError&) {
    }
    return false;
}

void Database::close() {
    if (QSqlDatabase::contains(connectionName_))
        connection().close();
}

void Database::Disconnect() {
    close();
    settings_.sqliteFile.clear();
    settings_.server.database.clear();
}

QSqlQuery Database::prepare(const QString& sql, const QVariantList& params, bool* ok,
                            QVariant* firstValue) {
    QSqlQuery query = runOnce(sql, params, ok, firstValue);
    // A session that broke while idle (the server restarted between two statements)
    // is noticed only by the next statement: one that left nothing behind runs again
    // on a new session.
    if (!*ok && lastErrorKind_ == DbFailureKind::ConnectionLost && !inTransaction_ &&
        settings_.server.serverMode && isRepeatable(sql)) {
        query = QSqlQuery();
        if (reconnect())
            query = runOnce(sql, params, ok, firstValue);
    }
    return query;
}

QSqlQuery Database::runOnce(const QString& sql, const QVariantList& params, bool* ok,
                            QVariant* firstValue) {
    // A statement whose rows are not read goes to the server in one round trip.
    PGconn* server = firstValue && !params.isEmpty() ? ServerHandle(connection()) : nullptr;
    if (server && FreeServerConnection(server)) {
        const ServerOutcome outcome = ExecuteOnServer(server, sql, params);
        *ok = outcome.ok;
        *firstValue = outcome.firstValue;
        if (!*ok)
            failure(outcome.error, outcome.sqlState);
        return QSqlQuery();
    }
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (params.isEmpty()) {
        // Statements without values run as they are: the PostgreSQL driver prepares
        // through PREPARE, which takes no DDL and no transaction control.
        *ok = query.exec(sql);
    } else {
        *ok = query.prepare(sql);
        for (int i = 0; *ok && i < params.size(); ++i)
            query.bindValue(i, BoundValue(params.at(i)));
        *ok = *ok && query.exec();
    }
    if (!*ok)
        failure(errorText(query.lastError()), query.lastError().nativeErrorCode());
    else if (firstValue && query.isSelect() && query.next())
        *firstValue = query.value(0);
    return query;
}

void Database::requireOpen() const {
    if (!isOpen())
        throw DbError(kNotConnected, QString(), DbFailureKind::ConnectionLost);
}

DbError Database::failure(const QString& text, const QString& code) {
    lastError_ = text;
    lastErrorCode_ = code;
    lastErrorKind_ = ClassifyDbFailure(code, text);
    // A server session that is no longer open after a failure was lost, whatever the
    // driver's words for it.
    if (settings_.server.serverMode && lastErrorKind_ == DbFailureKind::Other && !isOpen())
        lastErrorKind_ = DbFailureKind::ConnectionLost;
    if (lastErrorKind_ == DbFailureKind::ConnectionLost && sessionId_ != 0)
        lostSession_ = sessionId_;
    return lastFailure();
}

bool Database::ExecuteSql(const QString& sql, const QVariantList& params) {
    if (!ensureOpen()) {
        failure(kNotConnected);
        return false;
    }
    bool ok = false;
    QVariant unread;
    prepare(sql, params, &ok, &unread);
    return ok;
}

void Database::execute(const QString& sql, const QVariantList& params) {
    if (!ExecuteSql(sql, params))
        throw lastFailure();
}

QSqlQuery Database::OpenQuery(const QString& sql, const QVariantList& params) {
    if (!ensureOpen())
        throw failure(kNotConnected);
    bool ok = false;
    QSqlQuery query = prepare(sql, params, &ok);
    if (!ok)
        throw lastFailure();
    return query;
}

qint64 Database::insert(const QString& sql, const QVariantList& params) {
    if (!ensureOpen())
        throw failure(kNotConnected);
    const bool server = backend() == Backend::Postgres;
    bool ok = false;
    QVariant id;
    QSqlQuery query =
        prepare(server ? sql + QStringLiteral(" RETURNING ID") : sql, params, &ok, &id);
    if (!ok)
        throw lastFailure();
    if (!server)
        return query.lastInsertId().toLongLong();
    if (!id.isValid())
        throw DbError(QStringLiteral("Nie zwrócono identyfikatora nowego wiersza."));
    return id.toLongLong();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery query = OpenQuery(sql, params);
    return query.next() ? query.value(0) : QVariant();
}

void Database::TouchRefreshMark(const QString& table) {
    if (!serverMode())
        return;
    const QString sql = QStringLiteral("UPDATE odswiezanie_tabel SET data=%1 WHERE tabela=?")
                            .arg(dialect_->currentTimeExpr());
    // Inside a transaction a failed statement has ended it on the server: the write
    // must not go on as if it could still commit.
    if (inTransaction_)
        execute(sql, {table});
    else
        ExecuteSql(sql, {table});
}

QDateTime Database::ReadRefreshMark(const QString& table) {
    QDateTime result = clock().now();
    if (!serverMode() || !isOpen())
        return result;
    try {
        QSqlQuery query =
            OpenQuery(QStringLiteral("SELECT data FROM odswiezanie_tabel WHERE tabela=?"), {table});
        if (query.next())
            result = SqlDialect::toDateTime(query.value(0));
    } catch (const DbError&) {
        // An unreadable mark counts as "changed now": the caller reloads.
    }
    return result;
}

QStringList Database::columns(const QString& table) const {
    QStringList names;
    if (!isOpen())
        return names;
    const QSqlRecord record =
        connection().record(backend() == Backend::Postgres ? table.toLower() : table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

bool Database::hasColumn(const QString& table, const QString& column) const {
    return columns(table).contains(column, Qt::CaseInsensitive);
}

bool Database::hasTable(const QString& table) const {
    if (!isOpen())
        return false;
    const QStringList tables = connection().tables(QSql::Tables);
    return tables.contains(table, Qt::CaseInsensitive);
}

bool DbError::isConcurrencyFailure() const {
    // SQLSTATE 40001 serialization_failure, 40P01 deadlock_detected; the texts cover a
    // driver that does not pass the code on.
    return code_ == QLatin1String("40001") || code_ == QLatin1String("40P01") ||
           text_.contains(QLatin1String("could not serialize")) ||
           text_.contains(QLatin1String("deadlock detected"));
}

Database::Transaction::Transaction(Database& db)
    : db_(db) {
    if (db_.inTransaction_)
        throw DbError(QStringLiteral("Transakcja jest już otwarta na tym połączeniu."));
    db_.commitInDoubt_ = false;
    // Only a program with windows has a cursor to show.
    waitCursor_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (waitCursor_)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const QString begin = db.backend() == Backend::Sqlite
                              ? QStringLiteral("BEGIN IMMEDIATE")
                              : QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED");
    if (!db_.ExecuteSql(begin)) {
        // The destructor does not run for a constructor that throws.
        if (waitCursor_)
            QGuiApplication::restoreOverrideCursor();
        throw db_.lastFailure();
    }
    open_ = true;
    db_.inTransaction_ = true;
}

Database::Transaction::~Transaction() {
    if (open_) {
        db_.ExecuteSql(QStringLiteral("ROLLBACK"));
        db_.inTransaction_ = false;
    }
    if (waitCursor_)
        QGuiApplication::restoreOverrideCursor();
}

void Database::Transaction::commit() {
    if (!open_)
        return;
    open_ = false;
    db_.inTransaction_ = false;
    if (!db_.ExecuteSql(QStringLiteral("COMMIT"))) {
        const DbError error = db_.lastFailure();
        // A session lost with its COMMIT is over on the server: nothing to roll back.
        db_.commitInDoubt_ = error.isConnectionLost();
        if (!db_.commitInDoubt_)
            db_.ExecuteSql(QStringLiteral("ROLLBACK"));
        throw error;
    }
}

} // namespace kw
