#include "app/about.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "ui/keyboard.h"
#include "ui/user_guide.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Kwitolan"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kwitolan Biuro Plus"));
    // Qt's own widgets (calendar pop-ups, spin boxes) show Polish month names and digits
    // whatever the desktop's locale is. The program's numbers and dates never go through
    // QLocale; they come from its own helpers.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kw::CommandLine commandLine = kw::ParseCommandLine(arguments);
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "%s\n",
                     kw::CommandLineErrorText(commandLine).toLocal8Bit().constData());
        return 2;
    }
    if (commandLine.showHelp || commandLine.showVersion) {
        const QString text =
            commandLine.showHelp ? kw::CommandLineHelp() : kw::CommandLineVersion() + u'\n';
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    if (commandLine.exportDocumentId || commandLine.sendEmailDocumentId) {
        // No window is shown: a display is not needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        nameApplication();
        const QString programDir = QGuiApplication::applicationDirPath();
        return commandLine.exportDocumentId ? kw::RunDocumentExport(programDir, commandLine)
                                            : kw::RunSendEmail(programDir, commandLine);
    }

    QApplication application(argc, argv);
    nameApplication();
    kw::InstallQtTranslations(application); // Qt's own buttons and dialogs speak Polish
    kw::InstallFocusFrames();
    kw::InstallGuideKey(application); // F1 opens the user's guide in every window
    kw::Startup startup(QApplication::applicationDirPath());
    startup.setExitAfterShow(commandLine.exitAfterShow);
    startup.setSortAfterShow(commandLine.sortAfterShow);
    startup.run();
    return QApplication::exec();
}
