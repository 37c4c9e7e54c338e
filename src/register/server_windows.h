#pragma once

#include <functional>

namespace kw {

class Database;
class TFarchiwum;
class TFkreatorPolaczenia;
class TFrachunek;

// The connection wizard and the archive window of the main window, created once.
struct ServerWindows {
    TFkreatorPolaczenia* wizard = nullptr;
    TFarchiwum* archive = nullptr;

    // The wizard opened from the company data window: a successful connect does not
    // reload the main window. True when it closed with OK.
    bool openWizardFromCompanyData() const;
};

// Creates the wizard and the archive window as children of the main window and wires
// them: the menu commands "Wybór bazy sieciowej", "Archiwum" and "Lokalizacja bazy",
// the wizard for a server database that is missing at start, and the question for the
// server password when the server asks for one. `reloadMainWindow` runs the main
// window's activation body again.
ServerWindows CreateServerWindows(TFrachunek& mainWindow, Database& db,
                                  std::function<void()> reloadMainWindow);

} // namespace kw
