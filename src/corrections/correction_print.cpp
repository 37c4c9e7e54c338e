/*
 * Turns a stored or temporary correction into print data for the built-in layout. The data holds
 * header variables from the document row, one row record per line with its state before, after and
 * the difference, and the three totals with the pay-more or money-back wording and the amount in
 * words. BuildCorrectionPrintData opens the header first and returns nothing when the row is
 * missing. It then fills one PrintData through readHeader, readLines and the footer.
 * LoadCorrectionPrintout passes that optional together with the built-in template to the printout.
 * Database errors are not caught here.
 */
#include "corrections/correction_print.h"

#include "company/company_settings.h"
#include "core/amount_words.h"
#include "core/values.h"
#include "corrections/correction.h"
#include "db/database.h"
#include "db/party.h"
#include "db/sql_dialect.h"
#include "db/table_write.h"
#include "printing/print_data_printout.h"

#include <QSqlQuery>

namespace kw {

namespace {

// Line breaks inside texts handed to templates are carriage returns.
const QString kLineBreak = QStringLiteral("\r");
// Corrections are always printed in złoty, whatever the currency setting.
const QString kCurrency = QStringLiteral("PLN");

// A missing or invalid date prints as empty text.
QString dayText(const QSqlQuery& query, const char* column) {
    const QDate date = ColumnDate(query, QLatin1String(column));
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool isYes(const QString& flag) {
    // Company print flags are stored as the text "T" for yes; any other value means no.
    return flag == QLatin1String("T");
}

// "NIP " with the prefix and the number; a number of fewer than 3 characters is left out.
QString nipText(const QString& prefix, const QString& nip) {
    // For example, a NIP of "12" prints nothing, and its prefix is dropped with it.
    return nip.size() >= 3 ? QStringLiteral("NIP ") + prefix + nip : QString();
}

// The seller (kSellerPrefix) or buyer (kBuyerPrefix) stored on the correction: the name
// (printed in bold by the layout) and the lines under it. The values go through
// variables, so a name such as "<b>A&B</b>" prints exactly as stored.
void setParty(const QSqlQuery& header, const QString& prefix, const QString& variable,
              bool withRegon, PrintData& data) {
    const Party party = ReadParty(header, prefix);
    // Only the buyer's block carries the REGON; the seller's is always left out.
    const QString regon = withRegon ? party.regon : QString();
    // Three lines separated by \r: the address, then the postcode and city, then NIP and REGON.
    // With no NIP, that third line starts with " REGON".
    const QString details = party.address + kLineBreak + party.postcode + QLatin1Char(' ') +
                            party.city + kLineBreak + nipText(party.nipPrefix, party.nip) +
                            (regon.isEmpty() ? QString() : QStringLiteral(" REGON ") + regon);
    data.setVariable(variable + QStringLiteral("_nazwa"), party.name);
    data.setVariable(variable + QStringLiteral("_dane"), details);
}

QString pkwiuText(const QString& pkwiu) {
    return pkwiu.isEmpty() ? QString()
                           : QStringLiteral("(PKWiU:") + pkwiu + QLatin1Char(')') + kLineBreak;
}

struct LineTotals {
    double after = 0;
    double before = 0;
};

report::RowRecord lineRecord(const QSqlQuery& line, LineTotals& totals) {
    // "cena" and "ilosc" hold the state after, and the "Korekta_" columns hold the state before.
    // Both are rounded as the editor rounds them, so the printed values match
    // CorrectionDocument::total.
    const double p1 = RoundedPrice(ParseNumber(line.value(QStringLiteral("cena"))));
    const double q1 = RoundedQuantity(ParseNumber(line.value(QStringLiteral("ilosc"))));
    const double p0 = RoundedPrice(ParseNumber(line.value(QStringLiteral("Korekta_Cena"))));
    const double q0 = RoundedQuantity(ParseNumber(line.value(QStringLiteral("Korekta_ilosc"))));
    const double v1 = LineValue(p1, q1);
    const double v0 = LineValue(p0, q0);
    totals.after += v1;
    totals.before += v0;
    const QString unit = ColumnText(line, QStringLiteral("JedMia_nazwa"));

    report::RowRecord record;
    auto add = [&record](const char* name, const QString& value) {
        record.add(QLatin1String(name), value);
    };
    add("nazwa", ColumnText(line, QStringLiteral("nazwa")));
    // The quantity columns are formatted from the raw column values, while the values and
    // differences use the rounded numbers.
    add("ilosc", FormatQuantity(line.value(QStringLiteral("ilosc"))));
    add("JedMia", unit);
    add("pkwiu", pkwiuText(ColumnText(line, QStringLiteral("pkwiu"))));
    add("przed_nazwa", ColumnText(line, QStringLiteral("Korekta_nazwa")));
    add("przed_ilosc", FormatQuantity(line.value(QStringLiteral("Korekta_ilosc"))));
    add("przed_JedMia", unit);
    add("przed_pkwiu", pkwiuText(ColumnText(line, QStringLiteral("Korekta_pkwiu"))));
    add("CB", FormatMoney(p1));
    add("WB", FormatMoney(v1));
    add("przed_CB", FormatMoney(p0));
    add("przed_WB", FormatMoney(v0));
    // For example, 2 pieces after and 5 before give a quantity difference of -3, and prices 10.00
    // after and 12.50 before give -2.50.
    add("korekta_ilosc", FormatQuantity(RoundToStep(3, q1 - q0)));
    add("korekta_CB", FormatMoney(RoundToStep(2, p1 - p0)));
    add("korekta_WB", FormatMoney(RoundToStep(2, v1 - v0)));
    return record;
}

void readLines(Database& db, qint64 documentId, DocumentTables tables, PrintData& data) {
    QSqlQuery lines =
        db.OpenQuery(QStringLiteral("SELECT * FROM rachunki_pozycje") + tableSuffix(tables) +
                         QStringLiteral(" WHERE ID_rachunki=? ORDER BY ID"),
                     {documentId});
    LineTotals totals;
    while (lines.next())
        data.rows.append(lineRecord(lines, totals));

    // The sums are rounded once here, after adding up the line values.
    const double difference = RoundToStep(2, totals.after - totals.before);
    // A difference of zero is printed as an amount to pay.
    const bool payMore = difference >= 0;
    QString amount = FormatMoney(difference);
    // The bold amount loses its minus sign because the wording already says money back. For
    // example, -20.00 prints as 20.00 PLN under "Razem do zwrotu:". korekta_SumaB and the amount
    // in words both take the signed difference.
    if (!payMore)
        amount.remove(QLatin1Char('-'));
    data.setVariable(QStringLiteral("SumaB"), FormatMoney(totals.after));
    data.setVariable(QStringLiteral("przed_SumaB"), FormatMoney(totals.before));
    data.setVariable(QStringLiteral("korekta_SumaB"), FormatMoney(difference));
    data.setVariable(QStringLiteral("typ_korekta"),
                     QString::fromUtf8(payMore ? kPayMoreText : kMoneyBackText));
    // Printed in bold by the layout.
    data.setVariable(QStringLiteral("korekta"), amount + QLatin1Char(' ') + kCurrency);
    data.setVariable(QStringLiteral("slownie"), AmountInWords(kCurrency, difference));
}

void readHeader(const QSqlQuery& header, const CompanySettings& company, PrintData& data) {
    data.documentType = ColumnText(header, QStringLiteral("TypDok"));
    data.setVariable(QStringLiteral("korekta_DoRaNr"),
                     ColumnText(header, QStringLiteral("korekta_DoRaNr")));
    // The source column is spelled "korekta_Razdnia", although the variable name is
    // "korekta_RazDnia".
    data.setVariable(QStringLiteral("korekta_RazDnia"), dayText(header, "korekta_Razdnia"));
    const QString reason = ValueToText(header.value(QStringLiteral("korekta_przyczyna")));
    data.setVariable(QStringLiteral("korekta_przyczyna"), reason);
    // Both reason fields show only when a reason was stored.
    data.setVisible(QStringLiteral("Mprzyczyny1"), !reason.isEmpty());
    data.setVisible(QStringLiteral("Mprzyczyny2"), !reason.isEmpty());

    setParty(header, kSellerPrefix, QStringLiteral("sprzedawca"), false, data);
    setParty(header, kBuyerPrefix, QStringLiteral("klient"), true, data);
    ApplyContactAndNumber(header, company, data);
    data.setVariable(QStringLiteral("SpoZap"), ColumnText(header, QStringLiteral("SpoPla_nazwa")));
    ApplyBankLines(header, data);
}

} // namespace

report::ReportTemplate BuiltInCorrectionTemplate() {
    return BuiltInTemplate(QStringLiteral(":/templates/korekta.kwr"));
}

std::optional<PrintData> BuildCorrectionPrintData(Database& db, qint64 documentId,
                                                  DocumentTables tables,
                                                  const CompanySettings& company) {
    const std::optional<QSqlQuery> header = OpenPrintedHeader(db, documentId, tables);
    if (!header)
        return std::nullopt;
    PrintData data;
    // The print kind is always the correction kind, and "rodzaj" always carries the original-copy
    // text.
    data.printKind = QString::fromLatin1(kPrintKindCorrection);
    data.setVariable(QStringLiteral("rodzaj"), QString::fromUtf8(kKindOriginal));
    // Whether the sale date and payment term appear follows the company's print flags.
    data.setVisible(QStringLiteral("wydruk_dataSprzedazy"), isYes(company.print.dataSprze));
    data.setVisible(QStringLiteral("wydruk_terminPlatnosci"), isYes(company.print.terminPlat));
    readHeader(*header, company, data);
    readLines(db, documentId, tables, data);
    ApplyFooter(data, company);
    return data;
}

bool LoadCorrectionPrintout(DocumentPrintout& printout, Database& db, qint64 documentId,
                            DocumentTables tables, const CompanySettings& company) {
    // The optional is passed as it is, so it is empty when the header row is missing.
    return printout.loadBuilt(BuildCorrectionPrintData(db, documentId, tables, company),
                              BuiltInCorrectionTemplate(), documentId, tables, company);
}

} // namespace kw
