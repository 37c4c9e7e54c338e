/*
 * Each case starts with PGPASSFILE pointed into a private temporary directory and with the file at
 * PasswordStore::path() removed, so no remembered entries are left over from before. One case
 * checks that a password still held in the settings file is taken into the in-memory server
 * settings and removed from that file, and that a later settings write keeps it out. The other
 * case goes through remember, remembers and forget on one host and port. It checks that the file
 * allows only the owner to read and write, that separators in the entry are escaped, that there is
 * one entry per login, and that forget removes only the entry it is given.
 */
#include "core/app_context.h"
#include "db/password_store.h"
#include "support/test_env.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;
using namespace kw::test;

namespace {

// Returns the whole file, or an empty array when it can't be opened, so a missing file counts as
// holding nothing.
QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The server password: in memory, in libpq's password file with consent, never in the
// settings file.
class TstPasswordStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Runs before every test function: PGPASSFILE is set first and the store's file is then
        // removed.
        qputenv("PGPASSFILE", passDir_.filePath(QStringLiteral("pgpass")).toUtf8());
        QFile::remove(PasswordStore::path());
    }

    void legacyPasswordIsUsedOnceAndRemovedFromTheFile() {
        TempDataDir dir;
        IniFile& ini = app().settings();
        ini.writeString(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_haslo"),
                        QStringLiteral("StareHaslo1"));
        ini.writeString(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_login"),
                        QStringLiteral("biuro"));
        // Clearing the in-memory password first means the comparison after readServerSettings can
        // only pass if the value was read from the file.
        app().server().password.clear();
        app().readServerSettings();
        QCOMPARE(app().server().password, QStringLiteral("StareHaslo1"));
        QCOMPARE(app().server().login, QStringLiteral("biuro"));
        // Checks the raw bytes as well as the key, so the value can't be left under another key or
        // as a stray line.
        QVERIFY(!fileText(ini.path()).contains("StareHaslo1"));
        QVERIFY(
            !IniFile(ini.path()).hasKey(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_haslo")));
        // A later write of the settings keeps the key out as well.
        app().writeServerSettings();
        QVERIFY(
            !IniFile(ini.path()).hasKey(QStringLiteral("MSSQL"), QStringLiteral("MSSQL_haslo")));
        QVERIFY(!fileText(ini.path()).contains("StareHaslo1"));
        // The write leaves the in-memory password as it was, so the session keeps using it.
        QCOMPARE(app().server().password, QStringLiteral("StareHaslo1"));
    }

    void rememberedPasswordGoesToAPrivateFileOnly() {
        ServerSettings server;
        server.host = QStringLiteral("serwer:biuro");
        server.port = 5433;
        server.login = QStringLiteral("kasia");
        server.password = QStringLiteral("Ta:jne\\hasło");
        // False at first because init removed the store's file.
        QVERIFY(!PasswordStore::remembers(server));
        QVERIFY(PasswordStore::remember(server));
        QVERIFY(PasswordStore::remembers(server));
        QFile file(PasswordStore::path());
        // Masking out the user bits leaves what Qt reports for the owner, so this requires owner
        // read and write and no group, other or execute bits.
        QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Traced: the host "serwer:biuro" becomes "serwer\:biuro", port 5433 is kept, the database
        // field is "*", and each ':' and '\' in the password gets a backslash in front of it; the
        // line ends with a newline.
        QCOMPARE(QString::fromUtf8(fileText(PasswordStore::path())),
                 QStringLiteral("serwer\\:biuro:5433:*:kasia:Ta\\:jne\\\\hasło\n"));

        // A second remember replaces the entry; others stay; forget removes it.
        ServerSettings other = server;
        other.login = QStringLiteral("admin");
        QVERIFY(PasswordStore::remember(other));
        server.password = QStringLiteral("nowe");
        QVERIFY(PasswordStore::remember(server));
        const QString text = QString::fromUtf8(fileText(PasswordStore::path()));
        // Two lines: admin's entry, added by the first remember, and kasia's entry, replaced in
        // place by the second.
        QCOMPARE(text.count(QLatin1Char('\n')), 2);
        QVERIFY(text.contains(QStringLiteral(":kasia:nowe\n")));
        QVERIFY(PasswordStore::forget(server));
        QVERIFY(!PasswordStore::remembers(server));
        QVERIFY(PasswordStore::remembers(other));
    }

private:
    QTemporaryDir passDir_;
};

QTEST_GUILESS_MAIN(TstPasswordStore)
#include "tst_password_store.moc"
