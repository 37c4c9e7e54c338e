/*
 * Pure helpers behind the print preview window: they list the templates folder and map a chosen
 * entry to a stored setting and back, plan the print jobs for a count of originals, copies and
 * duplicates, and read and write the printer, colour, page setup and zoom settings in an IniFile.
 * None of them keeps state, so the window calls them and holds what they return. Entry 0 of the
 * template list stands for the built-in layout, so folder entries start at index 1.
 */
#include "printing/print_data_preview.h"

#include "company/company_settings.h"
#include "core/ini_file.h"
#include "printing/print_data.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kw {

namespace {

const QString kPrinterSection = QStringLiteral("DRUKARKA");
const QString kPrinterKey = QStringLiteral("DOMYSLNA_DRUKARKA");
const QString kColourKey = QStringLiteral("KOLOR");
const QString kPreviewSection = QStringLiteral("FPodglad");
const QString kZoomKey = QStringLiteral("ZOOM");

QString templateExtension() {
    return QString::fromLatin1(kTemplateExtension);
}

} // namespace

// A missing or empty folder gives only the standard entry, and the indices of folder entries are
// meaningful only against the list this call returns.
QStringList TemplateListEntries(const QString& templatesDir) {
    QStringList entries{QString::fromUtf8(kStandardTemplateEntry)};
    const QStringList files =
        QDir(templatesDir)
            .entryList({QLatin1Char('*') + templateExtension()}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files)
        entries.append(file.left(file.size() - templateExtension().size()));
    return entries;
}

int SelectedTemplateEntry(const QStringList& entries, const QString& setting) {
    // Starts at 1 so the standard entry is never matched by name. The comparison is
    // case-sensitive, so a stored "Sklep.KWR" selects entry 0.
    for (int i = 1; i < entries.size(); ++i) {
        if (entries[i] + templateExtension() == setting)
            return i;
    }
    return 0;
}

QString TemplateSettingForEntry(int index, const QString& entry) {
    // Any index at or below 0, including -1 for no selection, stores kBuiltInTemplate rather than
    // a file name built from the standard entry's text.
    return index <= 0 ? kBuiltInTemplate : entry + templateExtension();
}

QString BillTemplateFile(const QString& setting, const QString& templatesDir) {
    if (setting.isEmpty() || setting == kBuiltInTemplate)
        return {};
    // The setting is a bare file name; anything that would leave the folder is not one.
    if (setting.contains(QLatin1Char('/')) || setting.contains(QLatin1Char('\\')))
        return {};
    const QString path = QDir(templatesDir).filePath(setting);
    // Only an existing regular file is returned; a missing file, or a folder with that name, gives
    // empty and so the built-in layout.
    return QFileInfo(path).isFile() ? path : QString();
}

QStringList DocumentKindEntries() {
    return {QString::fromUtf8(kKindOriginal), QString::fromUtf8(kKindCopy),
            QStringLiteral("Duplikat")};
}

// Index 2 gives kDuplicatePrefix followed by today's date as dd.MM.yyyy. Every index other than 1
// and 2, including -1, gives the original.
QString DocumentKindText(int index, const QDate& today) {
    switch (index) {
    case 1:
        return QString::fromUtf8(kKindCopy);
    case 2:
        return QString::fromUtf8(kDuplicatePrefix) + today.toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return QString::fromUtf8(kKindOriginal);
    }
}

QVector<PrintJobPlan> PlanPrintJobs(const PrintCounts& counts, const QString& documentNumber,
                                    const QDate& today) {
    const QString prefix = QStringLiteral("Drukowanie dokumentu: ") + documentNumber;
    const QString day = today.toString(QStringLiteral("dd.MM.yyyy"));
    QVector<PrintJobPlan> jobs;
    // A count of zero or less plans no job, so counts {0, 0, 0} give an empty list.
    if (counts.originals > 0)
        jobs.append(
            {DocumentKindText(0, today), counts.originals, prefix + QStringLiteral(" Oryginał")});
    if (counts.copies > 0)
        jobs.append({DocumentKindText(1, today), counts.copies, prefix + QStringLiteral(" Kopia")});
    if (counts.duplicates > 0)
        jobs.append({DocumentKindText(2, today), counts.duplicates,
                     prefix + QStringLiteral(" Duplikat z dnia: ") + day});
    return jobs;
}

const QVector<PrintMenuEntry>& PrintMenuEntries() {
    // Built once on the first call; the returned reference stays valid for the program's lifetime.
    static const QVector<PrintMenuEntry> entries = {
        {QStringLiteral("Oryginał + kopia"), {1, 1, 0}},
        {QStringLiteral("Oryginał + dwie kopie"), {1, 2, 0}},
        {QStringLiteral("Oryginał"), {1, 0, 0}},
        {QStringLiteral("kopia"), {0, 1, 0}},
        {QStringLiteral("Duplikat"), {0, 0, 1}},
    };
    return entries;
}

QString StoredPrinterName(const IniFile& settings) {
    return settings.readString(kPrinterSection, kPrinterKey);
}

void StorePrinterName(IniFile& settings, const QString& name) {
    settings.writeString(kPrinterSection, kPrinterKey, name);
}

namespace {
constexpr char kPageSetupSection[] = "WYDRUK_STRONA";
// The smallest sheet and the largest one a page setup may give.
constexpr double kMinSheetMm = 50.0;
constexpr double kMaxSheetMm = 2000.0;
} // namespace

std::optional<report::PageSetup> StoredPageSetup(const IniFile& settings,
                                                 const QString& layoutKey) {
    const QStringList parts =
        settings.readString(QLatin1String(kPageSetupSection), layoutKey).split(QLatin1Char(';'));
    // Anything other than exactly six fields is rejected; an empty value splits into one field and
    // so gives nothing.
    if (parts.size() != 6)
        return std::nullopt;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        // Each field must parse as a finite, non-negative number. A single "abc", "inf" or "-1"
        // rejects the whole setup.
        if (!ok || !std::isfinite(v[i]) || v[i] < 0)
            return std::nullopt;
    }
    report::PageSetup page{v[0], v[1], v[2], v[3], v[4], v[5]};
    // Both sheet sides must lie within 50 to 2000 mm, and what printableWidthMm and
    // printableHeightMm give must be at least 25 mm each way.
    if (page.widthMm < kMinSheetMm || page.heightMm < kMinSheetMm || page.widthMm > kMaxSheetMm ||
        page.heightMm > kMaxSheetMm || page.printableWidthMm() < kMinSheetMm / 2 ||
        page.printableHeightMm() < kMinSheetMm / 2)
        return std::nullopt;
    return page;
}

void StorePageSetup(IniFile& settings, const QString& layoutKey, const report::PageSetup& page) {
    QStringList parts;
    for (double v :
         {page.widthMm, page.heightMm, page.leftMm, page.topMm, page.rightMm, page.bottomMm})
        parts << QString::number(v, 'g', 6);
    settings.writeString(QLatin1String(kPageSetupSection), layoutKey, parts.join(QLatin1Char(';')));
}

PageSetupChoice PageSetupChoiceOf(const report::PageSetup& page) {
    PageSetupChoice choice;
    // A square sheet counts as portrait.
    choice.landscape = page.widthMm > page.heightMm;
    // paperMm always holds the portrait size, with the orientation kept in landscape. A 297 by 210
    // sheet becomes paper 210 by 297 in landscape, and PageSetupOf turns it back.
    choice.paperMm = choice.landscape ? QSizeF(page.heightMm, page.widthMm)
                                      : QSizeF(page.widthMm, page.heightMm);
    choice.marginsMm = QMarginsF(page.leftMm, page.topMm, page.rightMm, page.bottomMm);
    return choice;
}

report::PageSetup PageSetupOf(const PageSetupChoice& choice) {
    // Taking the min and max makes either order of paperMm give the same sheet.
    const double shortSide = std::min(choice.paperMm.width(), choice.paperMm.height());
    const double longSide = std::max(choice.paperMm.width(), choice.paperMm.height());
    report::PageSetup page;
    page.widthMm = choice.landscape ? longSide : shortSide;
    page.heightMm = choice.landscape ? shortSide : longSide;
    page.leftMm = choice.marginsMm.left();
    page.topMm = choice.marginsMm.top();
    page.rightMm = choice.marginsMm.right();
    page.bottomMm = choice.marginsMm.bottom();
    return page;
}

QString MatchPrinter(const QStringList& printers, const QString& setting) {
    // Only surrounding spaces are ignored, not letter case: " Office " matches "Office" but not
    // "office".
    const QString wanted = setting.trimmed();
    if (wanted.isEmpty())
        return {};
    for (const QString& printer : printers) {
        if (printer.trimmed() == wanted)
            return printer;
    }
    return {};
}

bool StoredColourPrinting(const IniFile& settings) {
    // When the key is missing the default "T" applies, so colour printing stays on until "N", or
    // any other text, is stored.
    return settings.readString(kPrinterSection, kColourKey, QStringLiteral("T")) ==
           QLatin1String("T");
}

void StoreColourPrinting(IniFile& settings, bool colour) {
    settings.writeString(kPrinterSection, kColourKey,
                         colour ? QStringLiteral("T") : QStringLiteral("N"));
}

QString PageLabelText(int page, int pageCount) {
    return QString::number(page) + QStringLiteral(" z ") + QString::number(pageCount);
}

// With one page neither button is enabled; with a page count of 0, next stays off at page 1.
PageButtons PageButtonsFor(int page, int pageCount) {
    PageButtons buttons;
    buttons.previous = page > 1;
    buttons.next = page < pageCount;
    return buttons;
}

int StoredZoom(const IniFile& settings) {
    // A missing key reads as 100, and stored values are clamped: 350 reads as 200 and 50 reads as
    // 100.
    return std::clamp(settings.readInteger(kPreviewSection, kZoomKey, kMinZoom), kMinZoom,
                      kMaxZoom);
}

void StoreZoom(IniFile& settings, int zoom) {
    settings.writeInteger(kPreviewSection, kZoomKey, std::clamp(zoom, kMinZoom, kMaxZoom));
}

QString ZoomLabelText(int zoom) {
    return QString::number(zoom) + QLatin1Char('%');
}

} // namespace kw
