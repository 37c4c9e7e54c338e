#pragma once

#include <QString>
#include <QUrl>

class QCoreApplication;

namespace kw {

// The text of "O programie": the program's name, version, licence and data folder.
QString AboutText();
// The maker's web page that "Strona producenta" opens: ustawienia.ini, section "Pomoc",
// key "StronaProducenta", with the project's page as the default.
QUrl MakerWebPage();

// Loads Qt's own Polish texts (standard buttons, file and colour dialogs) into the
// application: from a "translations" folder beside the program when there is one,
// else from Qt's installed translations. False when none could be loaded.
bool InstallQtTranslations(QCoreApplication& application);

} // namespace kw
