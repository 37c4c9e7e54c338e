#include "company/company_settings.h"

#include "core/ini_file.h"
#include "core/values.h"
#include "db/database.h"
#include "db/party.h"
#include "db/table_write.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {
namespace {

const QString kYes = QStringLiteral("T");
const QString kNo = QStringLiteral("N");

// Takes the value of `tag` out of the rest of a print record. The record is read in the
// order it is written and each element leaves it as it is read, so a tag typed into a
// footer line is part of that line and never answers for a later setting.
QString take(QString& rest, const QString& tag) {
    return TakeTag(rest, QLatin1Char('<') + tag + QLatin1Char('>'),
                   QStringLiteral("</") + tag + QLatin1Char('>'));
}

// A yes/no flag: anything but "T" or "N" becomes the default.
QString flag(QString& rest, const QString& tag, const QString& def) {
    const QString value = take(rest, tag);
    return value == kYes || value == kNo ? value : def;
}

// A text that must be at least `minLength` characters long to count.
QString atLeast(QString& rest, const QString& tag, int minLength, const QString& def) {
    const QString value = take(rest, tag);
    return value.size() < minLength ? def : value;
}

QString footerTag(int line) {
    return QStringLiteral("txt") + QString::number(line);
}

void readCompanyRow(const QSqlQuery& row, CompanySettings& s) {
    const QString record = ColumnText(row, QStringLiteral("ustawienia_print"));
    s.print = ReadPrintRecord(record);

    s.numberTemplate = ColumnText(row, QStringLiteral("Def_UkladRej"));
    s.numberingPeriod = ColumnText(row, QStringLiteral("Def_UkladMcRok"));
    if (s.numbersByMonth())
        s.receiptNumberTemplate = kMonthNumberTemplate;

    s.companyId = ValueToInteger(ColumnText(row, QStringLiteral("ID")));
    static_cast<Party&>(s) = ReadParty(row);
    s.placeOfIssue = ColumnText(row, QStringLiteral("miejsceWystawienia"));
    s.phone = ColumnText(row, QStringLiteral("nrtel"));
    s.fax = ColumnText(row, QStringLiteral("nrfax"));
    s.www = ColumnText(row, QStringLiteral("www"));
    FillFooterDefaults(s.print, s);
}

// The configured archive folder when it exists, else "archiwum" in the data folder
// (created when missing).
QString settleArchiveFolder(const IniFile& ini, const QString& dataDir) {
    QString folder =
        ini.readString(QStringLiteral("BACKUP"), QStringLiteral("Dir_archiwum")).trimmed();
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = dataDir + QStringLiteral("archiwum/");
    QDir().mkpath(folder);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

PrintOptions ReadPrintRecord(const QString& text) {
    // The elements in the order BuildPrintRecord writes them.
    QString rest = text.trimmed();
    const PrintOptions def;
    PrintOptions o;
    o.dataSprze = flag(rest, QStringLiteral("dataSprze"), def.dataSprze);
    o.terminPlat = flag(rest, QStringLiteral("terminPlat"), def.terminPlat);
    o.zwolniony = flag(rest, QStringLiteral("zwolniony"), def.zwolniony);
    o.niejestplatnikiem = flag(rest, QStringLiteral("niejestplatnikiem"), def.niejestplatnikiem);
    o.stopka = flag(rest, QStringLiteral("stopka"), def.stopka);
    for (int line = 0; line < 5; ++line)
        o.txt[line] = take(rest, footerTag(line));
    o.txt[0] = o.txt[0].trimmed();
    o.wal = atLeast(rest, QStringLiteral("wal"), 3, def.wal);
    o.PodOdb = flag(rest, QStringLiteral("PodOdb"), def.PodOdb);
    o.PozDoZap = flag(rest, QStringLiteral("PozDoZap"), def.PozDoZap);
    o.CenZaok = atLeast(rest, QStringLiteral("CenZaok"), 2, def.CenZaok);
    o.wydruk_NrKat = take(rest, QStringLiteral("wydruk_NrKat")) == kYes ? kYes : kNo;
    o.kodQR = flag(rest, QStringLiteral("kodQR"), def.kodQR);
    return o;
}

QString BuildPrintRecord(const PrintOptions& o) {
    QString record;
    record = AppendTag(record, QStringLiteral("dataSprze"), o.dataSprze);
    record = AppendTag(record, QStringLiteral("terminPlat"), o.terminPlat);
    record = AppendTag(record, QStringLiteral("zwolniony"), o.zwolniony);
    record = AppendTag(record, QStringLiteral("niejestplatnikiem"), o.niejestplatnikiem);
    record = AppendTag(record, QStringLiteral("stopka"), o.stopka);
    for (int line = 0; line < 5; ++line)
        record = AppendTag(record, footerTag(line), o.txt[line]);
    record = AppendTag(record, QStringLiteral("wal"), o.wal);
    record = AppendTag(record, QStringLiteral("PodOdb"), o.PodOdb);
    record = AppendTag(record, QStringLiteral("PozDoZap"), o.PozDoZap);
    record = AppendTag(record, QStringLiteral("CenZaok"), o.CenZaok);
    record = AppendTag(record, QStringLiteral("wydruk_NrKat"), o.wydruk_NrKat);
    record = AppendTag(record, QStringLiteral("kodQR"), o.kodQR);
    return record;
}

CompanySettings& companySettings() {
    static CompanySettings settings;
    return settings;
}

void FillFooterDefaults(PrintOptions& o, const CompanySettings& c) {
    const std::array<QString, 5> defaults{
        kDefaultThankYouLine, SingleLine(c.name),
        c.postcode + QLatin1Char(' ') + c.city + QLatin1Char(' ') + c.address, c.www, c.email};
    for (int line = 0; line < 5; ++line) {
        if (o.txt[line].isEmpty())
            o.txt[line] = defaults[line];
    }
}

bool ReadCompanySettings(Database& database, const IniFile& ini, const QString& dataDir,
                         CompanySettings& s) {
    s.colourPrinting =
        ini.readString(QStringLiteral("DRUKARKA"), QStringLiteral("KOLOR"), kYes) == kYes;

    QSqlQuery row = database.OpenQuery(QStringLiteral("SELECT * FROM firmy ORDER BY ID LIMIT 1"));
    const bool found = row.next();
    if (found) {
        readCompanyRow(row, s);
        s.billTemplate = ini.readString(QStringLiteral("WYDRUK"),
                                        QStringLiteral("def_szablon_Rachunek"), kBuiltInTemplate);
    }
    s.copyButtonVisible = !database.serverMode();
    s.archiveFolder = settleArchiveFolder(ini, dataDir);
    // A rich-text label: the name is shown as typed, markup characters included.
    s.infoLabel = QStringLiteral("Zalogowany w firmie: <B>") + s.name.toHtmlEscaped() +
                  QStringLiteral("</B>");
    return found;
}

CompanySettingsEvents& CompanySettingsEvents::instance() {
    static CompanySettingsEvents events;
    return events;
}

} // namespace kw
