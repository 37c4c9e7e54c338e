#pragma once

#include "core/app_context.h"

#include <QString>
#include <optional>

namespace kw {

// libpq's own password file: the server password remembered between runs when the
// user agrees. The file is $PGPASSFILE or ~/.pgpass, written with mode 0600 (libpq
// ignores a file others can read); libpq reads it by itself whenever the program
// connects without a password in memory.
namespace PasswordStore {

QString path();
// Stores the password for the server and login (any database), replacing an older
// entry. False with `error` set when the file could not be written.
bool remember(const ServerSettings& server, QString* error = nullptr);
// Removes the entry of this server and login; other entries stay.
bool forget(const ServerSettings& server);
// True when the file holds an entry for this server and login.
bool remembers(const ServerSettings& server);

// One field of a password file line: ':' and '\' escaped with a backslash; and back.
QString escapeField(const QString& field);
QString unescapeField(const QString& field);

// The same in another file of this format (another service's passwords, kept apart
// from libpq's): the entry of a host, port and login, whatever the database field.
bool rememberIn(const QString& file, const ServerSettings& server, QString* error = nullptr);
bool forgetIn(const QString& file, const ServerSettings& server);
bool remembersIn(const QString& file, const ServerSettings& server);
// The password stored for the host, port and login; nothing when there is no entry.
std::optional<QString> findIn(const QString& file, const ServerSettings& server);

} // namespace PasswordStore
} // namespace kw
