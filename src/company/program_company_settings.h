#pragma once

// The program's own company settings: the start-up and the windows load them into
// companySettings() and hand them to the logic from there. This load is the one place
// besides the start-up that fills the program's settings; logic reads what it is handed.
namespace kw {

// Reads the company row and the settings file into companySettings() (ReadCompanySettings),
// sets the price precision and the company id of the run, reloads the fiscal link into
// fiscalSettings(), then emits companySettingsEvents().loaded(). Does nothing when the
// database is not connected. Database errors reach the caller. Without `reloadFiscalLink`
// the fiscal printer's port is left alone (runs without windows).
void LoadCompanySettings(bool reloadFiscalLink = true);

} // namespace kw
