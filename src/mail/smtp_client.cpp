/*
 * Sends one prepared message to an SMTP server with a single blocking libcurl transfer and turns
 * the outcome into an SmtpResult. SendSmtp builds the server URL, the envelope sender and the
 * recipient list. It points libcurl's read callback at an Upload cursor that walks the message
 * bytes. The transfer-info callback asks the caller's SmtpProgress whether to go on. After
 * curl_easy_perform returns, failureOf maps the libcurl code to an SmtpFailure, SmtpFailureText
 * gives its Polish message, and libcurl's own error text is kept as the detail.
 */
#include "mail/smtp_client.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace kw {

namespace {

// Seconds libcurl may spend establishing the connection; running out ends in a timeout, which
// failureOf reports as Unreachable.
constexpr long kConnectTimeoutSeconds = 20;
// Together with a low-speed limit of 1 byte per second, a transfer that moves less than that for
// this many seconds is aborted as a timeout.
constexpr long kStalledSeconds = 60;

// Cursor shared by both callbacks: the message, how many of its bytes libcurl has taken so far,
// and the caller's progress function. It lives on SendSmtp's stack, which is enough because
// curl_easy_perform blocks until the transfer ends.
struct Upload {
    const QByteArray* data = nullptr;
    qint64 sent = 0;
    const SmtpProgress* progress = nullptr;
};

// libcurl read callback that copies the next slice of the message into libcurl's buffer and
// advances the cursor; returning 0 tells libcurl the upload is complete. For example, a 10000-byte
// message with a 16384-byte buffer gives one call returning 10000, then one returning 0.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qint64 left = upload->data->size() - upload->sent;
    // The remaining count is clamped at zero before the cast, so a finished cursor yields 0 rather
    // than a huge size_t.
    const size_t chunk = std::min(size * count, static_cast<size_t>(std::max<qint64>(0, left)));
    std::memcpy(buffer, upload->data->constData() + upload->sent, chunk);
    upload->sent += static_cast<qint64>(chunk);
    return chunk;
}

// libcurl's own byte counters are ignored in favour of the Upload cursor, so the caller sees
// message bytes rather than protocol traffic. A nonzero return makes libcurl abort with
// CURLE_ABORTED_BY_CALLBACK, which maps to Cancelled.
int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* upload = static_cast<Upload*>(user);
    // An empty std::function (the default argument) means nobody listens, so the transfer simply
    // goes on.
    if (!*upload->progress)
        return 0;
    return (*upload->progress)(upload->sent, upload->data->size()) ? 0 : 1;
}

QByteArray serverUrl(const MailSettings& settings) {
    const QByteArray scheme = settings.security == SmtpSecurity::SslTls ? "smtps" : "smtp";
    QString host = settings.host.trimmed();
    // A host containing a colon that is not already bracketed is wrapped in brackets, so the colon
    // before the port stays unambiguous in the URL.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    return scheme + "://" + host.toUtf8() + ':' + QByteArray::number(settings.port);
}

// Any libcurl code not listed here becomes Other. errorText is the buffer libcurl fills through
// CURLOPT_ERRORBUFFER.
SmtpFailure failureOf(CURLcode code, const char* errorText) {
    switch (code) {
    case CURLE_OK:
        return SmtpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpFailure::Unreachable;
    case CURLE_LOGIN_DENIED:
        return SmtpFailure::LoginRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return SmtpFailure::CertificateUntrusted;
    case CURLE_USE_SSL_FAILED:
        return SmtpFailure::NoEncryption;
    case CURLE_ABORTED_BY_CALLBACK:
        return SmtpFailure::Cancelled;
    case CURLE_SEND_ERROR:
        // libcurl's text for a refused RCPT TO or MAIL FROM.
        if (std::strncmp(errorText, "RCPT failed", 11) == 0 ||
            std::strncmp(errorText, "MAIL failed", 11) == 0)
            return SmtpFailure::RecipientRefused;
        return SmtpFailure::Other;
    default:
        return SmtpFailure::Other;
    }
}

// call_once makes the process-wide libcurl initialisation happen exactly once, even when several
// worker threads start sending at the same time.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

// The server is shown as the host and port exactly as configured, e.g. "host:587", without the
// brackets serverUrl may add.
QString SmtpFailureText(SmtpFailure failure, const MailSettings& settings) {
    const QString server = settings.host + QLatin1Char(':') + QString::number(settings.port);
    switch (failure) {
    case SmtpFailure::None:
        return QStringLiteral("Wysłano");
    case SmtpFailure::Unreachable:
        return QStringLiteral("Nie można połączyć się z serwerem poczty %1. Sprawdź adres i port "
                              "serwera oraz połączenie z siecią.")
            .arg(server);
    case SmtpFailure::LoginRefused:
        return QStringLiteral("Serwer poczty %1 nie przyjął loginu lub hasła.").arg(server);
    case SmtpFailure::RecipientRefused:
        return QStringLiteral("Serwer poczty odrzucił adres odbiorcy (lub nadawcy). Sprawdź "
                              "adresy e-mail.");
    case SmtpFailure::CertificateUntrusted:
        return QStringLiteral("Certyfikat serwera poczty %1 nie jest zaufany: połączenie nie jest "
                              "bezpieczne, wiadomości nie wysłano.")
            .arg(server);
    case SmtpFailure::NoEncryption:
        return QStringLiteral("Serwer poczty %1 nie obsługuje szyfrowania STARTTLS.").arg(server);
    case SmtpFailure::Cancelled:
        return QStringLiteral("Wysyłanie przerwano.");
    case SmtpFailure::Other:
        return QStringLiteral("Nie udało się wysłać wiadomości przez serwer poczty %1.")
            .arg(server);
    }
    // Reached only for a value outside the enumerators; gives an empty text.
    return {};
}

// libcurl keeps pointers to the error buffer, the recipient list and the Upload cursor, so all
// three are locals that stay alive until curl_easy_perform has returned.
SmtpResult SendSmtp(const SmtpJob& job, const SmtpProgress& progress) {
    initialiseCurl();
    SmtpResult result;
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    // With no handle there is no libcurl text, so the result is Other with an empty detail.
    if (!curl) {
        result.message = SmtpFailureText(SmtpFailure::Other, job.settings);
        return result;
    }
    CURL* c = curl.get();
    // Zero-initialised so that an empty first byte afterwards means libcurl wrote nothing, and
    // curl_easy_strerror is used instead.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = serverUrl(job.settings);
    // The envelope sender is wrapped in angle brackets, the form MAIL FROM takes; recipients get
    // the same treatment below.
    const QByteArray from = '<' + job.envelopeFrom.toUtf8() + '>';
    const QByteArray login = job.settings.login.toUtf8();
    const QByteArray password = job.password.toUtf8();
    const QByteArray caFile = job.settings.caFile.toUtf8();
    CurlList recipients(nullptr, &curl_slist_free_all);
    // curl_slist_append returns the new head of the list, so release and reset keep ownership
    // inside the unique_ptr across appends; with no recipients the list stays null.
    for (const QString& recipient : job.recipients)
        recipients.reset(
            curl_slist_append(recipients.release(), ('<' + recipient.toUtf8() + '>').constData()));
    Upload upload{&job.message, 0, &progress};

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // Stops libcurl from using signals for its timeouts, which matters because this runs on a
    // worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     job.settings.security == SmtpSecurity::None
                         ? static_cast<long>(CURLUSESSL_NONE)
                         : static_cast<long>(CURLUSESSL_ALL));
    // Without a CA file, libcurl's default certificate store verifies the server.
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // An empty login means no authentication is attempted, and the password is not passed to
    // libcurl.
    if (!login.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job.message.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    // Progress callbacks are off by default in libcurl; enabling them is what makes both the
    // progress bar and cancelling work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStalledSeconds);

    const CURLcode code = curl_easy_perform(c);
    result.failure = failureOf(code, errorText);
    result.message = SmtpFailureText(result.failure, job.settings);
    // The detail is set only on failure, so an accepted message leaves it empty.
    if (code != CURLE_OK)
        result.detail = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    return result;
}

} // namespace kw
