/*
 * Builds the lists, HTML texts and saves behind the program settings window. Every text from the
 * user or the printer passes through escaped(), so markup characters appear as typed, and the
 * panel lines are joined with kBreak. The print options and the number template go into the first
 * firmy row in one transaction. Fiscal settings go to the settings file and to the settings in
 * force. Connections and reports go through the process-wide fiscal link.
 */
#include "company/program_settings.h"

#include "company/company_data.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/table_write.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_protocol.h"

#include <QSerialPortInfo>

namespace kw {
namespace {

const QString kBreak = QStringLiteral("<BR>");

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString rightAligned(const QString& html) {
    return QStringLiteral("<P align=\"right\">") + html + QStringLiteral("</P>");
}

// One row of the footer preview: `left` on the left, `right` right-aligned.
QString footerRow(const QString& left, const QString& right) {
    // Both cells are trimmed and escaped; only the right one is wrapped in a right-aligned
    // paragraph.
    return QStringLiteral("<table width=\"100%\"><tr><td>") + escaped(left.trimmed()) +
           QStringLiteral("</td><td>") + rightAligned(escaped(right.trimmed())) +
           QStringLiteral("</td></tr></table>");
}

// Texts is any range of QString; for example, {"23", "8"} gives "23<BR>8".
template <typename Texts> QString joinedLines(const Texts& texts) {
    QStringList lines;
    for (const QString& text : texts)
        lines << escaped(text);
    return lines.join(kBreak);
}

// The captions run from letter A for PrinterStatus::kLetters letters; with kLetters at 3, "PTU_"
// gives PTU_A, PTU_B and PTU_C.
QStringList lettered(const QString& prefix) {
    QStringList captions;
    for (char letter = 'A'; letter < 'A' + PrinterStatus::kLetters; ++letter)
        captions << prefix + QLatin1Char(letter);
    return captions;
}

} // namespace

QString ListItemOr(const QStringList& items, const QString& stored) {
    // For example, ListItemOr(kCurrencies, "CHF") gives "PLN"; with an empty list, value(0) gives
    // an empty string.
    return items.contains(stored) ? stored : items.value(0);
}

QString NumberTemplateFor(bool byMonth) {
    return byMonth ? kMonthNumberTemplate : kDefaultNumberTemplate;
}

QString FooterPreviewHtml(const std::array<QString, 5>& lines) {
    return escaped(lines[0].trimmed()) + QStringLiteral("<HR>") + footerRow(lines[1], lines[2]) +
           footerRow(lines[3], lines[4]);
}

QString FooterChoiceCaption(FooterChoice choice) {
    switch (choice) {
    case FooterChoice::CompanyName:
        return QStringLiteral("Nazwa Firmy");
    case FooterChoice::CompanyAddress:
        return QStringLiteral("Adres Firmy");
    case FooterChoice::CompanyPhone:
        return QStringLiteral("Telefon Firmy");
    case FooterChoice::Www:
        return QStringLiteral("Adres www");
    case FooterChoice::Email:
        return QStringLiteral("Adres E-mail");
    }
    return QString();
}

QString FooterChoiceText(FooterChoice choice, const CompanySettings& c) {
    switch (choice) {
    case FooterChoice::CompanyName:
        return SingleLine(c.name);
    case FooterChoice::CompanyAddress:
        return c.postcode + QLatin1Char(' ') + c.city + QLatin1Char(' ') + c.address;
    case FooterChoice::CompanyPhone:
        return c.phone;
    case FooterChoice::Www:
        return c.www;
    case FooterChoice::Email:
        return c.email;
    }
    return QString();
}

bool PriceChangeNeedsWarning(Database& database, const CompanySettings& company) {
    const bool documentsExist =
        database.OpenQuery(QStringLiteral("SELECT ID FROM rachunki LIMIT 1")).next();
    // This compares the precision currently in force, not the newly chosen one, against the first
    // list entry, "0,01".
    return documentsExist && company.print.CenZaok != kPricePrecisions.first();
}

QString DatabaseLocationText(bool serverMode, const ServerSettings& server,
                             const QString& databaseFile) {
    const QString prefix = QStringLiteral("Lokalizacja bazy danych: ");
    if (serverMode) {
        return prefix + QStringLiteral("Nazwa serwera=<B>") + escaped(server.host) +
               QStringLiteral("</b> nazwa bazy=<B>") + escaped(server.database) +
               QStringLiteral("</B> ");
    }
    // A zero-width space after every slash lets a long path wrap between its folders
    // instead of widening the window.
    QString path = escaped(databaseFile);
    // This runs after escaping, which leaves '/' unchanged, so the inserted zero-width space is
    // not escaped.
    path.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return prefix + QStringLiteral("<B>") + path + QStringLiteral("</B>");
}

PrintOptions OptionsForSaving(PrintOptions options) {
    for (QString& line : options.txt)
        line = line.trimmed();
    options.wal = options.wal.trimmed();
    options.CenZaok = options.CenZaok.trimmed();
    return options;
}

void StoreProgramSettings(Database& database, const QString& numberTemplate, bool byMonth,
                          const PrintOptions& options) {
    // This is checked before the transaction begins, so a template that is too long stops the save
    // before anything is written.
    CheckTextLimit(QStringLiteral("firmy"), QStringLiteral("Def_UkladRej"),
                   CompanyColumnWidth("Def_UkladRej"), numberTemplate);
    ColumnValues row{
        {QStringLiteral("Def_UkladRej"), numberTemplate},
        {QStringLiteral("Def_UkladMcRok"), byMonth ? QStringLiteral("M") : QStringLiteral("R")},
        {QStringLiteral("ustawienia_print"), BuildPrintRecord(OptionsForSaving(options))}};
    Database::Transaction transaction(database);
    // Only the row with the lowest ID is updated, matching the row ReadCompanySettings reads.
    const QVariant companyId =
        database.scalar(QStringLiteral("SELECT ID FROM firmy ORDER BY ID LIMIT 1"));
    // An invalid QVariant means firmy is empty; the appended row then holds only these three
    // columns.
    if (companyId.isValid())
        UpdateRow(database, QStringLiteral("firmy"), ValueToInteger(companyId), row);
    else
        InsertRow(database, QStringLiteral("firmy"), row);
    transaction.commit();
}

QStringList FiscalPortList() {
    QStringList ports;
#ifdef Q_OS_WIN
    // This offers 101 names whether or not such ports exist on the machine.
    for (int number = 0; number <= 100; ++number)
        ports << QStringLiteral("COM") + QString::number(number);
#else
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    // The names sort as strings, so "/dev/ttyS10" comes before "/dev/ttyS2".
    ports.sort();
#endif
    return ports;
}

void StoreFiscalSettings(IniFile& ini, FiscalSettings& inForce, FiscalSettings settings) {
    // Whatever the caller passed in enabled, the live connection state decides.
    settings.enabled = fiscalLink().isConnected();
    for (QString& line : settings.footerLines)
        line = line.trimmed();
    // The settings in force receive the trimmed copy, the same values that are written to the
    // file.
    inForce = settings;
    WriteFiscalSettings(ini, settings);
}

ConnectOutcome ToggleFiscalConnection(FiscalSettings& inForce, const QString& model,
                                      const QString& port, bool usb) {
    // The placeholder entry counts as no model, so a connected link is not closed until a real
    // model is chosen.
    if (!kFiscalModels.contains(model) || model == kNoFiscalModel)
        return ConnectOutcome::NoModel;
    if (fiscalLink().isConnected()) {
        CloseFiscalLink();
        return ConnectOutcome::Closed;
    }
    // The USB choice is kept in the settings in force even when the open then fails.
    inForce.usb = usb;
    if (OpenFiscalLink(port, model, usb))
        return ConnectOutcome::Opened;
    // The reason comes from the link itself, after the failed open.
    ShowInfo(fiscalLink().openProblem(), QStringLiteral("UWAGA"));
    return ConnectOutcome::OpenFailed;
}

void SendDailyReport(const QString& model) {
    SendFrame(DailyReport(model));
    SendFrame(StatusRequest(model));
}

void SendPeriodReport(const QDate& from, const QDate& to, const QString& model) {
    // The period report frame takes no model; only the status request that follows it does.
    SendFrame(PeriodReport(from, to));
    SendFrame(StatusRequest(model));
}

void SendClock(const QDateTime& when) {
    SendFrame(SetClock(when));
}

QString PrinterStateText(bool connected) {
    // Green "TAK" when connected, red "NIE" otherwise.
    return connected ? QStringLiteral("<FONT color=\"#008000\">TAK</FONT>")
                     : QStringLiteral("<FONT color=\"#FF0000\">NIE</FONT>");
}

QString StatusPanelText(const PrinterStatus& s) {
    // The lines follow kStatusCaptions line by line; the double break matches the empty caption
    // line before the printer state.
    return QStringLiteral("<B>") + PrinterStateText(s.connected) + kBreak + escaped(s.printerName) +
           kBreak + escaped(s.firmwareVersion) + kBreak + kBreak + escaped(s.fiscalState) + kBreak +
           escaped(s.serialNumber) + QStringLiteral("</B>");
}

QString RateCaptions() {
    // Its lines pair up with RatesText line by line, as TotalCaptions does with TotalsText.
    return lettered(QStringLiteral("PTU_")).join(kBreak);
}

QString TotalCaptions() {
    return lettered(QStringLiteral("TOT_")).join(kBreak);
}

QString RatesText(const PrinterStatus& status) {
    return joinedLines(status.rates);
}

QString TotalsText(const PrinterStatus& status) {
    return joinedLines(status.totals);
}

} // namespace kw
