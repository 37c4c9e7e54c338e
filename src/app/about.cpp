/*
 * Builds the about box text, picks the maker's web page from the settings and loads Qt's Polish
 * translations. AboutText reads the data folder from app(), so the context must already be set up.
 * MakerWebPage falls back to the built-in page when the setting is blank or is not http or https.
 * InstallQtTranslations tries each folder in turn and keeps the first translator that loads and
 * installs.
 */
#include "app/about.h"

#include "core/app_context.h"
#include "core/ini_file.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kw {
namespace {
const QString kProgramName = QStringLiteral("Kwitolan");
const QString kLicence = QStringLiteral(
    "GNU General Public License w wersji 3 lub dowolnej późniejszej (GPL-3.0-or-later). "
    "Program jest wolnym oprogramowaniem, dostarczanym bez jakiejkolwiek gwarancji; "
    "ikony paska narzędzi: CC0 1.0.");
const QString kHelpSection = QStringLiteral("Pomoc");
const QString kMakerPageKey = QStringLiteral("StronaProducenta");
const QString kDefaultMakerPage = QStringLiteral("https://kwitolan.pl/");
} // namespace

QString AboutText() {
    return kProgramName + QStringLiteral(" - wystawianie rachunków\n") +
           QStringLiteral("Wersja: ") + ProgramVersionText() + QStringLiteral("\n\n") +
           QStringLiteral("Licencja: ") + kLicence + QStringLiteral("\n\n") +
           QStringLiteral("Folder danych: ") + QDir::toNativeSeparators(app().dataDir());
}

QUrl MakerWebPage() {
    const QString page =
        app().settings().readString(kHelpSection, kMakerPageKey, kDefaultMakerPage).trimmed();
    // QUrl::fromUserInput turns a bare host such as "example.org" into an http URL, so a setting
    // written without a scheme still passes the test below.
    const QUrl url = QUrl::fromUserInput(page.isEmpty() ? kDefaultMakerPage : page);
    // Only a web page: the setting never opens a local file or runs another program.
    const bool web =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    return web ? url : QUrl(kDefaultMakerPage);
}

bool InstallQtTranslations(QCoreApplication& application) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QStringList folders = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        // Each translator is parented to the application, so an installed one lives as long as it
        // does; one that fails to load or install is deleted before the next folder is tried.
        auto* translator = new QTranslator(&application);
        // "qt" names Qt's catalogue of all its modules (qtbase, qtserialport, ...).
        if (translator->load(polish, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

} // namespace kw
