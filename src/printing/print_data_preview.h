#pragma once

#include "core/prompter.h"
#include "printing/report/report_template.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace kw {

class IniFile;

// ---- bill templates ----
// The first entry of the template list, standing for the built-in layout.
inline constexpr char kStandardTemplateEntry[] = "Wydruk standardowy";
inline constexpr char kTemplateExtension[] = ".kwr";

// "Wydruk standardowy" followed by the template files of the folder, each without its
// extension, in the order the file system lists them.
QStringList TemplateListEntries(const QString& templatesDir);
// The entry whose file name equals the setting exactly; 0 ("Wydruk standardowy") when none.
int SelectedTemplateEntry(const QStringList& entries, const QString& setting);
// The setting stored when an entry is chosen.
QString TemplateSettingForEntry(int index, const QString& entry);
// The template file a bill renders with; empty for the built-in layout (also when the
// named file is missing).
QString BillTemplateFile(const QString& setting, const QString& templatesDir);

// ---- document kind ----
inline constexpr char kDuplicatePrefix[] = "Duplikat wystawiony dnia: ";
// The entries of the document-kind list.
QStringList DocumentKindEntries();
// The kind line for an entry of the list: "Oryginał", "Kopia" or the duplicate line.
QString DocumentKindText(int index, const QDate& today);

// ---- printing ----
struct PrintCounts {
    int originals = 0;
    int copies = 0;
    int duplicates = 0;
};

// One print job: the kind line it carries, its copy count and its name.
struct PrintJobPlan {
    QString kindText;
    int copies = 0;
    QString jobName;
};
// The jobs that print the counts, in order: originals, copies, duplicates.
QVector<PrintJobPlan> PlanPrintJobs(const PrintCounts& counts, const QString& documentNumber,
                                    const QDate& today);

struct PrintMenuEntry {
    QString caption;
    PrintCounts counts;
};
// The print menu's five entries in menu order.
const QVector<PrintMenuEntry>& PrintMenuEntries();
// What Ctrl+P prints.
inline constexpr PrintCounts kCtrlPCounts{1, 1, 0};

// Printer settings: DRUKARKA/DOMYSLNA_DRUKARKA.
QString StoredPrinterName(const IniFile& settings);
void StorePrinterName(IniFile& settings, const QString& name);
// The first printer whose trimmed name equals the trimmed setting (case significant);
// empty when the setting is empty or no printer matches.
QString MatchPrinter(const QStringList& printers, const QString& setting);

// The page setup of a layout (DocumentPrintout::layoutKey), kept in section
// "WYDRUK_STRONA" under the key as "width;height;left;top;right;bottom" in millimetres
// of the sheet as printed (a landscape sheet wider than high). Nothing when none was
// kept or what is kept cannot be used.
std::optional<report::PageSetup> StoredPageSetup(const IniFile& settings, const QString& layoutKey);
void StorePageSetup(IniFile& settings, const QString& layoutKey, const report::PageSetup& page);
// The page setup dialog's view of a page and back.
PageSetupChoice PageSetupChoiceOf(const report::PageSetup& page);
report::PageSetup PageSetupOf(const PageSetupChoice& choice);

// What is said when the system has no printer at all: printing is offered as a PDF file.
inline constexpr char kNoPrinterQuestion[] =
    "Nie znaleziono drukarki zainstalowanej w systemie, więc nie można drukować.\n\n"
    "Czy zapisać dokument do pliku PDF?";
inline constexpr char kNoPrinterMessage[] =
    "Nie znaleziono drukarki zainstalowanej w systemie.\n\n"
    "Zainstaluj drukarkę w ustawieniach systemu, a do tego czasu zapisuj dokumenty do "
    "plików PDF.";

// Colour printing: DRUKARKA/KOLOR, "T" for colour.
bool StoredColourPrinting(const IniFile& settings);
void StoreColourPrinting(IniFile& settings, bool colour);

// ---- pages and zoom ----
// "1 z 3".
QString PageLabelText(int page, int pageCount);
struct PageButtons {
    bool previous = false;
    bool next = false;
};
PageButtons PageButtonsFor(int page, int pageCount);

inline constexpr int kMinZoom = 100;
inline constexpr int kMaxZoom = 200;
// FPodglad/ZOOM, kept within 100 to 200.
int StoredZoom(const IniFile& settings);
void StoreZoom(IniFile& settings, int zoom);
QString ZoomLabelText(int zoom);

} // namespace kw
