#include "app/startup.h"

#include "app/about.h"
#include "app/program_actions.h"
#include "app/tfintro.h"
#include "catalogues/clients.h"
#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_editor.h"
#include "catalogues/import_window.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfslowniki.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary.h"
#include "company/company_data.h"
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "company/tfaktualizuj.h"
#include "company/tfdanefirmy.h"
#include "company/tfustawienia.h"
#include "company/update.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "corrections/tfdokument_korekta.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/open_database.h"
#include "documents/tfdoksprzedazy.h"
#include "documents/tfnowyrachunek.h"
#include "fiscal/fiscal_link.h"
#include "mail/tfemail.h"
#include "printing/template_files.h"
#include "printing/tfpodglad.h"
#include "printing/tfzestawienie.h"
#include "register/server_windows.h"
#include "register/tfrachunek.h"
#include "ui/tfkomunikat.h"
#include "ui/user_guide.h"
#include "ui/widget_prompter.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

namespace kw {
namespace {

// The bill editor, created once; the register opens it for bills, pro-formas and receipts.
void wireBillEditor(TFrachunek& mainWindow, DocumentActions& actions) {
    const LazyWindow<TFnowyRachunek> editor(
        &mainWindow, [&actions](QWidget* parent) { return new TFnowyRachunek(parent, actions); });
    mainWindow.commands().billEditor = [editor](qint64 id, const QString& kind,
                                                const QString& mode) {
        TFnowyRachunek* window = editor.get();
        return window && window->edit(id, kind, mode);
    };
}

} // namespace

namespace {

// The statements: the main window's sales register and goods report windows and the
// client editor's print buttons, all shown in the one preview.
void wireStatements(TFrachunek* parent, const ProgramDocumentActions& preview) {
    RegisterCommands& commands = parent->commands();
    commands.salesStatement = [&preview, parent] {
        TFzestawienie window(
            [&preview](const SalesRegisterQuery& query) {
                if (TFPodglad* shown = preview.preview())
                    shown->ShowSalesRegister(query);
            },
            parent);
        window.exec();
    };
    commands.goodsSalesReport = [&preview, parent] {
        TFtowarRaportSprzedazyTowarow window(
            [&preview](const GoodsSalesQuery& query) {
                if (TFPodglad* shown = preview.preview())
                    shown->ShowGoodsSalesReport(query);
            },
            parent);
        window.exec();
    };
    clientPrintHooks().billsList = [&preview](const QVector<ClientDocumentRow>& rows,
                                              const QString& clientName) {
        if (TFPodglad* shown = preview.preview())
            shown->ShowClientBillsList(rows, clientName);
    };
    clientPrintHooks().goodsSalesReport = [&preview](qint64 clientId, const QString& clientName,
                                                     bool showWindow, const QDate& first,
                                                     const QDate& last) {
        if (TFPodglad* shown = preview.preview())
            shown->ShowGoodsSalesReport({clientId, clientName, first, last}, showWindow);
    };
}

} // namespace

Startup::Startup(const QString& programDir, QObject* parent)
    : QObject(parent)
    , prompter_(std::make_unique<WidgetPrompter>()) {
    setPrompter(prompter_.get());
    app().initialise(programDir);
    // Every window fits the screen and comes back where the user left it.
    WindowFitter::install(app().gridIniPath());
    mainWindow_ = std::make_unique<TFrachunek>();
    actions_ = std::make_unique<ProgramDocumentActions>(mainWindow_.get());
    // The message dialog belongs to the main window and is centred on it.
    QPointer<TFkomunikat> messageDialog = new TFkomunikat(mainWindow_.get());
    prompter_->setHtmlDialog([messageDialog](const QString& html, const QString& mode, QSize size) {
        return messageDialog && messageDialog->showMessage(html, mode, size);
    });
    RemoveOldProgram(QCoreApplication::applicationFilePath()); // the new version has started
    update_ = LazyWindow<TFaktualizuj>(mainWindow_.get(), [](QWidget* window) {
        return new TFaktualizuj(QCoreApplication::applicationFilePath(), window);
    });
    wireCommands();
    wireBillEditor(*mainWindow_, *actions_);
    connect(&companySettingsEvents(), &CompanySettingsEvents::loaded, this,
            &Startup::applyCompanySettings);
    connect(mainWindow_.get(), &TFrachunek::activated, this, &Startup::activateMainWindow);
    wirePrintPreview();
    // The connection windows stand by before the database opens: they are asked when it
    // is missing or wants a password.
    const ServerWindows server = CreateServerWindows(*mainWindow_, db(), [this] {
        requestReload();
        activateMainWindow();
    });
    wireCompanyWindows(server);
    wirePaymentWindow();
}

// The payment window, shown for the register's selected document; and the e-mail window.
void Startup::wirePaymentWindow() {
    mainWindow_->commands().sendEmail = [this](qint64 documentId) {
        return TFemail::SendDocument(mainWindow_.get(), documentId);
    };
    mainWindow_->commands().payment = [this](qint64 documentId) {
        return actions_->enterPayment(documentId);
    };
}

// Company data and program settings, from the main window and at the first start.
void Startup::wireCompanyWindows(const ServerWindows& server) {
    programSettings_ = Lazily<TFustawienia>(mainWindow_.get());
    companyData_ = LazyWindow<TFDaneFirmy>(mainWindow_.get(), [this, server](QWidget* parent) {
        auto* window = new TFDaneFirmy(parent);
        window->setAfterFirstSave([this] { programSettings_.get()->exec(); });
        window->setConnectionWizard([server] { return server.openWizardFromCompanyData(); });
        return window;
    });
    RegisterCommands& commands = mainWindow_->commands();
    commands.settings = [this] { programSettings_.get()->exec(); };
    commands.companyData = [this] {
        if (companyData_.get()->exec() == TFDaneFirmy::EndProgram)
            mainWindow_->close();
    };
}

bool Startup::askForCompanyData() {
    bool exists = true;
    try {
        exists = CompanyRowExists(db());
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    return exists || companyData_.get()->exec() != TFDaneFirmy::EndProgram;
}

namespace {

// The correction editor: the register's "Rachunek Korygujący" and "Edytuj"
// on a correction open it; it prints through the actions.
void wireCorrectionEditor(TFrachunek& mainWindow, DocumentActions& actions) {
    const LazyWindow<TFdokument_Korekta> editor(&mainWindow, [&actions](QWidget* parent) {
        return new TFdokument_Korekta(parent, actions);
    });
    mainWindow.commands().correctionEditor = [editor](qint64 correctedBillId, qint64 correctionId,
                                                      const QString& kind) {
        TFdokument_Korekta* window = editor.get();
        if (!window)
            return false;
        return correctionId < 0 ? window->editNew(correctedBillId)
                                : window->editStored(correctionId, kind);
    };
}

// The sales document editor: the register opens it for new and stored sales documents;
// it prints through the actions.
void wireSalesDocumentEditor(TFrachunek& mainWindow, DocumentActions& actions) {
    const LazyWindow<TFDokSprzedazy> editor(
        &mainWindow, [&actions](QWidget* parent) { return new TFDokSprzedazy(parent, actions); });
    mainWindow.commands().salesDocumentEditor = [editor](qint64 id) {
        TFDokSprzedazy* window = editor.get();
        return window && window->edit(id);
    };
}

} // namespace

// The print preview, one for every printout of the register.
void Startup::wirePrintPreview() {
    DocumentActions& actions = *actions_;
    RegisterCommands& commands = mainWindow_->commands();
    commands.showPrint = [&actions](DocumentLayout layout, qint64 id) {
        actions.showPrint(layout, id, false);
    };
    // The client editor's documents open in the preview as the register's do.
    clientPrintHooks().showDocument = [&actions](qint64 id, const QString& kind) {
        actions.showPrint(LayoutOfKind(kind), id, false);
    };
    wireCorrectionEditor(*mainWindow_, actions);
    wireSalesDocumentEditor(*mainWindow_, actions);
    wireStatements(mainWindow_.get(), *actions_);
}

void Startup::wireCommands() {
    RegisterCommands& commands = mainWindow_->commands();
    const auto clients = Lazily<TFklienci>(mainWindow_.get());
    const auto goods = Lazily<TFtowary>(mainWindow_.get());
    const auto dictionaries = Lazily<TFslowniki>(mainWindow_.get());
    commands.clients = [clients] { clients.get()->exec(); };
    commands.goods = [goods] { goods.get()->exec(); };
    commands.dictionaries = [dictionaries] { dictionaries.get()->exec(); };
    commands.update = [this] { update_.get()->exec(); };
    InstallImportWindows();
    commands.about = [] {
        prompter().message(QStringLiteral("O programie"), AboutText(), MessageIcon::Information);
    };
    commands.makerWebPage = [] { QDesktopServices::openUrl(MakerWebPage()); };
    commands.userGuide = [this] {
        OpenUserGuide(mainWindow_.get(), GuideAnchorFor(mainWindow_.get()));
    };
    TFtowarDodaj::addUnitHook() = [](QComboBox* unitList) {
        return AddDictionaryEntryFromEditor(unitList, dict::kUnits);
    };
}

void Startup::applyCompanySettings() {
    const CompanySettings& settings = companySettings();
    mainWindow_->infoLabel()->setText(settings.infoLabel);
    mainWindow_->setArchiveVisible(settings.copyButtonVisible);
}

void Startup::loadCompanySettings() {
    if (!db().isOpen())
        return;
    try {
        LoadCompanySettings(false); // the fiscal printer's port opens once the register shows
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
}

Startup::~Startup() {
    mainWindow_.reset();
    setPrompter(nullptr);
}

void Startup::run() {
    // A settings file too large to be read is said at once; the program goes on with the
    // defaults and leaves the file as it is.
    for (const QString& path : {app().settings().path(), app().gridIniPath()}) {
        const QString problem = IniFile::sizeProblem(path);
        if (!problem.isEmpty())
            ShowInfo(problem, QStringLiteral("UWAGA"));
    }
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
    OpenProgramDatabase(db(), {app().databaseFile(), app().server()});
    // What the program keeps in the user's folders: the built-in templates (the settings
    // of a first start list them) and the postcode list.
    InstallBuiltInTemplates(app().templatesDir());
    InstallDefaultPostcodeFile(app().dataDir());
    if (splash_)
        splash_->hide();
    QApplication::restoreOverrideCursor();
    // A run that ends once the register shows waits for nobody, not even the first start.
    if (db().isOpen() && !exitAfterShow_ && !askForCompanyData()) {
        if (splash_)
            splash_->close();
        mainWindow_->close();
        return;
    }
    loadCompanySettings();
    mainWindow_->afterDatabaseOpened();
    if (splash_)
        splash_->close();
    if (db().isOpen())
        ReloadFiscalLink(app().settings(), fiscalSettings());
    if (exitAfterShow_) {
        for (int column : std::as_const(sortAfterShow_))
            mainWindow_->headerClicked(column);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    } else {
        update_.get()->startupCheck();
    }
}

} // namespace kw
