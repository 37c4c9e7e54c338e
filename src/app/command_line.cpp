#include "app/command_line.h"

#include "app/console_prompter.h"
#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/version.h"
#include "db/database.h"
#include "db/open_database.h"
#include "register/document_export.h"

#include <cstdio>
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
    {"--exit-after-show", "kończy pracę, gdy okno główne pokaże rejestr dokumentów"},
    {"--sort-after-show KOLUMNY",
     "z --exit-after-show: sortuje rejestr po kolumnach o podanych numerach (po przecinku)"},
};

const OptionHelp kEnvironment[] = {
    {"KWITOLAN_DATA_DIR", "folder danych (baza, ustawienia, szablony) zamiast domyślnego"},
};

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
                          "--export-html ID PLIK | --exit-after-show [--sort-after-show KOLUMNY]]");
}

QString CommandLineHelp() {
    return CommandLineUsage() +
           QStringLiteral("\nRachunki, paragony, dowody sprzedaży i rachunki korygujące "
                          "sprzedawcy niebędącego płatnikiem VAT.\n"
                          "Bez opcji otwiera okno główne programu.\n\nOpcje:\n") +
           helpLines(std::begin(kOptions), std::end(kOptions)) +
           QStringLiteral("\nZmienne środowiska:\n") +
           helpLines(std::begin(kEnvironment), std::end(kEnvironment)) +
           QStringLiteral("\nKod wyjścia: 0 powodzenie, 1 błąd eksportu, 2 błędne opcje.\n");
}

QString CommandLineVersion() {
    return QStringLiteral("Kwitolan ") + ProgramVersionText();
}

QString CommandLineErrorText(const CommandLine& commandLine) {
    return commandLine.error + QLatin1Char('\n') + CommandLineUsage() +
           QStringLiteral("\nWięcej informacji: kwitolan --help");
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.showHelp = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            result.showVersion = true;
        } else if (argument == QLatin1String("--exit-after-show")) {
            result.exitAfterShow = true;
        } else if (argument == QLatin1String("--sort-after-show")) {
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
        } else {
            result.error = QStringLiteral("Nieznana opcja: ") + argument;
            return result;
        }
    }
    return result;
}

int RunDocumentExport(const QString& programDir, const CommandLine& commandLine) {
    ConsolePrompter console;
    setPrompter(&console);
    app().initialise(programDir);
    int exitCode = 1;
    if (OpenProgramDatabase(db())) {
        try {
            // A script's export must not take the fiscal printer's port from a running
            // program.
            LoadCompanySettings(false);
            QString error;
            if (ExportStoredDocument(db(), *commandLine.exportDocumentId, commandLine.exportFile,
                                     commandLine.exportFormat, companySettings(), &error))
                exitCode = 0;
            else
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        } catch (const DbError& error) {
            std::fprintf(stderr, "%s\n", error.text().toLocal8Bit().constData());
        }
        db().Disconnect();
    }
    setPrompter(nullptr);
    return exitCode;
}

} // namespace kw
