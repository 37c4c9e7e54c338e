#pragma once

#include "core/ini_file.h"

#include <QString>
#include <memory>

namespace kw {

// How to reach the shared server database. The password is never stored in the
// settings file: it lives in memory for the run (asked for, or taken from libpq's
// own password file and environment when left empty).
struct ServerSettings {
    bool serverMode = false;
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString login = QStringLiteral("postgres");
    QString password;
    QString database = QStringLiteral("KwitolanBP");
    // How the connection is encrypted: libpq's sslmode "prefer", "require" or
    // "verify-full"; for "verify-full" the file of the certificate authority (CA) that
    // signed the server's certificate.
    QString sslMode = QStringLiteral("prefer");
    QString sslRootCert;
};

// Splits "host:port" as kept in the settings file; a missing or bad port gives 5432.
void splitHostAndPort(const QString& text, QString* host, int* port);
QString joinHostAndPort(const QString& host, int port);

// Where the data lives: the folder the environment variable names, else the per-user
// folder "Kwitolan Biuro Plus" under `perUserBase`. Never the program's own folder, so
// rebuilding or removing a build folder or reinstalling never touches the data.
QString chooseDataFolder(const QString& envOverride, const QString& perUserBase);

// Copies the data an older version kept in the program's own folder (a build folder:
// "baza.sqlite" and its INI files) into the data folder, when the data folder has no
// database yet; nothing is overwritten and the old files stay where they are.
void AdoptDataLeftInProgramFolder(const QString& programDir, const QString& dataDir);

// Process-wide values: the folders, the settings files, the server settings and the
// loaded company record id. Lives for the whole run.
class AppContext {
public:
    static AppContext& instance();

    // Decides the folders for a program living in `programDir`, creates them, copies
    // shipped templates the user does not have yet and opens the settings file.
    void initialise(const QString& programDir);

    const QString& programDir() const { return programDir_; }
    const QString& dataDir() const { return dataDir_; }           // ends with "/"
    const QString& templatesDir() const { return templatesDir_; } // ends with "/"
    QString databaseFile() const { return dataDir_ + QStringLiteral("baza.sqlite"); }
    QString gridIniPath() const { return dataDir_ + QStringLiteral("ustawienia_grid.ini"); }
    IniFile& settings();

    ServerSettings& server() { return server_; }
    const ServerSettings& server() const { return server_; }
    // Reads and writes the "MSSQL" section (never the password). A password left in
    // the file by an older version ("MSSQL_haslo") is taken into memory once and
    // removed from the file.
    void readServerSettings();
    void writeServerSettings();

    int companyId() const { return companyId_; }
    void setCompanyId(int id) { companyId_ = id; }

private:
    void takeLegacyPassword();

    QString programDir_;
    QString dataDir_;
    QString templatesDir_;
    std::unique_ptr<IniFile> settings_;
    ServerSettings server_;
    int companyId_ = -1;
};

inline AppContext& app() {
    return AppContext::instance();
}

} // namespace kw
