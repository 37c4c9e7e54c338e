/*
 * Builds the QPSQL connection options for the chosen SSL mode, checks verify-full settings before
 * connecting, and turns driver error texts about TLS into Polish advice for the user. modeOf makes
 * an unset or unknown mode count as prefer everywhere, so the options, the settings check and the
 * failure texts agree. Only verify-full passes a CA file, and only then is that file checked.
 */
#include "db/server_tls.h"

#include <QDir>
#include <QFileInfo>

namespace kw {
namespace {

// Example: an empty mode is not in kSslModes, so it becomes "prefer".
QString modeOf(const ServerSettings& server) {
    return kSslModes.contains(server.sslMode) ? server.sslMode : kSslPrefer;
}

// A value of a libpq connection string: quoted, with its quotes and backslashes escaped.
QString conninfoValue(const QString& value) {
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
    // Example: C:\ca's.pem becomes 'C:\\ca\'s.pem'.
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Case-insensitive substring test.
bool mentions(const QString& text, const char* what) {
    return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

} // namespace

// Example: verify-full with file /etc/ca.pem gives
// "connect_timeout=5;sslmode=verify-full;sslrootcert='/etc/ca.pem'". For other modes the options
// stop after sslmode.
QString ServerConnectOptions(const ServerSettings& server) {
    const QString mode = modeOf(server);
    QString options = QStringLiteral("connect_timeout=5;sslmode=") + mode;
    if (mode == kSslVerifyFull)
        options += QStringLiteral(";sslrootcert=") + conninfoValue(server.sslRootCert);
    return options;
}

// The checks run in order (empty path, a ";" in the path, a file that cannot be read) and the
// first one that fails decides the message. An empty result means the settings can be used.
QString TlsSettingsProblem(const ServerSettings& server) {
    if (modeOf(server) != kSslVerifyFull)
        return {};
    const QString file = server.sslRootCert;
    if (file.isEmpty())
        return QStringLiteral("Przy sprawdzaniu certyfikatu serwera (verify-full) trzeba wskazać "
                              "plik urzędu certyfikacji (CA), który podpisał certyfikat serwera. "
                              "Plik ten otrzymasz od administratora serwera.");
    // The driver takes its options separated by ";": such a name cannot be handed on.
    if (file.contains(QLatin1Char(';')))
        return QStringLiteral("Ścieżka pliku urzędu certyfikacji (CA) \"") +
               QDir::toNativeSeparators(file) +
               QStringLiteral("\" zawiera znak \";\". Przenieś plik do folderu, którego "
                              "nazwa nie zawiera tego znaku, i wskaż go ponownie.");
    // isFile rejects directories as well as missing paths.
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("Nie można odczytać pliku urzędu certyfikacji (CA) \"") +
               QDir::toNativeSeparators(file) +
               QStringLiteral("\". Sprawdź, czy plik istnieje, i wskaż go ponownie.");
    return {};
}

// The specific phrases are tested before the bare "SSL", which also appears inside them. For
// example, "server does not support SSL" gets the no-encryption advice rather than the generic
// one. Matching ignores letter case.
QString TlsFailureText(const QString& driverText, const ServerSettings& server) {
    const QString& lead = kTlsRefusalLead;
    if (mentions(driverText, "certificate verify failed"))
        return lead + QStringLiteral("certyfikat serwera nie jest podpisany przez wybrany urząd "
                                     "certyfikacji (CA). Może to nie być właściwy serwer. "
                                     "Sprawdź, czy wybrano plik CA otrzymany od administratora "
                                     "tego serwera.");
    if (mentions(driverText, "does not match host name"))
        return lead + QStringLiteral("certyfikat serwera nie jest wystawiony na nazwę \"") +
               server.host +
               QStringLiteral("\". Wpisz nazwę serwera taką, jaka jest w jego certyfikacie, "
                              "albo poproś administratora o właściwy certyfikat.");
    if (mentions(driverText, "does not support SSL"))
        return lead + QStringLiteral("serwer nie obsługuje szyfrowania, a ustawienia wymagają "
                                     "połączenia szyfrowanego. Włącz szyfrowanie na serwerze "
                                     "(ssl = on) albo zmień tryb szyfrowania.");
    // Any text containing "root certificate" lands here.
    if (mentions(driverText, "root certificate file") || mentions(driverText, "root certificate"))
        return lead + QStringLiteral("nie można odczytać pliku urzędu certyfikacji (CA) \"") +
               QDir::toNativeSeparators(server.sslRootCert) +
               QStringLiteral("\". Wskaż plik CA otrzymany od administratora serwera.");
    if (mentions(driverText, "SSL"))
        return lead + QStringLiteral("nie udało się nawiązać połączenia szyfrowanego. Sprawdź "
                                     "ustawienia szyfrowania w kreatorze połączenia.");
    // An empty text tells the caller the failure was not about TLS.
    return {};
}

} // namespace kw
