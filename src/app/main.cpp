#include "app/about.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kwitolan"));
    QApplication::setOrganizationName(QStringLiteral("Kwitolan Biuro Plus"));
    kw::InstallQtTranslations(application); // Qt's own buttons and dialogs speak Polish
    kw::Startup startup(QApplication::applicationDirPath());
    startup.run();
    return QApplication::exec();
}
