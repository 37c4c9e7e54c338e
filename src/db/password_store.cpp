/*
 * Keeps password-file entries keyed by host, port and login, one line each, with '*' as the
 * database field. Each change reads the whole file, drops the lines starting with the entry's
 * prefix and writes the rest back through QSaveFile. A missing or unreadable file therefore reads
 * as empty, and a failed write leaves the old file as it was. The plain calls work on path(); the
 * In variants take any file of the same format.
 */
#include "db/password_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace kw::PasswordStore {
namespace {

// Fields in order host, port, database, login: host h, port 5432 and login u give "h:5432:*:u:",
// and the escaped password follows it on the same line.
QString entryPrefix(const ServerSettings& server) {
    return escapeField(server.host) + QLatin1Char(':') + QString::number(server.port) +
           QStringLiteral(":*:") + escapeField(server.login) + QLatin1Char(':');
}

QStringList readLines(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Trailing blank lines are dropped, so a rewrite does not carry them along in front of a newly
    // appended entry.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeLines(const QString& filePath, const QStringList& lines, QString* error) {
    QSaveFile file(filePath);
    // The new file is readable by its owner only from the start; it replaces the old
    // one in one step, so the password is never in a file others can read.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QStringList linesWithout(const QString& filePath, const ServerSettings& server, bool* found) {
    const QString prefix = entryPrefix(server);
    QStringList kept;
    for (const QString& line : readLines(filePath)) {
        // found is only ever set, never cleared; every caller starts it at false and passes a
        // valid pointer.
        if (line.startsWith(prefix))
            *found = true;
        else
            kept << line;
    }
    return kept;
}

} // namespace

QString path() {
    const QString configured = qEnvironmentVariable("PGPASSFILE");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : configured;
}

QString escapeField(const QString& field) {
    QString escaped;
    for (const QChar c : field) {
        // Both ':' and '\' get a backslash in front, so "a:b\c" becomes "a\:b\\c".
        if (c == QLatin1Char(':') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        // A line break would end the entry: it has no place in a field.
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            escaped += c;
    }
    return escaped;
}

QString unescapeField(const QString& field) {
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash takes the next character as it stands; a lone backslash at the very end is
        // kept.
        if (field.at(i) == QLatin1Char('\\') && i + 1 < field.size())
            ++i;
        text += field.at(i);
    }
    return text;
}

bool remember(const ServerSettings& server, QString* error) {
    return rememberIn(path(), server, error);
}

bool forget(const ServerSettings& server) {
    return forgetIn(path(), server);
}

bool remembers(const ServerSettings& server) {
    return remembersIn(path(), server);
}

bool rememberIn(const QString& file, const ServerSettings& server, QString* error) {
    bool found = false;
    QStringList lines = linesWithout(file, server, &found);
    // Any older entry was already dropped by linesWithout, so the new one goes at the end and the
    // file holds one line for this server and login.
    lines << entryPrefix(server) + escapeField(server.password);
    return writeLines(file, lines, error);
}

bool forgetIn(const QString& file, const ServerSettings& server) {
    bool found = false;
    const QStringList lines = linesWithout(file, server, &found);
    // Nothing is written when no entry matched, so forgetting never creates the file.
    return !found || writeLines(file, lines, nullptr);
}

bool remembersIn(const QString& file, const ServerSettings& server) {
    bool found = false;
    linesWithout(file, server, &found);
    return found;
}

std::optional<QString> findIn(const QString& file, const ServerSettings& server) {
    const QString prefix = entryPrefix(server);
    for (const QString& line : readLines(file))
        if (line.startsWith(prefix))
            return unescapeField(line.mid(prefix.size()));
    return std::nullopt;
}

} // namespace kw::PasswordStore
