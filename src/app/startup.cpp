#include "app/startup.h"

#include "app/tfintro.h"
#include "core/app_context.h"
#include "db/database.h"
#include "db/open_database.h"
#include "register/tfrachunek.h"
#include "ui/widget_prompter.h"

#include <QApplication>

namespace kw {

Startup::Startup(const QString& programDir, QObject* parent)
    : QObject(parent), prompter_(std::make_unique<WidgetPrompter>()) {
    setPrompter(prompter_.get());
    app().initialise(programDir);
    mainWindow_ = std::make_unique<TFrachunek>();
    connect(mainWindow_.get(), &TFrachunek::activated, this, &Startup::activateMainWindow);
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
    mainWindow_->afterDatabaseOpened();
    if (splash_)
        splash_->close();
}

} // namespace kw
