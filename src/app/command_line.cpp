/*
 * Reads the command line into a CommandLine, writes the usage, help and version texts, and runs
 * the two tasks that need no window. ParseCommandLine walks the arguments once, left to right, and
 * stops at the first one it cannot read, with a Polish message in error. A repeated export or
 * e-mail option overwrites the earlier one, while repeated --sort-after-show columns add up.
 * RunDocumentExport and RunSendEmail share runOnDatabase: it installs a console prompter,
 * initialises the application context, opens the database and loads the company settings before
 * the task runs, then disconnects and removes the prompter.
 */
#include "app/command_line.h"

#include "app/console_prompter.h"
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "core/app_context.h"
#include "core/version.h"
#include "db/database.h"
#include "db/open_database.h"
#include "mail/document_mail.h"
#include "register/document_export.h"

#include <cstdio>
#include <functional>
#include <iterator>

namespace kw {

namespace {

// One option of the help: how it is written and what it does.
struct OptionHelp {
    const char* synopsis;
    const char* description;
};

const OptionHelp kOptions[] = {
    {"-h, --help", "pokazuje tę pomoc i kończy pracę"},
    {"-V, --version", "pokazuje nazwę i wersję programu i kończy pracę"},
    {"--export-pdf ID PLIK", "zapisuje dokument o identyfikatorze ID do pliku PDF, bez okna"},
    {"--export-html ID PLIK", "zapisuje dokument o identyfikatorze ID do pliku HTML, bez okna"},
    {"--send-email ID [ADRES]",
     "wysyła dokument o identyfikatorze ID e-mailem (na ADRES zamiast adresu klienta), bez okna"},
    {"--exit-after-show", "kończy pracę, gdy okno główne pokaże rejestr dokumentów"},
    {"--sort-after-show KOLUMNY",
     "z --exit-after-show: sortuje rejestr po kolumnach o podanych numerach (po przecinku)"},
};

// Printed in the same two-column form as kOptions, under its own heading in CommandLineHelp.
const OptionHelp kEnvironment[] = {
    {"KWITOLAN_DATA_DIR", "folder danych (baza, ustawienia, szablony) zamiast domyślnego"},
    {"KWITOLAN_SMTP_PASSFILE", "plik zapamiętanego hasła serwera poczty zamiast domyślnego"},
};

// Left-justifies each synopsis in a field of 27 characters (a negative width in QString::arg), so
// the descriptions start in one column. A longer synopsis is not cut and pushes its description to
// the right. last is one past the final entry, as std::end gives.
QString helpLines(const OptionHelp* first, const OptionHelp* last) {
    QString text;
    for (const OptionHelp* o = first; o != last; ++o)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromUtf8(o->synopsis), -27)
                    .arg(QString::fromUtf8(o->description));
    return text;
}

} // namespace

QString CommandLineUsage() {
    return QStringLiteral("Użycie: kwitolan [--help | --version | --export-pdf ID PLIK | "
                          "--export-html ID PLIK | --send-email ID [ADRES] | "
                          "--exit-after-show [--sort-after-show KOLUMNY]]");
}

QString CommandLineHelp() {
    return CommandLineUsage() +
           QStringLiteral("\nRachunki, paragony, dowody sprzedaży i rachunki korygujące "
                          "sprzedawcy niebędącego płatnikiem VAT.\n"
                          "Bez opcji otwiera okno główne programu.\n\nOpcje:\n") +
           helpLines(std::begin(kOptions), std::end(kOptions)) +
           QStringLiteral("\nZmienne środowiska:\n") +
           helpLines(std::begin(kEnvironment), std::end(kEnvironment)) +
           QStringLiteral("\nKod wyjścia: 0 powodzenie (przy --send-email: serwer poczty przyjął "
                          "wiadomość), 1 błąd eksportu lub wysyłki, 2 błędne opcje.\n");
}

QString CommandLineVersion() {
    return QStringLiteral("Kwitolan ") + ProgramVersionText();
}

// main prints this and exits with code 2, so the reason comes first and the usage line follows it.
QString CommandLineErrorText(const CommandLine& commandLine) {
    return commandLine.error + QLatin1Char('\n') + CommandLineUsage() +
           QStringLiteral("\nWięcej informacji: kwitolan --help");
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    // Branches that take values move i past them, so a value is never read as an option; the
    // loop's own ++i then moves on to the next option.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.showHelp = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            result.showVersion = true;
        } else if (argument == QLatin1String("--exit-after-show")) {
            result.exitAfterShow = true;
        } else if (argument == QLatin1String("--sort-after-show")) {
            // value(++i) gives an empty string when the option is last, so a trailing
            // --sort-after-show adds no columns and is not an error. Empty pieces such as the
            // middle of "1,,3" are skipped. A piece that is not a number, e.g. the "x" in "2,x",
            // ends parsing with the usage message.
            for (const QString& column : arguments.value(++i).split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                result.sortAfterShow.append(column.toInt(&ok));
                if (!ok) {
                    result.error = QStringLiteral("Użycie: --sort-after-show KOLUMNA,KOLUMNA");
                    return result;
                }
            }
        } else if (argument == QLatin1String("--export-pdf") ||
                   argument == QLatin1String("--export-html")) {
            bool ok = false;
            // value() gives an empty string past the end, and toLongLong rejects it, so a missing
            // ID becomes a usage error. The only check on FILE is that it is not empty.
            const qint64 id = arguments.value(i + 1).toLongLong(&ok);
            const QString file = arguments.value(i + 2);
            if (!ok || file.isEmpty()) {
                result.error = QStringLiteral("Użycie: ") + argument + QStringLiteral(" ID PLIK");
                return result;
            }
            result.exportDocumentId = id;
            result.exportFile = file;
            result.exportFormat = argument == QLatin1String("--export-pdf")
                                      ? StoredDocumentFormat::Pdf
                                      : StoredDocumentFormat::Html;
            i += 2;
        } else if (argument == QLatin1String("--send-email")) {
            bool ok = false;
            const qint64 id = arguments.value(i + 1).toLongLong(&ok);
            if (!ok) {
                result.error = QStringLiteral("Użycie: --send-email ID [ADRES]");
                return result;
            }
            result.sendEmailDocumentId = id;
            ++i;
            // The address is optional. The next argument is taken as ADDRESS only when it exists
            // and does not start with "--", so "--send-email 5 --exit-after-show" leaves the
            // address empty and still reads the next option.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--")))
                result.sendEmailAddress = arguments.at(++i);
        } else {
            result.error = QStringLiteral("Nieznana opcja: ") + argument;
            return result;
        }
    }
    return result;
}

namespace {

void printError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Runs `task` on the program's database with the company settings loaded, without any
// window; 1 when the database cannot be opened or fails.
int runOnDatabase(const QString& programDir, const std::function<int()>& task) {
    // The console prompter is set before initialise, so prompts raised from this point go to
    // standard error. It is a local, so it must be unset before return and the global prompter
    // must not keep pointing at it.
    ConsolePrompter console;
    setPrompter(&console);
    app().initialise(programDir);
    // Stays 1 when the database does not open or when the task throws DbError.
    int exitCode = 1;
    if (OpenProgramDatabase(db(), {app().databaseFile(), app().server()})) {
        try {
            // A script must not take the fiscal printer's port from a running program.
            LoadCompanySettings(false);
            exitCode = task();
        } catch (const DbError& error) {
            printError(error.text());
        }
        // The catch sits inside the if, so the database is disconnected after a DbError as well.
        db().Disconnect();
    }
    setPrompter(nullptr);
    return exitCode;
}

} // namespace

int RunDocumentExport(const QString& programDir, const CommandLine& commandLine) {
    return runOnDatabase(programDir, [&] {
        QString error;
        // The ID is dereferenced without a check because main calls this only when
        // exportDocumentId is set.
        if (ExportStoredDocument(db(), *commandLine.exportDocumentId, commandLine.exportFile,
                                 commandLine.exportFormat, companySettings(), &error))
            return 0;
        printError(error);
        return 1;
    });
}

int RunSendEmail(const QString& programDir, const CommandLine& commandLine) {
    return runOnDatabase(programDir, [&] {
        const SmtpResult result =
            SendStoredDocument(db(), *commandLine.sendEmailDocumentId, commandLine.sendEmailAddress,
                               companySettings(), ReadMailSettings(app().settings()));
        // Exit code 0 means only that the server accepted the message. On failure a non-empty
        // detail is added in parentheses, as "message (detail)".
        if (result.accepted())
            return 0;
        printError(result.detail.isEmpty()
                       ? result.message
                       : result.message + QStringLiteral(" (") + result.detail + QLatin1Char(')'));
        return 1;
    });
}

} // namespace kw
