#include "print_fixture.h"
#include "smtp_test_server.h"

#include "company/company_settings.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "core/values.h"
#include "db/send_log.h"
#include "mail/document_mail.h"
#include "mail/mail_message.h"
#include "mail/mail_settings.h"
#include "mail/mail_task.h"
#include "mail/smtp_client.h"
#include "register/document_export.h"
#include "support/test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kw;

namespace {

// Checks openssl through KW_REQUIRE_TOOL first, then a Python with aiosmtpd. When aiosmtpd is
// missing, the test fails if completeTestRun() demands every test, and is skipped otherwise. QFAIL
// and QSKIP return from the calling test function, so nothing after the macro runs. The
// do/while(false) lets the macro stand as one statement ending in a semicolon.
#define KW_REQUIRE_SMTP_SERVER()                                                                   \
    do {                                                                                           \
        KW_REQUIRE_TOOL("openssl");                                                                \
        if (::kw::test::smtpPython().isEmpty()) {                                                  \
            if (::kw::test::completeTestRun())                                                     \
                QFAIL("python3-aiosmtpd is not installed, but the test run requires it");          \
            QSKIP("python3-aiosmtpd is not installed");                                            \
        }                                                                                          \
    } while (false)

// storedBill puts this address on every bill, so it is the To that a draft gets by default.
const QString kClient = QStringLiteral("jan.kowalski@example.com");
// documentArrivesIntact adds this address as Cc, and the server must list it among the envelope
// recipients.
const QString kCopy = QStringLiteral("ksiegowa@example.com");

// The login matches the user in SmtpTestServer::Options, and caFile is the certificate the server
// made for itself, so the STARTTLS handshake can be verified. The password is not part of the
// settings: each test passes it to ComposeDocumentMail. The bracketed placeholders are the ones
// documentArrivesIntact expects to find filled in the subject and body.
MailSettings serverSettings(const test::SmtpTestServer& server) {
    MailSettings s;
    s.senderName = QStringLiteral("Zakład Usług Łódź");
    s.senderAddress = QStringLiteral("biuro@example.com");
    s.host = QStringLiteral("127.0.0.1");
    // Taken once, so when the server did not start, this is 0.
    s.port = server.port();
    s.security = SmtpSecurity::StartTls;
    s.login = QStringLiteral("jan");
    s.caFile = server.certificateFile();
    s.subjectTemplate = QStringLiteral("[rodzaj] nr [numer] dla [nabywca]");
    s.bodyTemplate = QStringLiteral("Dzień dobry,\nw załączniku [rodzaj] nr [numer] z dnia "
                                    "[data_wystawienia].\nDo zapłaty: [do_zaplaty] [waluta] do "
                                    "[termin_zaplaty].\n\nŻyczymy miłego dnia\n[sprzedawca]");
    return s;
}

// Turns CRLF into LF, so the body the server reports can be compared with a literal written with
// \n.
QString lf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A value that is not an array gives an empty list, and items that are not strings become empty
// strings.
QStringList strings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

// The UTF-8 text of a header value made of encoded words.
QString decodedWords(const QByteArray& value) {
    QByteArray bytes;
    for (const QByteArray& word : value.split('\n')) {
        const QByteArray w = word.trimmed();
        if (!w.startsWith("=?UTF-8?B?") || !w.endsWith("?="))
            return QStringLiteral("<not an encoded word: %1>").arg(QString::fromLatin1(w));
        // 10 is the length of the "=?UTF-8?B?" prefix and 12 adds the closing "?=". For example, a
        // 16-byte word keeps its 4 base64 characters from offset 10.
        const QByteArray piece = QByteArray::fromBase64(w.mid(10, w.size() - 12));
        // Decoding and re-encoding gives back the same bytes only when the piece starts and ends
        // on whole UTF-8 characters, because a split sequence is replaced on decoding. So this
        // check fails whenever the encoder cut a word inside a character.
        if (QString::fromUtf8(piece).toUtf8() != piece)
            return QStringLiteral("<a word cut inside a character>");
        bytes += piece;
    }
    // The pieces are joined as bytes before decoding, so the decoded text is the whole header in
    // order.
    return QString::fromUtf8(bytes);
}

} // namespace

// Each test function gets its own database, temporary directory and fixed clock from init. None of
// the tests shares a server or any data with another.
class TstMail : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PrintTestData> data_;
    // Owned here, but installed as the global clock through a raw pointer. For that reason cleanup
    // calls setClock(nullptr), so the clock is never in use when the next init replaces this
    // object.
    std::unique_ptr<FixedClock> clock_;

    // The overrides give a client name with Polish letters and typographic quotes, register RA and
    // year 2026. With the default layout "[rej]/[nr]/[rok]" and Nr 5, the document number comes
    // out as RA/5/2026. Columns passed by the caller override these in turn. One line item is
    // added, so the document has content to export.
    qint64 storedBill(const QVariantMap& columns = {}) {
        QVariantMap all{{QStringLiteral("klient_nazwa"), QStringLiteral("Jan Kowalski „Żółw”")},
                        {QStringLiteral("klient_mail"), kClient},
                        {QStringLiteral("Rej"), QStringLiteral("RA")},
                        {QStringLiteral("Rok"), QStringLiteral("2026")}};
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            all.insert(it.key(), it.value());
        const qint64 id = test::insertDocument(data_->db, all);
        test::insertLine(data_->db, id,
                         {{QStringLiteral("nazwa"), QStringLiteral("Usługa ślusarska")}});
        return id;
    }

    // The bytes the PDF export writes for the document.
    QByteArray exportedPdf(qint64 id) {
        const QString file = data_->dir.file(QStringLiteral("eksport.pdf"));
        QString error;
        if (!ExportStoredDocument(data_->db, id, file, StoredDocumentFormat::Pdf, data_->company,
                                  &error))
            qFatal("export failed: %s", qPrintable(error));
        QFile pdf(file);
        pdf.open(QIODevice::ReadOnly);
        return pdf.readAll();
    }

    // Fills the draft from the stored document and the settings' templates. A missing draft aborts
    // the whole run through qFatal.
    DocumentMailDraft draftFor(qint64 id, const MailSettings& settings) {
        QString error;
        const std::optional<DocumentMailDraft> draft =
            PrepareDocumentMail(data_->db, id, data_->company, settings, &error);
        if (!draft)
            qFatal("no draft: %s", qPrintable(error));
        return *draft;
    }

private Q_SLOTS:
    // QTest calls this before each test function and each data row. The environment variable names
    // a file in this test's own directory. A child process started with
    // QProcessEnvironment::systemEnvironment() inherits the variable, because qputenv changes this
    // process's environment.
    void init() {
        data_ = std::make_unique<test::PrintTestData>(QStringLiteral("tst_mail"));
        clock_ = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 9), QTime(10, 15, 30)));
        setClock(clock_.get());
        qputenv("KWITOLAN_SMTP_PASSFILE", data_->dir.file(QStringLiteral("smtp-haslo")).toUtf8());
    }

    // The clock is unset first, so nothing refers to clock_ while the test data goes away. The
    // next init replaces clock_.
    void cleanup() {
        setClock(nullptr);
        data_.reset();
    }

    // Both ';' and ',' separate addresses, and empty entries are dropped. Input made only of
    // blanks gives an empty list with no error. A single bad entry fails the whole list, and the
    // message quotes that entry exactly as typed: an entry without a domain, one with a line break
    // and a header after it, or one with Polish letters in the local part.
    void addressLists_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("error");
        QTest::newRow("one") << " jan@example.com " << QStringList{"jan@example.com"} << "";
        QTest::newRow("several, empty ones left out")
            << "a@b.pl; ;c.d+faktury@poczta.example.com;"
            << QStringList{"a@b.pl", "c.d+faktury@poczta.example.com"} << "";
        QTest::newRow("comma too") << "a@b.pl, c@d.pl" << QStringList{"a@b.pl", "c@d.pl"} << "";
        QTest::newRow("none") << "  " << QStringList() << "";
        QTest::newRow("no domain")
            << "a@b.pl; jan@" << QStringList() << "\"jan@\" nie jest poprawnym adresem e-mail.";
        QTest::newRow("a header smuggled in")
            << "a@b.pl\r\nBcc: x@y.pl" << QStringList()
            << "\"a@b.pl\r\nBcc: x@y.pl\" nie jest poprawnym adresem e-mail.";
        QTest::newRow("Polish letters") << "żółw@example.com" << QStringList()
                                        << "\"żółw@example.com\" nie jest poprawnym adresem "
                                           "e-mail.";
    }

    // A list is expected exactly when the error column is empty. On success the message must stay
    // empty.
    void addressLists() {
        QFETCH(QString, typed);
        QFETCH(QStringList, addresses);
        QFETCH(QString, error);
        QString message;
        const std::optional<QStringList> parsed = ParseAddressList(typed, &message);
        QCOMPARE(parsed.has_value(), error.isEmpty());
        QCOMPARE(message, error);
        if (parsed)
            QCOMPARE(*parsed, addresses);
    }

    // Plain ASCII must come out unchanged. Everything else must be encoded, including text that
    // only looks like an encoded word. The long row is 19 characters repeated 12 times, which
    // makes 228 characters and needs several words.
    void headerTextIsEncodedBetweenCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("ASCII") << "Rachunek nr RA/5/2026" << true;
        QTest::newRow("Polish") << "Rachunek dla Żółwia – zażółć gęślą jaźń" << false;
        QTest::newRow("long Polish")
            << QString(QStringLiteral("Źdźbło żółtej łąki ")).repeated(12) << false;
        QTest::newRow("looks like a word") << "=?UTF-8?B?YQ==?=" << false;
        QTest::newRow("emoji") << QStringLiteral("Faktura 🐢 dla żółwia") << false;
    }

    // Every folded line must be at most 76 bytes, and decoding the words must give back the text
    // exactly. The emoji row takes four UTF-8 bytes for one character, so a word cut between them
    // is caught by decodedWords.
    void headerTextIsEncodedBetweenCharacters() {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        const QByteArray encoded = EncodeHeaderText(text);
        if (plain) {
            // For ASCII text, toLatin1 gives exactly the text's bytes.
            QCOMPARE(encoded, text.toLatin1());
            return;
        }
        for (const QByteArray& line : encoded.split('\n'))
            QVERIFY2(line.size() <= 76, line.constData());
        QCOMPARE(decodedWords(encoded), text);
    }

    // Placeholders match without regard to case, so [NUMER] is filled. An unknown placeholder and
    // an unclosed bracket are kept as typed. Attachment names join the kind name and the number
    // with '_'. Spaces become '_', Polish letters stay, and characters such as ':' and '?' become
    // '_', so "A:B?" turns into "A_B_".
    void templatesAndNames() {
        const QMap<QString, QString> values{{QStringLiteral("numer"), QStringLiteral("RA/5/2026")},
                                            {QStringLiteral("kwota"), QStringLiteral("1 234,50")}};
        QCOMPARE(ExpandMailTemplate(QStringLiteral("Nr [NUMER] na [kwota] zł [nieznana] [numer"),
                                    values),
                 QStringLiteral("Nr RA/5/2026 na 1 234,50 zł [nieznana] [numer"));
        QCOMPARE(MailAttachmentName(QStringLiteral("Rachunek"), QStringLiteral("RA_5_2026")),
                 QStringLiteral("Rachunek_RA_5_2026.pdf"));
        QCOMPARE(MailAttachmentName(QStringLiteral("Dowód sprzedaży"), QStringLiteral("DS_1_2026")),
                 QStringLiteral("Dowód_sprzedaży_DS_1_2026.pdf"));
        QCOMPARE(MailAttachmentName(QStringLiteral("Rachunek PRO-forma"), QStringLiteral("A:B?")),
                 QStringLiteral("Rachunek_PRO-forma_A_B_.pdf"));
    }

    // The settings must survive a round trip through the ini file, including a body in which a
    // typed backslash followed by n must not turn into a line break. Reading an ini file that does
    // not exist gives default settings.
    void settingsAndPasswordStayApart() {
        IniFile ini(data_->dir.file(QStringLiteral("ustawienia.ini")));
        MailSettings s;
        s.senderName = QStringLiteral("Zakład Łódź");
        s.senderAddress = QStringLiteral("biuro@example.com");
        s.host = QStringLiteral("smtp.example.com");
        s.port = 465;
        s.security = SmtpSecurity::SslTls;
        s.login = QStringLiteral("biuro");
        s.subjectTemplate = QStringLiteral("[rodzaj] [numer]");
        s.bodyTemplate = QStringLiteral("Wiersz 1\nC:\\faktury\\n nie jest łamaniem\n\nKoniec");
        QVERIFY(StoreMailSettings(ini, s));
        QCOMPARE(ReadMailSettings(IniFile(ini.path())), s);
        QCOMPARE(ReadMailSettings(IniFile(data_->dir.file(QStringLiteral("brak.ini")))),
                 MailSettings());

        QVERIFY(MailPassword::find(s).isEmpty());
        QVERIFY(MailPassword::remember(s, QStringLiteral("ha:sło\\1")));
        QFile file(MailPassword::path());
        // Only the read bits for group and others are masked, and both must be clear.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(MailPassword::find(s), QStringLiteral("ha:sło\\1"));
        QFile iniFile(ini.path());
        QVERIFY(iniFile.open(QIODevice::ReadOnly));
        // Only the ASCII start of the password is searched for, so the check does not depend on
        // how the ini file would store the Polish letter.
        QVERIFY(!iniFile.readAll().contains("ha:s"));
        // While a value set for the run exists, find returns it instead of the remembered one.
        // After forget, remembers is false.
        MailPassword::setForRun(s, QStringLiteral("w pamięci"));
        QCOMPARE(MailPassword::find(s), QStringLiteral("w pamięci"));
        QVERIFY(MailPassword::forget(s));
        QVERIFY(!MailPassword::remembers(s));
    }

    // The bill reaches a real server as a correct message: headers, body and the PDF
    // byte for byte as the export writes it; the sending is recorded.
    void documentArrivesIntact_data() {
        QTest::addColumn<QString>("typDok");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("subject");
        QTest::newRow("bill") << "RA"
                              << "Rachunek_RA_5_2026.pdf"
                              << "Rachunek nr RA/5/2026 dla Jan Kowalski „Żółw”";
        QTest::newRow("sales document") << "DS"
                                        << "Dowód_sprzedaży_RA_5_2026.pdf"
                                        << "Dowód sprzedaży nr RA/5/2026 dla Jan Kowalski „Żółw”";
    }

    void documentArrivesIntact() {
        KW_REQUIRE_SMTP_SERVER();
        QFETCH(QString, typDok);
        QFETCH(QString, fileName);
        QFETCH(QString, subject);
        // Default options: STARTTLS, and the user and password that serverSettings and the job
        // use.
        test::SmtpTestServer server({});
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        const MailSettings settings = serverSettings(server);
        const qint64 id = storedBill({{QStringLiteral("TypDok"), typDok}});
        DocumentMailDraft draft = draftFor(id, settings);
        QCOMPARE(draft.to, kClient);
        draft.cc = kCopy;
        QString error;
        const std::optional<SmtpJob> job =
            ComposeDocumentMail(draft, settings, QStringLiteral("Tajne hasło"), &error);
        QVERIFY2(job, qPrintable(error));

        MailTask task;
        QSignalSpy finished(&task, &MailTask::finished);
        QSignalSpy progress(&task, &MailTask::progress);
        // start returns at once. The result comes as the first argument of the first finished
        // signal, waited for up to 60 s.
        QVERIFY(task.start(*job));
        QVERIFY(finished.wait(60000));
        const SmtpResult result = finished.at(0).at(0).value<SmtpResult>();
        QVERIFY2(result.accepted(), qPrintable(result.message + " / " + result.detail));
        // At least one progress signal must come before the end.
        QVERIFY(!progress.isEmpty());
        // Recorded after sending, so the log row carries the server's result.
        RecordDocumentSending(data_->db, draft, result);

        QCOMPARE(server.messageCount(), 1);
        const QJsonObject got = server.message(1);
        QCOMPARE(got.value("mail_from").toString(), QStringLiteral("biuro@example.com"));
        // The envelope lists both To and Cc, while the headers keep them apart.
        QCOMPARE(strings(got.value("rcpt_tos")), (QStringList{kClient, kCopy}));
        QCOMPARE(got.value("from").toString(),
                 QStringLiteral("Zakład Usług Łódź <biuro@example.com>"));
        QCOMPARE(got.value("to").toString(), kClient);
        QCOMPARE(got.value("cc").toString(), kCopy);
        QCOMPARE(got.value("subject").toString(), subject);
        // The FixedClock time 2026-03-09 10:15:30 falls on a Monday. Only the prefix is compared,
        // because the zone offset that follows depends on the machine.
        QVERIFY2(
            got.value("date").toString().startsWith(QStringLiteral("Mon, 09 Mar 2026 10:15:30 ")),
            qPrintable(got.value("date").toString()));
        // The filled values come from insertDocument's defaults: issue date 2012-03-05, amount
        // 123.45 with nothing paid, payment date 2012-03-19.
        QCOMPARE(lf(got.value("body").toString()),
                 QStringLiteral("Dzień dobry,\nw załączniku %1 nr RA/5/2026 z dnia 05.03.2012.\n"
                                "Do zapłaty: 123,45 PLN do 19.03.2012.\n\nŻyczymy miłego dnia\n"
                                "Zakład Usług Łódź")
                     .arg(typDok == QLatin1String("DS") ? QStringLiteral("Dowód sprzedaży")
                                                        : QStringLiteral("Rachunek")));
        QCOMPARE(strings(got.value("attachments")), QStringList{fileName});
        QCOMPARE(strings(got.value("content_types")), QStringList{"application/pdf"});
        QCOMPARE(strings(got.value("defects")), QStringList());
        // The attachment must equal a fresh export of the same document, byte for byte.
        QCOMPARE(server.attachment(1), exportedPdf(id));
        QVERIFY(server.raw(1).startsWith("From: "));

        const QVector<Sending> log = SendingsOf(data_->db, id);
        QCOMPARE(log.size(), 1);
        QVERIFY(log.at(0).accepted);
        // The recipients are joined with "; ", and the time is the fixed clock's now.
        QCOMPARE(log.at(0).addresses, kClient + QStringLiteral("; ") + kCopy);
        QCOMPARE(log.at(0).time, kw::clock().now());
        QCOMPARE(log.at(0).result, QStringLiteral("Wysłano"));
    }

    // Each failure has its own Polish message, leaves the draft as it was and is
    // recorded as not sent.
    void failuresAreToldAndRecorded_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<bool>("trustCertificate");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password")
            << "złe" << kClient << false << true << int(SmtpFailure::LoginRefused)
            << "Serwer poczty 127.0.0.1:%1 nie przyjął loginu lub hasła.";
        QTest::newRow("recipient refused")
            << "Tajne hasło"
            << "nieznany@example.com" << false << true << int(SmtpFailure::RecipientRefused)
            << "Serwer poczty odrzucił adres odbiorcy (lub nadawcy). Sprawdź adresy e-mail.";
        QTest::newRow("server down")
            << "Tajne hasło" << kClient << true << true << int(SmtpFailure::Unreachable)
            << "Nie można połączyć się z serwerem poczty 127.0.0.1:%1. "
               "Sprawdź adres i port serwera oraz połączenie z siecią.";
        QTest::newRow("untrusted certificate")
            << "Tajne hasło" << kClient << false << false << int(SmtpFailure::CertificateUntrusted)
            << "Certyfikat serwera poczty 127.0.0.1:%1 nie jest zaufany: połączenie nie jest "
               "bezpieczne, wiadomości nie wysłano.";
    }

    void failuresAreToldAndRecorded() {
        KW_REQUIRE_SMTP_SERVER();
        QFETCH(QString, password);
        QFETCH(QString, to);
        QFETCH(bool, serverDown);
        QFETCH(bool, trustCertificate);
        QFETCH(int, failure);
        QFETCH(QString, message);
        test::SmtpTestServer::Options options;
        options.refused = {QStringLiteral("nieznany@example.com")};
        test::SmtpTestServer server(options);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        MailSettings settings = serverSettings(server);
        // The message is then built with this closed port, because the test fills %1 from
        // settings.port.
        if (serverDown)
            settings.port = test::closedPort();
        if (!trustCertificate)
            settings.caFile.clear();
        const qint64 id = storedBill();
        DocumentMailDraft draft = draftFor(id, settings);
        draft.to = to;
        // A copy taken before sending, used to show that the failure and its recording leave the
        // subject and body as they were.
        const DocumentMailDraft typed = draft;
        QString error;
        const std::optional<SmtpJob> job = ComposeDocumentMail(draft, settings, password, &error);
        QVERIFY2(job, qPrintable(error));
        // Sends synchronously, without MailTask.
        const SmtpResult result = SendSmtp(*job);
        QCOMPARE(int(result.failure), failure);
        QCOMPARE(result.message,
                 message.contains(QStringLiteral("%1")) ? message.arg(settings.port) : message);
        // Besides the Polish message, each failure carries some technical detail.
        QVERIFY(!result.detail.isEmpty());
        RecordDocumentSending(data_->db, draft, result);
        QCOMPARE(draft.subject, typed.subject);
        QCOMPARE(draft.body, typed.body);
        QCOMPARE(server.messageCount(), 0);
        const QVector<Sending> log = SendingsOf(data_->db, id);
        QCOMPARE(log.size(), 1);
        QVERIFY(!log.at(0).accepted);
        QCOMPARE(log.at(0).result, result.message);
        // Without a Cc, the logged addresses are the To exactly as typed.
        QCOMPARE(log.at(0).addresses, to);
    }

    // The record and the marks read the same on both back-ends.
    void sendLogOnBothBackEnds_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("database file") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    // Writes two accepted sendings for one document an hour apart, and one failed sending for
    // another document. Only the document with an accepted sending gets a mark, and the mark is
    // its latest time: 08:00 plus 3600 s gives "2026-03-09 09:00:00". LastSentExpression must give
    // the same value inside an SQL query.
    void sendLogOnBothBackEnds() {
        QFETCH(bool, server);
        std::unique_ptr<test::PgTestDatabase> pg;
        // Built in both rows but opened only for PostgreSQL, and disconnected at the end only in
        // that case.
        Database serverDb(QStringLiteral("tst_mail_server"));
        Database* database = &data_->db;
        if (server) {
            KW_REQUIRE_PG();
            pg = std::make_unique<test::PgTestDatabase>();
            test::openPgWithSchema(serverDb, *pg);
            database = &serverDb;
        }
        const qint64 sent = test::insertDocument(*database, {{QStringLiteral("Nr"), 11}});
        const qint64 failed = test::insertDocument(*database, {{QStringLiteral("Nr"), 12}});
        Sending sending;
        sending.documentId = sent;
        sending.addresses = QStringLiteral("a@b.pl; c@d.pl");
        sending.time = QDateTime(QDate(2026, 3, 9), QTime(8, 0));
        sending.result = QStringLiteral("Wysłano");
        sending.accepted = true;
        RecordSending(*database, sending);
        sending.time = sending.time.addSecs(3600);
        RecordSending(*database, sending);
        sending.documentId = failed;
        sending.accepted = false;
        // The 300 characters must be stored as the first 255 characters. The size is counted in
        // characters, even though each one takes two bytes in UTF-8.
        sending.result = QString(QStringLiteral("Ż")).repeated(300); // cut to its column
        RecordSending(*database, sending);

        const QHash<qint64, QString> marks = SentDocuments(*database);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.value(sent), QStringLiteral("2026-03-09 09:00:00"));
        const QVector<Sending> log = SendingsOf(*database, failed);
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).result.size(), 255);
        QVERIFY(!log.at(0).accepted);
        QCOMPARE(database
                     ->scalar(QStringLiteral("SELECT ") + LastSentExpression(QStringLiteral("r")) +
                                  QStringLiteral(" FROM rachunki r WHERE r.ID=?"),
                              {sent})
                     .toString(),
                 QStringLiteral("2026-03-09 09:00:00"));
        if (server)
            serverDb.Disconnect();
    }

    // The progress callback returns false on its first call, which stops the sending. The server
    // must then hold no message.
    void cancelStopsTheSending() {
        KW_REQUIRE_SMTP_SERVER();
        test::SmtpTestServer server({});
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        const MailSettings settings = serverSettings(server);
        const DocumentMailDraft draft = draftFor(storedBill(), settings);
        QString error;
        const std::optional<SmtpJob> job =
            ComposeDocumentMail(draft, settings, QStringLiteral("Tajne hasło"), &error);
        QVERIFY(job);
        const SmtpResult result = SendSmtp(*job, [](qint64, qint64) { return false; });
        QCOMPARE(result.failure, SmtpFailure::Cancelled);
        QCOMPARE(result.message, QStringLiteral("Wysyłanie przerwano."));
        QCOMPARE(server.messageCount(), 0);
    }

    // Composing checks the settings and the addresses before any connection. Empty settings are
    // refused with a message about the mail server. Once the host and sender are set, a To made
    // only of a separator and blanks is refused with the request for a recipient.
    void incompleteSettingsOrAddressesAreRefusedBeforeSending() {
        MailSettings settings;
        const DocumentMailDraft draft = draftFor(storedBill(), settings);
        QString error;
        QVERIFY(!ComposeDocumentMail(draft, settings, {}, &error));
        QVERIFY(error.contains(QStringLiteral("serwera poczty")));
        settings.host = QStringLiteral("127.0.0.1");
        settings.senderAddress = QStringLiteral("biuro@example.com");
        DocumentMailDraft noAddress = draft;
        noAddress.to = QStringLiteral(" ; ");
        QVERIFY(!ComposeDocumentMail(noAddress, settings, {}, &error));
        QCOMPARE(error, QStringLiteral("Podaj adres e-mail odbiorcy."));
        // The client's own address when the document has none.
        const qint64 client =
            data_->db.insert(QStringLiteral("INSERT INTO klienci (nazwa, mail) VALUES (?, ?)"),
                             {QStringLiteral("Firma"), QStringLiteral("firma@example.com")});
        // With the document's own mail empty, the draft takes the address of the client named by
        // ID_klienta.
        const qint64 id = storedBill({{QStringLiteral("klient_mail"), QString()},
                                      {QStringLiteral("ID_klienta"), client},
                                      {QStringLiteral("Nr"), 6}});
        QCOMPARE(draftFor(id, settings).to, QStringLiteral("firma@example.com"));
    }

    // `kwitolan --send-email ID [ADDRESS]` sends with the saved settings and the
    // remembered password; its exit code says whether the server accepted it.
    void commandLineSendsAStoredDocument() {
        KW_REQUIRE_SMTP_SERVER();
        test::SmtpTestServer server({});
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        const MailSettings settings = serverSettings(server);
        const qint64 id = storedBill();
        // Closed here so the child program opens baza.sqlite by itself. The check connection below
        // reads back what the child wrote.
        data_->db.Disconnect();
        IniFile ini(data_->dir.file(QStringLiteral("ustawienia.ini")));
        QVERIFY(StoreMailSettings(ini, settings));
        QVERIFY(MailPassword::remember(settings, QStringLiteral("Tajne hasło")));

        // The child gets the test directory as its data directory and does not inherit
        // QT_QPA_PLATFORM. It returns -1 if the program has not finished within 120 s, and
        // otherwise its exit code, with its stderr in errors.
        auto run = [&](const QStringList& arguments, QString* errors) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KWITOLAN_DATA_DIR"), data_->dir.path());
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(KW_PROGRAM), arguments);
            if (!process.waitForFinished(120000))
                return -1;
            *errors = QString::fromLocal8Bit(process.readAllStandardError());
            return process.exitCode();
        };
        QString errors;
        QCOMPARE(run({QStringLiteral("--send-email"), QString::number(id)}, &errors), 0);
        QCOMPARE(server.messageCount(), 1);
        QCOMPARE(strings(server.message(1).value("rcpt_tos")), QStringList{kClient});
        QCOMPARE(run({QStringLiteral("--send-email"), QString::number(id),
                      QStringLiteral("inny@example.com")},
                     &errors),
                 0);
        QCOMPARE(strings(server.message(2).value("rcpt_tos")),
                 QStringList{QStringLiteral("inny@example.com")});

        QVERIFY(MailPassword::remember(settings, QStringLiteral("złe")));
        QVERIFY(run({QStringLiteral("--send-email"), QString::number(id)}, &errors) != 0);
        QVERIFY2(errors.contains(QStringLiteral("nie przyjął loginu lub hasła")),
                 qPrintable(errors));
        // id + 50 is an id with no document, so the program fails with the message that the
        // document was not found.
        QVERIFY(run({QStringLiteral("--send-email"), QString::number(id + 50)}, &errors) != 0);
        QVERIFY2(errors.contains(QStringLiteral("Nie znaleziono dokumentu")), qPrintable(errors));

        Database check(QStringLiteral("tst_mail_check"));
        ConnectionSettings connection;
        connection.sqliteFile = data_->dir.file(QStringLiteral("baza.sqlite"));
        QVERIFY(check.open(connection));
        const QVector<Sending> log = SendingsOf(check, id);
        // Three sendings are logged for the document, and none for the missing id. The failed one,
        // which came last, is at(0), so the test expects SendingsOf to list the newest sending
        // first.
        QCOMPARE(log.size(), 3);
        QVERIFY(!log.at(0).accepted);
        QVERIFY(log.at(1).accepted);
        QVERIFY(log.at(2).accepted);
        check.Disconnect();
    }
};

// Running the tests in the same file as the Q_OBJECT class needs the moc output included at the
// end.
QTEST_MAIN(TstMail)
#include "tst_mail.moc"
