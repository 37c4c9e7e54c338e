/*
 * Carries out the connection wizard's decisions on the shared AppContext and Database, without a
 * window. Typed fields become ServerSettings through serverSettings, and those are checked for
 * usable TLS before any connect or save. connectToServer disconnects, opens the server and creates
 * its schema, falling back to the database file on each failure. Only after success does it store
 * the settings through save. Messages go through prompter() and ShowInfo.
 */
#include "register/connection_wizard.h"

#include "core/messages.h"
#include "core/prompter.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/password_store.h"
#include "db/schema.h"
#include "db/server_tls.h"

namespace kw {
namespace {
const QString kCaption = QStringLiteral("UWAGA");
} // namespace

ConnectionWizard::ConnectionWizard(AppContext& context, Database& db,
                                   std::function<void()> reloadMainWindow)
    : context_(context)
    , db_(db)
    , reloadMainWindow_(std::move(reloadMainWindow)) {}

WizardFields ConnectionWizard::currentFields(const ServerSettings& server) {
    WizardFields fields;
    fields.serverMode = server.serverMode;
    // The port is joined into the host text, so serverSettings's splitHostAndPort reads the same
    // value back.
    fields.host = joinHostAndPort(server.host, server.port);
    fields.login = server.login;
    fields.password = server.password;
    fields.database = server.database;
    // Whether the password is remembered is asked of the password store, not of the settings.
    fields.rememberPassword = PasswordStore::remembers(server);
    fields.sslMode = server.sslMode;
    fields.sslRootCert = server.sslRootCert;
    return fields;
}

ServerSettings ConnectionWizard::serverSettings(const WizardFields& fields) {
    ServerSettings server;
    server.serverMode = fields.serverMode;
    splitHostAndPort(fields.host, &server.host, &server.port);
    server.login = fields.login.trimmed();
    server.password = fields.password;
    server.database = fields.database.trimmed();
    // An empty or unknown mode falls back to kSslPrefer, so stored settings always hold one of
    // kSslModes.
    server.sslMode = kSslModes.contains(fields.sslMode) ? fields.sslMode : kSslPrefer;
    server.sslRootCert = fields.sslRootCert.trimmed();
    return server;
}

bool ConnectionWizard::tlsSettingsUsable(const WizardFields& fields) {
    const QString problem = TlsSettingsProblem(serverSettings(fields));
    if (problem.isEmpty())
        return true;
    prompter().message(kCaption, problem, MessageIcon::Warning);
    return false;
}

QString ConnectionWizard::successMessage() {
    return QStringLiteral("Połączenie z bazą zostało nawiązane pomyślnie.");
}

bool ConnectionWizard::connectToServer(const WizardFields& fields, bool openedFromCompanyData) {
    if (!tlsSettingsUsable(fields))
        return false;
    ConnectionSettings settings;
    settings.sqliteFile = context_.databaseFile();
    settings.server = serverSettings(fields);
    // Forced on: connecting always means server mode, even when the fields still have it off.
    settings.server.serverMode = true;
    db_.Disconnect();
    try {
        if (!db_.open(settings)) {
            // A missing database is created below; a server that does not answer or
            // refuses the login ends here with the connection message.
            const QString error = db_.lastError();
            // A server that answers but lacks the database goes on to CreateServerSchema, which
            // creates it.
            if (!db_.serverAnswers()) {
                db_.failConnection(error);
                // Each failure path returns to the database file, so the program is never left
                // without a connection.
                backToDatabaseFile();
                return false;
            }
        }
        CreateServerSchema(db_);
    } catch (const DbError& error) {
        // No right to create databases, a name the server cannot hold, a refused step.
        ShowDbFailure(db_, error, DbTask::Connect,
                      QStringLiteral("Nie udało się przygotować bazy danych na serwerze."));
        backToDatabaseFile();
        return false;
    }
    ShowInfo(successMessage(), kCaption);
    // The context takes the new settings only after success, so a failure leaves the previous
    // server settings in place.
    context_.server() = settings.server;
    WizardFields connected = fields;
    // save with server mode on returns before reconnecting to the file, keeping the fresh
    // connection. It checks TLS again and stores or forgets the password.
    connected.serverMode = true;
    save(connected);
    if (!openedFromCompanyData) {
        context_.setCompanyId(-1);
        if (reloadMainWindow_)
            reloadMainWindow_();
    }
    return true;
}

bool ConnectionWizard::save(const WizardFields& fields) {
    // Only server mode checks TLS; with it off, the encryption fields are stored as serverSettings
    // normalised them.
    if (fields.serverMode && !tlsSettingsUsable(fields))
        return false;
    context_.server() = serverSettings(fields);
    context_.writeServerSettings();
    rememberPassword(fields);
    if (fields.serverMode)
        return true;
    ConnectionSettings file;
    file.sqliteFile = context_.databaseFile();
    // The main window is reloaded only when the file connection succeeds.
    if (db_.Connect(file, false)) {
        context_.setCompanyId(-1);
        if (reloadMainWindow_)
            reloadMainWindow_();
    }
    return true;
}

void ConnectionWizard::rememberPassword(const WizardFields& fields) {
    // The mode check comes after this, so with server mode off nothing is forgotten, and a
    // password remembered earlier stays in the store.
    const ServerSettings server = serverSettings(fields);
    if (!fields.serverMode)
        return;
    if (!fields.rememberPassword) {
        PasswordStore::forget(server);
        return;
    }
    QString error;
    if (!PasswordStore::remember(server, &error))
        prompter().message(kCaption,
                           QStringLiteral("Nie udało się zapamiętać hasła w pliku \"") +
                               PasswordStore::path() + QStringLiteral("\".\n\n") + error,
                           MessageIcon::Warning);
}

void ConnectionWizard::backToDatabaseFile() {
    // Server mode is switched off in the context only; nothing is written to the settings file
    // here.
    context_.server().serverMode = false;
    ConnectionSettings file;
    file.sqliteFile = context_.databaseFile();
    db_.Connect(file, false);
}

QString DatabaseFileLocationText(const QString& databaseFile) {
    return QStringLiteral("Lokalizacja bazy: ") + databaseFile;
}

} // namespace kw
