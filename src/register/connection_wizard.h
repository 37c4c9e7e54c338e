#pragma once

#include "core/app_context.h"

#include <QString>
#include <functional>

namespace kw {

class Database;

// What the connection wizard edits: the server mode and settings as typed (the host
// may carry a port as "host:port"), and whether the password may be remembered.
struct WizardFields {
    bool serverMode = false;
    QString host;
    QString login;
    QString password;
    QString database;
    bool rememberPassword = false;
    QString sslMode;     // libpq's "prefer", "require" or "verify-full"
    QString sslRootCert; // the CA file, for "verify-full"
};

// The decisions of the connection wizard, tested without its window. The password is
// kept in memory with the process-wide settings and never written to the settings
// file; only with the user's consent it goes to libpq's own password file.
class ConnectionWizard {
public:
    // `reloadMainWindow` runs the main window's activation body again (company settings
    // and register from the database now connected).
    // The server settings, the database file and the company id are those of `context`.
    ConnectionWizard(AppContext& context, Database& db, std::function<void()> reloadMainWindow);

    // The fields as the wizard shows them for the server settings `server`.
    static WizardFields currentFields(const ServerSettings& server);
    static ServerSettings serverSettings(const WizardFields& fields);

    // "Podłącz do bazy sieciowej": connects to the server database, creating the
    // database and its tables when missing, tells the user, reloads the main window
    // (unless opened from the company data window) and stores the settings. On any
    // failure the user is told why, nothing is written and the program is back on the
    // database file. True when connected (the wizard then closes with OK).
    bool connectToServer(const WizardFields& fields, bool openedFromCompanyData);

    // "Zapisz": stores the settings (never the password) and, with server mode off,
    // goes back to the database file and reloads the main window. With server mode on
    // the current connection stays; the settings take effect through
    // connectToServer or at the next start. Encryption settings that cannot be used
    // (verify-full without a readable CA file) are told and nothing is stored: false.
    bool save(const WizardFields& fields);

    static QString successMessage();

private:
    // Tells the user when the encryption settings of `fields` cannot be used.
    static bool tlsSettingsUsable(const WizardFields& fields);
    void backToDatabaseFile();
    void rememberPassword(const WizardFields& fields);

    AppContext& context_;
    Database& db_;
    std::function<void()> reloadMainWindow_;
};

// "Pomoc" / "Lokalizacja bazy": where the database file lies.
QString DatabaseFileLocationText(const QString& databaseFile);

} // namespace kw
