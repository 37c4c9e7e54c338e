#include "app/startup.h"

#include "app/tfintro.h"
#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_editor.h"
#include "catalogues/import_window.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfslowniki.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary.h"
#include "company/company_settings.h"
#include "company/tfaktualizuj.h"
#include "company/update.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "db/database.h"
#include "db/open_database.h"
#include "printing/tfpodglad.h"
#include "register/tfrachunek.h"
#include "ui/tfkomunikat.h"
#include "ui/widget_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

namespace kw {

Startup::Startup(const QString& programDir, QObject* parent)
    : QObject(parent)
    , prompter_(std::make_unique<WidgetPrompter>()) {
    setPrompter(prompter_.get());
    app().initialise(programDir);
    mainWindow_ = std::make_unique<TFrachunek>();
    // The message dialog belongs to the main window and is centred on it.
    QPointer<TFkomunikat> messageDialog = new TFkomunikat(mainWindow_.get());
    prompter_->setHtmlDialog([messageDialog](const QString& html, const QString& mode, QSize size) {
        return messageDialog && messageDialog->showMessage(html, mode, size);
    });
    clients_ = new TFklienci(mainWindow_.get());
    goods_ = new TFtowary(mainWindow_.get());
    dictionaries_ = new TFslowniki(mainWindow_.get());
    RemoveOldProgram(QCoreApplication::applicationFilePath()); // the new version has started
    update_ = new TFaktualizuj(QCoreApplication::applicationFilePath(), mainWindow_.get());
    wireCommands();
    connect(&companySettingsEvents(), &CompanySettingsEvents::loaded, this,
            &Startup::applyCompanySettings);
    connect(mainWindow_.get(), &TFrachunek::activated, this, &Startup::activateMainWindow);
    wirePrintPreview();
}

// The print preview, created once and shown for every printout of the register.
void Startup::wirePrintPreview() {
    QPointer<TFPodglad> preview = new TFPodglad(nullptr, mainWindow_.get());
    RegisterCommands& commands = mainWindow_->commands();
    commands.showBillPrint = [preview](qint64 id) {
        if (preview)
            preview->ShowBillPrint(id, DocumentTables::Stored);
    };
    commands.showSalesDocumentPrint = [preview](qint64 id) {
        if (preview)
            preview->ShowSalesDocumentPrint(id, DocumentTables::Stored);
    };
}

void Startup::wireCommands() {
    RegisterCommands& commands = mainWindow_->commands();
    commands.clients = [this] { clients_->exec(); };
    commands.goods = [this] { goods_->exec(); };
    commands.dictionaries = [this] { dictionaries_->exec(); };
    commands.update = [this] { update_->exec(); };
    InstallImportWindows();
    TFtowarDodaj::addUnitHook() = [](QComboBox* unitList) {
        return AddDictionaryEntryFromEditor(unitList, dict::kUnits);
    };
}

void Startup::applyCompanySettings() {
    const CompanySettings& settings = companySettings();
    mainWindow_->infoLabel()->setText(settings.infoLabel);
    mainWindow_->archiveButton()->setVisible(settings.copyButtonVisible);
}

void Startup::loadCompanySettings() {
    if (!db().isOpen())
        return;
    try {
        LoadCompanySettings();
    } catch (const DbError& error) {
        ShowInfo(error.text(), QStringLiteral("UWAGA"));
    }
}

Startup::~Startup() {
    mainWindow_.reset();
    setPrompter(nullptr);
}

void Startup::run() {
    splash_ = new TFintro();
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    QApplication::processEvents();
    mainWindow_->showMaximized();
}

void Startup::activateMainWindow() {
    if (app().companyId() != -1 || activationDone_)
        return;
    activationDone_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OpenProgramDatabase(db());
    if (splash_)
        splash_->hide();
    QApplication::restoreOverrideCursor();
    loadCompanySettings();
    mainWindow_->afterDatabaseOpened();
    if (splash_)
        splash_->close();
    update_->startupCheck();
}

} // namespace kw
