#pragma once

#include "register/document_export.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kw {

// What the program was asked to do on its command line.
struct CommandLine {
    // --export-pdf ID FILE (or --export-html ID FILE): writes the stored document ID to
    // FILE and exits, without any window.
    std::optional<qint64> exportDocumentId;
    QString exportFile;
    StoredDocumentFormat exportFormat = StoredDocumentFormat::Pdf;
    // --send-email ID [ADDRESS]: sends the stored document ID by e-mail with the saved
    // settings (to ADDRESS instead of the client's address when given) and exits; exit
    // code 0 only when the server accepted the message.
    std::optional<qint64> sendEmailDocumentId;
    QString sendEmailAddress;
    // --exit-after-show: ends the program once the main window shows its register
    // (measuring start-up from outside).
    bool exitAfterShow = false;
    // --sort-after-show COLUMNS (with --exit-after-show): clicks the register's headers
    // of the comma-separated column numbers once it shows, before ending (measuring the
    // memory a re-sorted register takes).
    QList<int> sortAfterShow;
    // --help (-h) or --version (-V): prints the text and exits, nothing else is done.
    bool showHelp = false;
    bool showVersion = false;
    // A Polish message when the arguments could not be read.
    QString error;
};

// Reads the arguments after the program name.
CommandLine ParseCommandLine(const QStringList& arguments);

// The first line of the help: how the program is called.
QString CommandLineUsage();
// The whole help: the usage line, what the program does, every option on a line of its
// own and the environment variables it reads.
QString CommandLineHelp();
// The program's name and version, e.g. "Kwitolan 1.0.0.0".
QString CommandLineVersion();
// The answer to arguments that could not be read: the error, the usage line and where
// to find the help.
QString CommandLineErrorText(const CommandLine& commandLine);

// Runs the command-line export with the data folder of a normal start; the exit code.
int RunDocumentExport(const QString& programDir, const CommandLine& commandLine);
// Runs the command-line sending by e-mail likewise; the exit code.
int RunSendEmail(const QString& programDir, const CommandLine& commandLine);

} // namespace kw
