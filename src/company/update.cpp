/*
 * Checks a web server for a newer program version and fetches it. Updater::check downloads a small
 * INI control file for the chosen channel, ParseControlFile turns it into UpdateInfo (version,
 * news, program and package descriptions), and the outcome is announced as newVersion, upToDate,
 * checkFailed or unreachable. download then fetches either the bare program or the package,
 * depending on whether the program file can be replaced in place. It streams into a ".part" file
 * and checks size and SHA-256, then either swaps the executable (keeping a ".old" copy) or hands
 * on the package path. check and download call cancel first, so only one reply_ is active, and
 * cancel also deletes the partial file.
 */
#include "company/update.h"

#include "core/ini_file.h"
#include "core/version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace kw {

namespace {

// Carries the user-facing text as the exception message; controlFileArrived catches
// std::runtime_error and emits what() unchanged.
std::runtime_error problem(const QString& text) {
    return std::runtime_error(text.toStdString());
}

QString badControlFileText() {
    return QStringLiteral("Plik z informacją o wersji na serwerze aktualizacji jest niepoprawny.");
}

// A small INI text: "[section]" lines and "key=value" lines; blank lines and lines
// starting with ";" or "#" are left out. Anything else makes it no INI text.
std::map<QString, std::map<QString, QString>> parseIni(const QByteArray& bytes) {
    std::map<QString, std::map<QString, QString>> sections;
    QString section;
    bool any = false;
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) // a byte order mark some editors write
        text.remove(0, 1);
    // Splitting on '\n' alone is enough for CRLF files, because trimmed() drops the trailing '\r'.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // Section names and keys are lowercased, so "[Program]" and "[program]" fill the same map.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 covers a line with no '=' and a line with an empty key; a key=value line
        // before any section header is rejected too.
        if (equals <= 0 || section.isEmpty())
            throw problem(badControlFileText());
        // A repeated key overwrites the earlier value.
        sections[section][line.left(equals).trimmed().toLower()] = line.mid(equals + 1).trimmed();
        any = true;
    }
    // A text holding only blank lines, comments or section headers is rejected.
    if (!any)
        throw problem(badControlFileText());
    return sections;
}

bool sameServer(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Returns nullopt when the section is absent, but throws when it is present and incomplete or
// invalid.
std::optional<UpdateFile> fileFrom(const std::map<QString, std::map<QString, QString>>& ini,
                                   const QString& section, const QUrl& server) {
    const auto found = ini.find(section);
    if (found == ini.end())
        return std::nullopt;
    const auto& keys = found->second;
    const auto value = [&keys](const char* key) {
        const auto it = keys.find(QLatin1String(key));
        return it == keys.end() ? QString() : it->second;
    };
    UpdateFile file;
    const QString address = value("adres");
    file.url =
        address.startsWith(QLatin1Char('/')) ? server.resolved(QUrl(address)) : QUrl(address);
    if (!file.url.isValid() || address.isEmpty())
        throw problem(badControlFileText());
    // Even a full URL must point to the server the control file came from, so a control file
    // cannot direct the download elsewhere.
    if (!sameServer(file.url, server))
        throw problem(QStringLiteral("Plik z informacją o wersji wskazuje pobieranie z innego "
                                     "serwera niż serwer aktualizacji; aktualizacja odrzucona."));
    bool ok = false;
    // The size must parse and be positive. The hash is lowercased first, so uppercase hex is
    // accepted, and it must be exactly 64 hex digits.
    file.size = value("rozmiar").toLongLong(&ok);
    file.sha256 = value("sha256").toLower().toLatin1();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!ok || file.size <= 0 || !hex.match(QString::fromLatin1(file.sha256)).hasMatch())
        throw problem(badControlFileText());
    return file;
}

// Suffix of the backup copy that ReplaceProgramFile makes and RemoveOldProgram deletes.
const QString kOldSuffix = QStringLiteral(".old");

// The download's file name from its address, reduced to letters, digits and "._+-" so
// that it is safe to show in an installation command.
QString downloadFileName(const QUrl& url) {
    // Example: path "/x/Kwitolan 2.1.tar" gives "Kwitolan_2.1.tar"; a name like ".tar" becomes
    // "kwitolan.tar", and an empty name becomes "kwitolan".
    QString name = QFileInfo(url.path()).fileName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._+-]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("kwitolan"));
    return name;
}

QString failedInstallText() {
    return QStringLiteral(" Aktualizacja nie została zainstalowana.");
}

} // namespace

// Automatic checking is on when the key is missing.
bool AutoUpdateCheck(const IniFile& settings) {
    return settings.readBool(kUpdateSection, kUpdateAutoKey, true);
}

void SetAutoUpdateCheck(IniFile& settings, bool on) {
    settings.writeBool(kUpdateSection, kUpdateAutoKey, on);
}

// A "../share/kwitolan" folder beside the program folder marks a packaged install; replacesProgram
// then chooses the package over in-place replacement.
bool ProgramIsPackaged(const QString& programDir) {
    return QFileInfo(QDir(programDir).filePath(QStringLiteral("../share/kwitolan"))).isDir();
}

// A value without a host, e.g. "example.com" with no scheme (parsed as a path), falls back to
// kDefaultUpdateServer.
QUrl UpdateServer(const IniFile& settings) {
    const QString text =
        settings.readString(kUpdateSection, kUpdateServerKey, kDefaultUpdateServer).trimmed();
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl(kDefaultUpdateServer);
}

// The absolute path replaces any path in the server URL, so only scheme, host and port of the
// server are used.
QUrl ControlFileUrl(const QUrl& server, UpdateChannel channel) {
    return server.resolved(QUrl(channel == UpdateChannel::Stable
                                    ? QStringLiteral("/update/kwitolan/stable/kwitolan.ini")
                                    : QStringLiteral("/update/kwitolan/beta/kwitolan.ini")));
}

// Returns nullopt if any dot-separated part is empty or non-numeric. The shorter list is padded
// with zeros, so "1.2" equals "1.2.0" and "1.10" is greater than "1.9".
std::optional<int> CompareVersions(const QString& a, const QString& b) {
    const auto parts = [](const QString& text) -> std::optional<QList<qulonglong>> {
        QList<qulonglong> numbers;
        for (const QString& part : text.trimmed().split(QLatin1Char('.'))) {
            bool ok = false;
            const qulonglong n = part.toULongLong(&ok);
            // toULongLong would accept a leading "+", so it is rejected explicitly.
            if (!ok || part.isEmpty() || part.startsWith(QLatin1Char('+')))
                return std::nullopt;
            numbers.append(n);
        }
        return numbers;
    };
    auto x = parts(a);
    auto y = parts(b);
    if (!x || !y)
        return std::nullopt;
    while (x->size() < y->size())
        x->append(0);
    while (y->size() < x->size())
        y->append(0);
    for (int i = 0; i < x->size(); ++i)
        if ((*x)[i] != (*y)[i])
            return (*x)[i] < (*y)[i] ? -1 : 1;
    return 0;
}

UpdateInfo ParseControlFile(const QByteArray& text, const QUrl& server) {
    const auto ini = parseIni(text);
    UpdateInfo info;
    const auto program = ini.find(QStringLiteral("kwitolan"));
    if (program != ini.end()) {
        const auto version = program->second.find(QStringLiteral("wersja"));
        if (version != program->second.end())
            info.version = version->second;
    }
    // Comparing the version with itself only tests validity: a missing version (empty text) or a
    // non-numeric one gives nullopt.
    if (!CompareVersions(info.version, info.version))
        throw problem(badControlFileText());
    const auto news = ini.find(QStringLiteral("nowosci"));
    if (news != ini.end()) {
        // Keys of [nowosci] are line numbers; a non-numeric key becomes 0 through toInt and so
        // sorts before numbered lines.
        QMultiMap<int, QString> lines; // in the order of their numbers
        for (const auto& [key, value] : news->second)
            lines.insert(key.toInt(), value);
        info.whatsNew = QStringList(lines.values()).join(QLatin1Char('\n'));
    }
    const auto programFile = fileFrom(ini, QStringLiteral("program"), server);
    const auto packageFile = fileFrom(ini, QStringLiteral("pakiet"), server);
    // At least one of [program] and [pakiet] is required; the missing one stays a default
    // UpdateFile with an invalid URL.
    if (!programFile && !packageFile)
        throw problem(badControlFileText());
    if (programFile)
        info.program = *programFile;
    if (packageFile)
        info.package = *packageFile;
    return info;
}

bool UpdateFileMatches(const QString& path, const UpdateFile& expected) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != expected.size)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return hash.result().toHex() == expected.sha256;
}

bool ReplaceProgramFile(const QString& verifiedFile, const UpdateFile& expected,
                        const QString& target, QString* error) {
    // The new file goes next to the target so the final rename stays within one folder. It is
    // verified again after copying, given the target's permissions plus owner execute, and only
    // then does the rename replace the target.
    const QString fresh = target + QStringLiteral(".new");
    const QString old = target + kOldSuffix;
    QFile::remove(fresh);
    const auto fail = [&](const QString& text) {
        QFile::remove(fresh);
        if (error)
            *error = text;
        return false;
    };
    if (!QFile::copy(verifiedFile, fresh) || !UpdateFileMatches(fresh, expected))
        return fail(QStringLiteral("Nie można zapisać nowej wersji w folderze programu."));
    QFile::setPermissions(fresh, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    QFile::remove(old);
    // The current program is copied, not moved, so the target keeps existing until the rename
    // replaces it.
    if (!QFile::copy(target, old))
        return fail(QStringLiteral("Nie można zachować poprzedniej wersji programu."));
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(),
                            QFile::encodeName(target).toStdString(), code);
    if (code)
        return fail(QStringLiteral("Nie można zastąpić pliku programu."));
    return true;
}

void RemoveOldProgram(const QString& programFile) {
    QFile::remove(programFile + kOldSuffix);
}

// ---- Updater ----

Updater::Updater(QString programFile, SettingsFile settings, QObject* parent)
    : QObject(parent)
    , programFile_(std::move(programFile))
    , settings_(std::move(settings))
    , network_(std::make_unique<QNetworkAccessManager>()) {}

// Cancelling here stops a pending reply from calling back into a destroyed object and removes any
// partial file.
Updater::~Updater() {
    cancel();
}

// In-place replacement needs a non-packaged install and write access both to the folder, where
// ".new" and ".old" are created, and to the file itself.
bool Updater::replacesProgram() const {
    const QFileInfo program(programFile_);
    return !ProgramIsPackaged(program.absolutePath()) &&
           QFileInfo(program.absolutePath()).isWritable() && program.isWritable();
}

bool Updater::running() const {
    return reply_ != nullptr;
}

// Uses info_ from the last successful check; the chosen description may be empty when the control
// file lacked that section, which download rejects.
const UpdateFile& Updater::wantedFile() const {
    return replacesProgram() ? info_.program : info_.package;
}

// A set downloadFolder_ takes precedence over the cache location.
QString Updater::downloadFolder() const {
    if (!downloadFolder_.isEmpty())
        return QDir(downloadFolder_).absolutePath() + QLatin1Char('/');
    // The user's own cache, not the shared temporary folder: nobody else can swap a
    // verified file before it is installed.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/kwitolan/aktualizacja/");
}

QNetworkReply* Updater::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Kwitolan/") + ProgramVersionText());
    request.setTransferTimeout(timeoutMs_);
    // A redirect never leads to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    return network_->get(request);
}

void Updater::check(UpdateChannel channel) {
    cancel();
    // A valid server_ takes precedence over the settings. The server actually asked is kept so
    // that ParseControlFile checks download addresses against it.
    checkedServer_ = server_.isValid() ? server_ : UpdateServer(settings_());
    reply_ = get(ControlFileUrl(checkedServer_, channel));
    connect(reply_, &QNetworkReply::finished, this, &Updater::controlFileArrived);
}

void Updater::controlFileArrived() {
    // reply_ is cleared before any signal, so running() is false in slots and a slot calling check
    // or download does not abort this reply. The reply is deleted later because this slot runs
    // inside its signal.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT unreachable();
        return;
    }
    try {
        // At most 64 KiB is read; a longer control file is cut off and usually fails to parse.
        info_ = ParseControlFile(reply->read(64 * 1024), checkedServer_);
    } catch (const std::runtime_error& error) {
        Q_EMIT checkFailed(QString::fromStdString(error.what()));
        return;
    }
    // An unparsable own or remote version counts as equal, so it gives upToDate.
    if (CompareVersions(info_.version, ProgramVersionText()).value_or(0) > 0)
        Q_EMIT newVersion(info_);
    else
        Q_EMIT upToDate();
}

void Updater::download() {
    cancel();
    // The mode and file description are fixed when the download starts, so downloadFinished uses
    // them even if info_ or folder permissions change meanwhile.
    replacing_ = replacesProgram();
    wanted_ = wantedFile();
    const UpdateFile& wanted = wanted_;
    if (!wanted.url.isValid() || wanted.size <= 0) {
        Q_EMIT refused(QStringLiteral("Serwer aktualizacji nie udostępnia nowej wersji dla tej "
                                      "instalacji programu."));
        return;
    }
    const QString folder = downloadFolder();
    QDir().mkpath(folder);
    // The folder is limited to its owner.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    downloaded_ = folder + downloadFileName(wanted.url);
    // Data goes to a ".part" file and is renamed to downloaded_ only after verification.
    file_ = std::make_unique<QFile>(downloaded_ + QStringLiteral(".part"));
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file_.reset();
        Q_EMIT refused(QStringLiteral("Nie można zapisać pobieranego pliku w folderze %1.")
                           .arg(QDir::toNativeSeparators(folder)) +
                       failedInstallText());
        return;
    }
    received_ = 0;
    Q_EMIT progress(0);
    reply_ = get(wanted.url);
    connect(reply_, &QNetworkReply::readyRead, this, &Updater::downloadArrived);
    connect(reply_, &QNetworkReply::finished, this, &Updater::downloadFinished);
}

void Updater::downloadArrived() {
    const qint64 size = wanted_.size;
    const QByteArray piece = reply_->readAll();
    received_ += piece.size();
    // Stops once the total exceeds the described size, e.g. size 1000 with pieces of 600 and 500
    // stops at 1100 without writing the second piece.
    if (received_ > size) {
        refuseDownload(QStringLiteral("Pobrany plik jest większy niż opisany na serwerze.") +
                       failedInstallText());
        return;
    }
    if (file_->write(piece) != piece.size()) {
        refuseDownload(QStringLiteral("Nie można zapisać pobranego pliku.") + failedInstallText());
        return;
    }
    // For example 250 of 1000 bytes gives 25.
    Q_EMIT progress(qRound(double(received_) * 100.0 / double(size)));
}

void Updater::refuseDownload(const QString& message) {
    cancel();
    Q_EMIT refused(message);
}

void Updater::downloadFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    const UpdateFile& wanted = wanted_;
    // flush is checked before the file is closed, because a write error may only show up when
    // buffered data is written.
    const bool written = file_->flush() && file_->error() == QFileDevice::NoError;
    const QString part = file_->fileName();
    file_.reset();
    // A network error or a short file is reported as interrupted, separate from a refused download
    // whose content did not match.
    if (reply->error() != QNetworkReply::NoError || received_ < wanted.size) {
        QFile::remove(part);
        Q_EMIT interrupted();
        return;
    }
    if (!written || !UpdateFileMatches(part, wanted)) {
        QFile::remove(part);
        Q_EMIT refused((written ? QStringLiteral("Pobrany plik różni się od opisanego na serwerze "
                                                 "(rozmiar lub suma kontrolna SHA-256).")
                                : QStringLiteral("Nie można zapisać pobranego pliku.")) +
                       failedInstallText());
        return;
    }
    // QFile::rename does not overwrite, so an earlier copy with the same name is removed first.
    QFile::remove(downloaded_);
    if (!QFile::rename(part, downloaded_)) {
        QFile::remove(part);
        Q_EMIT refused(QStringLiteral("Nie można zapisać pobranego pliku.") + failedInstallText());
        return;
    }
    if (!replacing_) {
        Q_EMIT packageReady(downloaded_);
        return;
    }
    QString error;
    const bool replaced = ReplaceProgramFile(downloaded_, wanted, programFile_, &error);
    // The downloaded copy is deleted in both outcomes; ReplaceProgramFile worked on its own ".new"
    // copy.
    QFile::remove(downloaded_);
    if (!replaced) {
        Q_EMIT refused(error + failedInstallText());
        return;
    }
    Q_EMIT programReplaced(programFile_);
}

// The reply is disconnected before abort, because abort emits finished, which would otherwise
// reach controlFileArrived or downloadFinished after reply_ has been cleared. Any partial download
// file is deleted as well.
void Updater::cancel() {
    if (reply_) {
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (file_) {
        const QString part = file_->fileName();
        file_.reset();
        QFile::remove(part);
    }
}

} // namespace kw
