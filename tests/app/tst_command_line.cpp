/*
 * Tests the program's command line in two ways. The table-driven slots pass argument lists to
 * ParseCommandLine and check the parsed export id and file, the exit-after-show flag, the mail
 * document id and address, or only that an error was reported. The other slots start the built
 * program as a child process, with KWITOLAN_DATA_DIR pointing at a temporary data folder. Those
 * runs check the help and version output with their exit codes, and export documents written
 * straight into a SQLite fixture to PDF, reading the text back with pdftotext.
 */
#include "app/command_line.h"
#include "db/database.h"
#include "print_fixture.h"
#include "support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace kw;

namespace {

// The defaults are what runProgram returns when the program has not finished within 60 s, so a
// hanging run fails on its exit code.
struct Run {
    int exitCode = -1;
    QString errorOutput;
    QString output;
};

// The program itself, as a user's script starts it, on the data folder `dataDir`.
Run runProgram(const QString& dataDir, const QStringList& arguments) {
    // The system environment is copied so the child inherits everything else. QT_QPA_PLATFORM is
    // removed so the child chooses its platform as it would when a user starts it.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KWITOLAN_DATA_DIR"), dataDir);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KW_PROGRAM), arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError()),
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// The tool's exit is not checked: if it fails, the text is empty, and the contains checks fail
// while showing that text.
QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(test::toolPath(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An id of -1 means no export was asked for; value_or(-1) maps an empty optional to it.
    void arguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exitAfterShow");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList() << qint64(-1) << "" << false << false;
        // The file name with a space checks that it arrives as one argument.
        QTest::newRow("export") << QStringList{"--export-pdf", "12", "a b.pdf"} << qint64(12)
                                << "a b.pdf" << false << false;
        QTest::newRow("html") << QStringList{"--export-html", "7", "b.html"} << qint64(7)
                              << "b.html" << false << false;
        QTest::newRow("exit after show")
            << QStringList{"--exit-after-show"} << qint64(-1) << "" << true << false;
        // The option lacks its file, so the whole line is an error.
        QTest::newRow("export without file")
            << QStringList{"--export-pdf", "12"} << qint64(-1) << "" << false << true;
        QTest::newRow("id not a number")
            << QStringList{"--export-pdf", "x", "a.pdf"} << qint64(-1) << "" << false << true;
        QTest::newRow("unknown option")
            << QStringList{"--nic"} << qint64(-1) << "" << false << true;
        QTest::newRow("help") << QStringList{"--help"} << qint64(-1) << "" << false << false;
        QTest::newRow("version") << QStringList{"-V"} << qint64(-1) << "" << false << false;
    }
    void sendEmailArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("error");
        QTest::newRow("client's address")
            << QStringList{"--send-email", "5"} << qint64(5) << "" << false;
        QTest::newRow("other address")
            << QStringList{"--send-email", "5", "a@b.pl"} << qint64(5) << "a@b.pl" << false;
        // An option after the id is not taken as the mail address.
        QTest::newRow("option after the id")
            << QStringList{"--send-email", "5", "--exit-after-show"} << qint64(5) << "" << false;
        QTest::newRow("no id") << QStringList{"--send-email"} << qint64(-1) << "" << true;
        // Text where the id belongs is an error, even when it looks like an address.
        QTest::newRow("id not a number")
            << QStringList{"--send-email", "a@b.pl"} << qint64(-1) << "" << true;
    }
    void sendEmailArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(qint64, id);
        QFETCH(QString, address);
        QFETCH(bool, error);
        const CommandLine line = ParseCommandLine(arguments);
        // When an error is expected, the other fields are not checked.
        QCOMPARE(line.error.isEmpty(), !error);
        if (error)
            return;
        QCOMPARE(line.sendEmailDocumentId.value_or(-1), id);
        QCOMPARE(line.sendEmailAddress, address);
    }

    void arguments() {
        QFETCH(QStringList, arguments);
        QFETCH(qint64, id);
        QFETCH(QString, file);
        QFETCH(bool, exitAfterShow);
        QFETCH(bool, error);
        const CommandLine line = ParseCommandLine(arguments);
        QCOMPARE(line.error.isEmpty(), !error);
        if (error)
            return;
        QCOMPARE(line.exportDocumentId.value_or(-1), id);
        QCOMPARE(line.exportFile, file);
        QCOMPARE(line.exitAfterShow, exitAfterShow);
    }

    // The help and the version are printed without a window and end the program with
    // success; a wrong option prints the usage line of the help and ends with code 2.
    void helpAndVersion() {
        test::TempDataDir data;
        // Lists the folder's entries without "." and "..", so the folder can be compared before
        // and after the runs.
        const auto dataFiles = [&data] {
            return QDir(data.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        };
        const QStringList filesBefore = dataFiles();
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Run help = runProgram(data.path(), {option});
            QCOMPARE(help.exitCode, 0);
            const QStringList lines = help.output.split(u'\n');
            // The first line of the help must be the very usage line that a wrong option prints.
            QCOMPARE(lines.first(), CommandLineUsage());
            // Every option has a line of its own that starts with it.
            for (const char* synopsis :
                 {"-h, --help ", "-V, --version ", "--export-pdf ID PLIK ",
                  "--export-html ID PLIK ", "--exit-after-show ", "--sort-after-show KOLUMNY ",
                  "--send-email ID [ADRES] ", "KWITOLAN_DATA_DIR ", "KWITOLAN_SMTP_PASSFILE "}) {
                const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                    return l.trimmed().startsWith(QLatin1String(synopsis));
                });
                QVERIFY2(line != lines.end(), synopsis);
                // Each line must run more than 10 characters past its synopsis: for "-h, --help "
                // (11 characters), the trimmed line needs more than 21, so a bare option with no
                // description fails.
                QVERIFY2(line->trimmed().size() > qsizetype(qstrlen(synopsis)) + 10,
                         qPrintable(*line));
            }
        }
        for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-V")}) {
            const Run version = runProgram(data.path(), {option});
            QCOMPARE(version.exitCode, 0);
            // The expected text is built from the same version macros the build defines.
            QCOMPARE(version.output.trimmed(), QStringLiteral("Kwitolan %1.%2.%3.%4")
                                                   .arg(KW_VERSION_MAJOR)
                                                   .arg(KW_VERSION_MINOR)
                                                   .arg(KW_VERSION_PATCH)
                                                   .arg(KW_VERSION_TWEAK));
        }
        // Nothing was started: the data folder stays as it was (no database, no settings).
        QCOMPARE(dataFiles(), filesBefore);

        // An unknown option must exit with 2, name the option and give the usage line on standard
        // error, with nothing on standard output.
        const Run wrong = runProgram(data.path(), {QStringLiteral("--pomoc")});
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY2(wrong.errorOutput.contains(QStringLiteral("Nieznana opcja: --pomoc")),
                 qPrintable(wrong.errorOutput));
        QVERIFY2(wrong.errorOutput.contains(CommandLineUsage()), qPrintable(wrong.errorOutput));
        QVERIFY(wrong.output.isEmpty());
    }

    // The whole program exports a stored bill without a window or a first-start dialog,
    // and says on standard error why it cannot.
    void exportsAStoredBillToPdf() {
        KW_REQUIRE_TOOL("pdftotext");
        test::TempDataDir data;
        qint64 id = 0;
        {
            // A connection of its own name, closed again before the program is started on the same
            // file.
            Database database(QStringLiteral("export-fixture"));
            test::openSqliteWithSchema(database, data.file(QStringLiteral("baza.sqlite")));
            id = test::insertDocument(database, {{"Nr", 41}, {"Rej", "RA"}, {"Rok", "2024"}});
            test::insertLine(database, id, {{"nazwa", "Usługa serwisowa fi"}});
            database.Disconnect();
        }
        const QString pdf = data.file(QStringLiteral("rachunek.pdf"));
        const Run ok =
            runProgram(data.path(), {QStringLiteral("--export-pdf"), QString::number(id), pdf});
        QCOMPARE(ok.exitCode, 0);
        const QString text = pdfText(pdf);
        // The register, number and year stored above should appear as "RA/41/2024".
        QVERIFY2(text.contains(QStringLiteral("RA/41/2024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Usługa serwisowa")), qPrintable(text));

        // id + 100 is not stored, so the export must fail with a reason.
        const Run missing = runProgram(
            data.path(), {QStringLiteral("--export-pdf"), QString::number(id + 100), pdf});
        QVERIFY(missing.exitCode != 0);
        QVERIFY2(missing.errorOutput.contains(QStringLiteral("Nie znaleziono dokumentu")),
                 qPrintable(missing.errorOutput));

        // A correction prints with its own layout.
        {
            // Reopens the same file, since the first connection was closed. The correction points
            // at the stored bill through korekta_IDRachunku.
            Database database(QStringLiteral("export-fixture-correction"));
            ConnectionSettings settings;
            settings.sqliteFile = data.file(QStringLiteral("baza.sqlite"));
            QVERIFY(database.open(settings));
            const qint64 correction = test::insertDocument(database, {{"TypDok", "KOR"},
                                                                      {"Rej", "RK"},
                                                                      {"Nr", 3},
                                                                      {"Rok", "2024"},
                                                                      {"korekta_IDRachunku", id}});
            test::insertLine(database, correction, {{"nazwa", "Usługa serwisowa fi"}});
            database.Disconnect();
            const QString correctionPdf = data.file(QStringLiteral("korekta.pdf"));
            const Run corrected =
                runProgram(data.path(), {QStringLiteral("--export-pdf"),
                                         QString::number(correction), correctionPdf});
            QCOMPARE(corrected.exitCode, 0);
            // The number comes from the correction's own register, RK, not from the bill.
            QVERIFY2(pdfText(correctionPdf).contains(QStringLiteral("RK/3/2024")),
                     qPrintable(pdfText(correctionPdf)));
        }

        // The target folders don't exist, so the write must fail with a non-zero code and some
        // text on standard error.
        const Run unwritable =
            runProgram(data.path(), {QStringLiteral("--export-pdf"), QString::number(id),
                                     data.file(QStringLiteral("brak/folder/r.pdf"))});
        QVERIFY(unwritable.exitCode != 0);
        QVERIFY(!unwritable.errorOutput.trimmed().isEmpty());
    }
};

// The test process needs no GUI of its own; the program under test runs as a separate process.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_command_line.moc"
