/*
 * Decides where a run keeps its data, prepares that folder, and maps the "MSSQL" section of the
 * settings file to ServerSettings. initialise picks the data folder, creates the templates folder,
 * adopts data left in the program folder and copies shipped templates. Only then does it open the
 * settings file and read the server settings, so an adopted settings file is the one read. Host
 * and port share one key, joined and split by the two helpers.
 */
#include "core/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kw {
namespace {
const char* const kPerUserFolder = "Kwitolan Biuro Plus";

// cleanPath drops a trailing slash, so the result ends in exactly one: "a/b/" and "a/b" both give
// "a/b/".
QString withSlash(QString path) {
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Copies the shipped templates the user does not have yet; an existing template is
// never overwritten, so edited templates survive a reinstall.
void copyMissingTemplates(const QString& fromDir, const QString& toDir) {
    // Copying a folder onto itself is skipped. A missing source folder lists no files, so nothing
    // is copied.
    if (QDir(fromDir).absolutePath() == QDir(toDir).absolutePath())
        return;
    const QStringList files = QDir(fromDir).entryList({QStringLiteral("*.kwr")}, QDir::Files);
    for (const QString& name : files)
        if (!QFile::exists(toDir + name))
            QFile::copy(fromDir + name, toDir + name);
}
} // namespace

// A split happens only at a colon after the first character that is followed by a number from 1 to
// 65535. So "db:6543" gives "db" and 6543, while "db:x" stays whole with port 5432. A blank text
// gives "localhost".
void splitHostAndPort(const QString& text, QString* host, int* port) {
    *port = 5432;
    *host = text.trimmed();
    const int colon = host->lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = host->mid(colon + 1).toInt(&ok);
        if (ok && p > 0 && p < 65536) {
            *port = p;
            host->truncate(colon);
        }
    }
    if (host->isEmpty())
        *host = QStringLiteral("localhost");
}

QString joinHostAndPort(const QString& host, int port) {
    // The default port is left out, so splitting the joined text gives the pair back for a host
    // without a colon; "db" with 6543 gives "db:6543".
    return port == 5432 ? host : host + QLatin1Char(':') + QString::number(port);
}

QString chooseDataFolder(const QString& envOverride, const QString& perUserBase) {
    if (!envOverride.trimmed().isEmpty())
        return withSlash(envOverride.trimmed());
    return withSlash(perUserBase + QLatin1Char('/') + QLatin1String(kPerUserFolder));
}

void AdoptDataLeftInProgramFolder(const QString& programDir, const QString& dataDir) {
    const QDir from(programDir);
    const QDir to(dataDir);
    const QString database = QStringLiteral("baza.sqlite");
    // Once a database lies in the data folder, every later call returns here.
    if (from.absolutePath() == to.absolutePath() || to.exists(database) || !from.exists(database))
        return;
    for (const char* name : {"ustawienia.ini", "ustawienia_grid.ini", "kody.ini", "log.txt"}) {
        const QString file = QLatin1String(name);
        if (from.exists(file) && !to.exists(file))
            QFile::copy(from.filePath(file), to.filePath(file));
    }
    // The database last: a folder holding it counts as adopted.
    QFile::copy(from.filePath(database), to.filePath(database));
}

AppContext& AppContext::instance() {
    // A function-local static, built on the first call and kept until the process ends.
    static AppContext context;
    return context;
}

void AppContext::initialise(const QString& programDir) {
    programDir_ = withSlash(programDir);
    dataDir_ =
        chooseDataFolder(qEnvironmentVariable("KWITOLAN_DATA_DIR"),
                         QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    templatesDir_ = dataDir_ + QStringLiteral("wydruki/rachunki/");
    // mkpath also creates the data folder itself, which AdoptDataLeftInProgramFolder needs as its
    // copy target.
    QDir().mkpath(templatesDir_);
    // When the environment names the data folder, nothing is pulled from the program folder.
    if (qEnvironmentVariable("KWITOLAN_DATA_DIR").trimmed().isEmpty())
        AdoptDataLeftInProgramFolder(programDir_, dataDir_);
    // Templates shipped beside the program, or in the shared data folder of an installed one.
    copyMissingTemplates(programDir_ + QStringLiteral("wydruki/rachunki/"), templatesDir_);
    // Because existing templates are kept, a template found in both sources comes from the program
    // folder.
    copyMissingTemplates(programDir_ + QStringLiteral("../share/kwitolan/wydruki/rachunki/"),
                         templatesDir_);
    settings_ = std::make_unique<IniFile>(dataDir_ + QStringLiteral("ustawienia.ini"));
    readServerSettings();
    companyId_ = -1;
}

IniFile& AppContext::settings() {
    if (!settings_) // before initialise (tests of single pieces): an empty in-memory file
        settings_ = std::make_unique<IniFile>(QString());
    return *settings_;
}

void AppContext::readServerSettings() {
    const IniFile& ini = settings();
    const QString section = QStringLiteral("MSSQL");
    server_.serverMode = ini.readBool(section, QStringLiteral("MSSQL"), false);
    // The port is read from the host key; it has no key of its own.
    splitHostAndPort(
        ini.readString(section, QStringLiteral("MSSQL_host"), QStringLiteral("localhost")),
        &server_.host, &server_.port);
    server_.login =
        ini.readString(section, QStringLiteral("MSSQL_login"), QStringLiteral("postgres"));
    server_.database =
        ini.readString(section, QStringLiteral("MSSQL_Database"), QStringLiteral("KwitolanBP"));
    server_.sslMode =
        ini.readString(section, QStringLiteral("MSSQL_sslmode"), QStringLiteral("prefer"))
            .trimmed();
    server_.sslRootCert = ini.readString(section, QStringLiteral("MSSQL_sslrootcert")).trimmed();
    takeLegacyPassword();
}

void AppContext::takeLegacyPassword() {
    // Older versions kept the password in the file in the clear: it is used for this
    // run and removed from the file at once.
    IniFile& ini = settings();
    const QString section = QStringLiteral("MSSQL");
    const QString key = QStringLiteral("MSSQL_haslo");
    if (!ini.hasKey(section, key))
        return;
    const QString legacy = ini.readString(section, key);
    // An empty value leaves the password already in memory as it is, yet the key is erased either
    // way.
    if (!legacy.isEmpty())
        server_.password = legacy;
    ini.eraseKey(section, key);
}

void AppContext::writeServerSettings() {
    IniFile& ini = settings();
    const QString section = QStringLiteral("MSSQL");
    ini.writeValues(section,
                    {{QStringLiteral("MSSQL"), IniFile::boolText(server_.serverMode)},
                     {QStringLiteral("MSSQL_host"), joinHostAndPort(server_.host, server_.port)},
                     {QStringLiteral("MSSQL_login"), server_.login},
                     {QStringLiteral("MSSQL_Database"), server_.database},
                     {QStringLiteral("MSSQL_sslmode"), server_.sslMode},
                     {QStringLiteral("MSSQL_sslrootcert"), server_.sslRootCert}});
    // The password never goes to the file; a key left by an older version goes away.
    ini.eraseKey(section, QStringLiteral("MSSQL_haslo"));
}

} // namespace kw
