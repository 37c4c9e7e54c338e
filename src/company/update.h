#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// Program updates: the channel's control file on the update server says which version
// is published, what is new and where its files lie with their size and SHA-256; a
// download is installed only after both match. The control file format is described in
// docs/aktualizacje.md.
namespace kw {

class IniFile;

enum class UpdateChannel { Stable, Test };

// The settings INI file: section "Faktualizuj".
inline const QString kUpdateSection = QStringLiteral("Faktualizuj");
inline const QString kUpdateAutoKey = QStringLiteral("CBAuto_Aktualizacja");
inline const QString kUpdateServerKey = QStringLiteral("Serwer");
inline const QString kDefaultUpdateServer = QStringLiteral("https://aktualizacje.kwitolan.pl");

bool AutoUpdateCheck(const IniFile& settings);
void SetAutoUpdateCheck(IniFile& settings, bool on);
// The update server's address (scheme, host and optional port).
QUrl UpdateServer(const IniFile& settings);
// The control file of a channel on the server.
QUrl ControlFileUrl(const QUrl& server, UpdateChannel channel);

// Compares dotted version numbers part by part as numbers ("1.10" is after "1.9"); a
// missing part counts as 0. Nothing when either is not such a number.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// One file the control file offers.
struct UpdateFile {
    QUrl url;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

// What a channel publishes.
struct UpdateInfo {
    QString version;
    QString whatsNew;
    UpdateFile program; // the executable, for a program kept in a writable folder
    UpdateFile package; // the Debian package, for an installed program
};

// Reads a control file fetched from `server`. Throws std::runtime_error with a Polish
// message when it is not INI, lacks the version or a file, has a version that is no
// number, an invalid size or checksum, or names a download on another server.
UpdateInfo ParseControlFile(const QByteArray& text, const QUrl& server);

// Whether `file` (already downloaded) has the size and SHA-256 the control file gives.
bool UpdateFileMatches(const QString& path, const UpdateFile& expected);

// Whether the program in `programDir` is an installed package (its shared data lies in
// ../share/kwitolan beside it): the package manager owns its files, so an update comes
// as a package and the executable is never replaced in place.
bool ProgramIsPackaged(const QString& programDir);

// Puts a verified new executable in place of `target`: the new file is written beside it,
// checked once more against `expected` and renamed over it; the old one is kept as
// `target` + ".old" until the new one starts (RemoveOldProgram). False, with nothing
// replaced, when a step fails.
bool ReplaceProgramFile(const QString& verifiedFile, const UpdateFile& expected,
                        const QString& target, QString* error);
// Removes the ".old" copy that the last update left beside the program.
void RemoveOldProgram(const QString& programFile);

// One update run: fetch the control file, report a newer version, download on request
// with progress, verify and install. Signals report each step; a failure ends the run.
class Updater : public QObject {
    Q_OBJECT
public:
    // The settings file naming the update server, as it is at a check.
    using SettingsFile = std::function<const IniFile&()>;
    // `programFile`: the running executable, which an update replaces.
    Updater(QString programFile, SettingsFile settings, QObject* parent = nullptr);
    ~Updater() override;

    // The update server; by default the one the settings name, read at each check.
    void setServer(const QUrl& server) { server_ = server; }
    // Where downloads go; by default a private folder of the user's cache.
    void setDownloadFolder(const QString& folder) { downloadFolder_ = folder; }
    // How long a request may stay silent before it counts as failed.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    // Whether the program's folder can be written, so that the executable is replaced;
    // otherwise the package is downloaded for the system's installer.
    bool replacesProgram() const;

    void check(UpdateChannel channel);
    // Continues after newVersion: downloads, verifies and installs.
    void download();
    // Stops the run (declined or closed); nothing is installed.
    void cancel();
    bool running() const;

    const UpdateInfo& info() const { return info_; }
    // The verified download (the package for an installed program).
    const QString& downloadedFile() const { return downloaded_; }

Q_SIGNALS:
    // The control file could not be fetched (no connection, no answer, no such file).
    void unreachable();
    // The control file arrived but cannot be used (the message says why).
    void checkFailed(const QString& message);
    void upToDate();
    void newVersion(const UpdateInfo& info);
    void progress(int percent);
    // The download stopped before its end (the connection broke or the server did not
    // answer); nothing is installed.
    void interrupted();
    // The download arrived but was not installed (wrong size or checksum, cannot be
    // written or replaced).
    void refused(const QString& message);
    // The new executable is in place; the program should end and start it.
    void programReplaced(const QString& programFile);
    // The verified package lies at `path` for the system's installer.
    void packageReady(const QString& path);

private:
    void controlFileArrived();
    void downloadArrived();
    void downloadFinished();
    void refuseDownload(const QString& message);
    QNetworkReply* get(const QUrl& url);
    const UpdateFile& wantedFile() const;
    QString downloadFolder() const;

    QString programFile_;
    SettingsFile settings_;
    QUrl server_;
    QUrl checkedServer_; // the server of the current run
    QString downloadFolder_;
    UpdateFile wanted_;      // the file being downloaded
    bool replacing_ = false; // whether it replaces the program (else: a package)
    int timeoutMs_ = 15000;
    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QFile> file_;
    UpdateInfo info_;
    QString downloaded_;
    qint64 received_ = 0;
};

} // namespace kw
