#pragma once

#include "core/app_context.h"

#include <QString>
#include <QStringList>

// Encryption of the server connection: libpq's SSL modes, the connection options that
// carry them and the user's messages for a connection that TLS refused.
namespace kw {

inline const QString kSslPrefer = QStringLiteral("prefer");
inline const QString kSslRequire = QStringLiteral("require");
inline const QString kSslVerifyFull = QStringLiteral("verify-full");
// The modes offered, the default first.
inline const QStringList kSslModes{kSslPrefer, kSslRequire, kSslVerifyFull};

// The QPSQL connection options for `server`: the connect timeout, the SSL mode (an unknown
// one counts as "prefer") and, for "verify-full", the CA file.
QString ServerConnectOptions(const ServerSettings& server);

// Empty when the encryption settings can be used; otherwise what is wrong, for the user
// ("verify-full" without a readable CA file).
QString TlsSettingsProblem(const ServerSettings& server);

// How the user's text of a refusal by the encryption begins.
inline const QString kTlsRefusalLead =
    QStringLiteral("Połączenie z serwerem PostgreSQL zostało odrzucone: ");

// For a driver text that tells of a TLS failure (a certificate not signed by the chosen
// CA, one issued for another name, a server without encryption while it is required, an
// unreadable CA file): what happened and what to do, in Polish. Empty for any other text.
QString TlsFailureText(const QString& driverText, const ServerSettings& server);

} // namespace kw
