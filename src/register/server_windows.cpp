/*
 * Creates the connection wizard and the archive dialog as children of the main window, so Qt's
 * parent ownership keeps the raw pointers in ServerWindows valid while that window lives. It then
 * fills the main window's RegisterCommands entries and gives the database two callbacks: one that
 * opens the wizard and one that asks for the server password.
 */
#include "register/server_windows.h"

#include "core/app_context.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "db/database.h"
#include "register/tfarchiwum.h"
#include "register/tfkreatorpolaczenia.h"
#include "register/tfrachunek.h"

namespace kw {
namespace {

// The question for the server password; the answer is kept in memory for the run.
std::optional<QString> askServerPassword(const ServerSettings& server) {
    const std::optional<QString> typed = prompter().askPassword(
        QStringLiteral("UWAGA"), QStringLiteral("Serwer ") + server.host +
                                     QStringLiteral(" wymaga hasła użytkownika ") + server.login +
                                     QStringLiteral(".\nHasło:"));
    // Only a typed answer is kept; a cancelled question leaves the stored password unchanged and
    // returns no value to the caller.
    if (typed)
        app().server().password = *typed;
    return typed;
}

} // namespace

bool ServerWindows::openWizardFromCompanyData() const {
    // TFkreatorPolaczenia::done clears the flag again, so only this one opening behaves as opened
    // from company data.
    wizard->setOpenedFromCompanyData(true);
    return wizard->showWizard() == QDialog::Accepted;
}

ServerWindows CreateServerWindows(TFrachunek& mainWindow, Database& db,
                                  std::function<void()> reloadMainWindow) {
    ServerWindows windows;
    windows.wizard = new TFkreatorPolaczenia(db, reloadMainWindow, &mainWindow);
    windows.archive = new TFarchiwum(db, reloadMainWindow, &mainWindow);
    RegisterCommands& commands = mainWindow.commands();
    TFkreatorPolaczenia* wizard = windows.wizard;
    TFarchiwum* archive = windows.archive;
    // The lambdas capture the pointers, not the struct, so the copy of ServerWindows returned
    // below does not matter to them.
    commands.connectionWizard = [wizard] { wizard->showWizard(); };
    commands.archive = [archive] { archive->showArchive(); };
    commands.databaseLocation = [] {
        ShowInfo(DatabaseFileLocationText(app().databaseFile()), QStringLiteral("UWAGA"));
    };
    db.setMissingDatabaseHandler([wizard] { wizard->showWizard(); });
    db.setPasswordHandler(askServerPassword);
    return windows;
}

} // namespace kw
