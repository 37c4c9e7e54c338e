#include "app/command_line.h"

#include "app/console_prompter.h"
#include "company/company_settings.h"
#include "core/app_context.h"
#include "db/database.h"
#include "db/open_database.h"
#include "register/document_export.h"

#include <cstdio>

namespace kw {

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--exit-after-show")) {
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
