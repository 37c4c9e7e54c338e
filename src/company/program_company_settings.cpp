/*
 * Loads the company settings for the whole run from the open database and the settings file,
 * applies them to the application context and then tells the windows.
 */
#include "company/program_company_settings.h"

#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/values.h"
#include "db/database.h"
#include "fiscal/fiscal_link.h"

namespace kw {

void LoadCompanySettings(bool reloadFiscalLink) {
    Database& database = db();
    if (!database.isOpen())
        return;
    CompanySettings& settings = companySettings();
    // Without a company row, the price precision and company id stay as they were, but the fiscal
    // reload and the signal still follow.
    if (ReadCompanySettings(database, app().settings(), app().dataDir(), settings)) {
        SetPricePrecision(settings.print.CenZaok);
        app().setCompanyId(static_cast<int>(settings.companyId));
    }
    if (reloadFiscalLink)
        ReloadFiscalLink(app().settings(), fiscalSettings());
    Q_EMIT companySettingsEvents().loaded();
}

} // namespace kw
