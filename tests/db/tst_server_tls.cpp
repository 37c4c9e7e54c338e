#include "db/database.h"
#include "db/failure_message.h"
#include "db/server_tls.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The CA files that the test script made for the test server; empty when it made none.
QString testCa(const char* variable) {
    return qEnvironmentVariable(variable);
}

} // namespace

// In a test function: skips (or fails in a complete run) without the test server and its
// TLS certificates.
#define KW_REQUIRE_TLS_SERVER()                                                                    \
    do {                                                                                           \
        KW_REQUIRE_PG();                                                                           \
        if (testCa("KW_TEST_PG_SSL_CA").isEmpty()) {                                               \
            if (::kw::test::completeTestRun())                                                     \
                QFAIL("the test server was started without its TLS certificates");                 \
            QSKIP("the test server has no TLS certificates");                                      \
        }                                                                                          \
    } while (false)

// Every SSL mode against the test server, which takes TLS with a certificate for
// 127.0.0.1 signed by the script's CA: the connection is encrypted in each, and
// verify-full refuses a certificate the chosen CA did not sign, or one issued for another
// name, in Polish.
class TstServerTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectsEncryptedInEveryMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("prefer") << kSslPrefer;
        QTest::newRow("require") << kSslRequire;
        QTest::newRow("verify-full") << kSslVerifyFull;
    }
    void connectsEncryptedInEveryMode() {
        KW_REQUIRE_TLS_SERVER();
        QFETCH(QString, mode);
        ConnectionSettings settings = test::testServerSettings(QStringLiteral("postgres"));
        settings.server.sslMode = mode;
        settings.server.sslRootCert = testCa("KW_TEST_PG_SSL_CA");
        Database db(QStringLiteral("tls_") + mode);
        QVERIFY2(db.open(settings), qPrintable(db.lastError()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = "
                                          "pg_backend_pid()"))
                     .toBool(),
                 true);
        db.close();
    }

    void refusalsAreToldInPolish_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("message");
        const QString lead = s("Połączenie z serwerem PostgreSQL zostało odrzucone: ");
        QTest::newRow("certificate from another CA")
            << QString() << testCa("KW_TEST_PG_SSL_WRONG_CA")
            << lead + s("certyfikat serwera nie jest podpisany przez wybrany urząd certyfikacji");
        QTest::newRow("certificate for another name")
            << QStringLiteral("localhost") << testCa("KW_TEST_PG_SSL_CA")
            << lead + s("certyfikat serwera nie jest wystawiony na nazwę \"localhost\"");
        QTest::newRow("CA file missing")
            << QString() << QStringLiteral("/nonexistent/ca.crt")
            << lead +
                   s("nie można odczytać pliku urzędu certyfikacji (CA) \"/nonexistent/ca.crt\"");
    }
    void refusalsAreToldInPolish() {
        KW_REQUIRE_TLS_SERVER();
        QFETCH(QString, host);
        QFETCH(QString, ca);
        QFETCH(QString, message);
        ConnectionSettings settings = test::testServerSettings(QStringLiteral("postgres"));
        if (!host.isEmpty())
            settings.server.host = host;
        settings.server.sslMode = kSslVerifyFull;
        settings.server.sslRootCert = ca;
        Database db(QStringLiteral("tls_refused"));
        QVERIFY(!db.open(settings));
        QVERIFY2(db.lastError().startsWith(message), qPrintable(db.lastError()));
        // The driver's own text follows, for the administrator.
        QVERIFY2(db.lastError().contains(QStringLiteral("\n\n")), qPrintable(db.lastError()));
        QVERIFY(!db.isOpen());
    }

    // Without a server: the options handed to the driver and the settings the wizard refuses.
    void optionsAndSettingsChecks() {
        ServerSettings server;
        QCOMPARE(ServerConnectOptions(server), QStringLiteral("connect_timeout=5;sslmode=prefer"));
        server.sslMode = QStringLiteral("disable"); // not offered: the default holds
        QCOMPARE(ServerConnectOptions(server), QStringLiteral("connect_timeout=5;sslmode=prefer"));
        server.sslMode = kSslRequire;
        server.sslRootCert = QStringLiteral("/ignored.crt");
        QCOMPARE(ServerConnectOptions(server), QStringLiteral("connect_timeout=5;sslmode=require"));
        QCOMPARE(TlsSettingsProblem(server), QString());

        server.sslMode = kSslVerifyFull;
        server.sslRootCert = s("/dane/Urząd 'CA'\\x.crt");
        QCOMPARE(
            ServerConnectOptions(server),
            s("connect_timeout=5;sslmode=verify-full;sslrootcert='/dane/Urząd \\'CA\\'\\\\x.crt'"));

        QTemporaryDir dir;
        const QString ca = dir.filePath(QStringLiteral("ca.crt"));
        test::writeFile(ca, "-----BEGIN CERTIFICATE-----\n");
        server.sslRootCert = ca;
        QCOMPARE(TlsSettingsProblem(server), QString());
        server.sslRootCert.clear();
        QVERIFY(TlsSettingsProblem(server).startsWith(
            s("Przy sprawdzaniu certyfikatu serwera (verify-full) trzeba wskazać plik")));
        server.sslRootCert = dir.filePath(QStringLiteral("brak.crt"));
        QVERIFY(TlsSettingsProblem(server).startsWith(
            s("Nie można odczytać pliku urzędu certyfikacji (CA)")));
        server.sslRootCert = dir.filePath(QStringLiteral("a;b.crt"));
        QVERIFY(TlsSettingsProblem(server).contains(s("zawiera znak \";\"")));
        QCOMPARE(TlsFailureText(QStringLiteral("password authentication failed"), server),
                 QString());

        // The message shown: the explanation as the text, the driver's words in its details.
        const QString driver = QStringLiteral("connection to server at \"127.0.0.1\", port 5432 "
                                              "failed: SSL error: certificate verify failed");
        const DbError refused(TlsFailureText(driver, server) + QStringLiteral("\n\n") + driver);
        QCOMPARE(refused.kind(), DbFailureKind::TlsRefused);
        const DbFailureMessage message = DescribeDbFailure(refused, DbTask::Connect, true);
        QCOMPARE(message.text, TlsFailureText(driver, server));
        QCOMPARE(message.details, driver);
    }
};

QTEST_GUILESS_MAIN(TstServerTls)
#include "tst_server_tls.moc"
