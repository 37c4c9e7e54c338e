/*
 * Collects everything a bill or sales-document printout needs from the database into a PrintData.
 * It gathers template variables, one row record per document line, and per-object settings (text,
 * visibility, height, font colour, picture). Each setter and getter lower-cases the name, so keys
 * are case-insensitive. buildPrintData applies the company print options and footer, reads the
 * lines, then opens the header row and reads the shared header fields, adding the payment block
 * for bills. ApplyPrintData later copies variables, rows and only the object settings that were
 * actually set into a report::Report.
 */
#include "printing/print_data.h"

#include "company/company_settings.h"
#include "core/amount_words.h"
#include "core/line_value.h"
#include "core/values.h"
#include "db/database.h"
#include "db/party.h"
#include "db/sql_dialect.h"
#include "db/table_write.h"
#include "documents/company_numbering.h"
#include "printing/export.h"
#include "printing/report/report.h"
#include "printing/transfer_qr.h"

#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {

namespace {

// Line breaks inside texts handed to templates are carriage returns.
const QString kLineBreak = QStringLiteral("\r");

// A null or invalid date gives an empty text rather than a placeholder; otherwise the day and
// month have two digits, e.g. 05.03.
QString dateText(const QSqlQuery& query, const char* column) {
    const QDate date = ColumnDate(query, QLatin1String(column));
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Print flags are stored as text, and only exactly "T" counts as on; an empty, lowercase or other
// value is off.
bool isYes(const QString& flag) {
    return flag == QLatin1String("T");
}

// The PKWiU and catalogue-number texts start with a line break, so they print under the name, and
// they disappear completely when empty.
report::RowRecord lineRecord(const QSqlQuery& line, bool printCatalogueNumber) {
    const QString pkwiu = ColumnText(line, "pkwiu");
    const QString catalogueNumber = ColumnText(line, "nrKat");
    // The stored price as saved, even when the price precision has changed since.
    const double value = LineValue(ParseNumber(line.value(QStringLiteral("cena"))),
                                   ParseQuantity(line.value(QStringLiteral("ilosc"))));
    report::RowRecord record;
    record.add(QStringLiteral("nazwa"), ColumnText(line, "nazwa"))
        .add(QStringLiteral("JedMia"), ColumnText(line, "JedMia_nazwa"))
        .add(QStringLiteral("ilosc"), FormatQuantity(line.value(QStringLiteral("ilosc"))))
        .add(QStringLiteral("pkwiu"),
             pkwiu.isEmpty() ? QString()
                             : kLineBreak + QStringLiteral("(PKWiU: ") + pkwiu + QLatin1Char(')'))
        .add(QStringLiteral("cena"), FormatPrice(line.value(QStringLiteral("cena"))))
        .add(QStringLiteral("cena_przedrabatem"),
             FormatPrice(line.value(QStringLiteral("cena_przedrabatem"))))
        .add(QStringLiteral("rabat"), FormatPrice(line.value(QStringLiteral("rabat"))))
        .add(QStringLiteral("wartosc"), FormatMoney(value))
        .add(QStringLiteral("nrKat"), printCatalogueNumber && !catalogueNumber.isEmpty()
                                          ? kLineBreak + QStringLiteral("(nr katalogowy: ") +
                                                catalogueNumber + QLatin1Char(')')
                                          : QString());
    return record;
}

// Appends one row record per line of the document and notes whether a line has a discount.
void readLines(Database& db, qint64 documentId, DocumentTables tables,
               const CompanySettings& company, PrintData& data) {
    // ORDER BY ID keeps the lines in the order they were entered; tableSuffix chooses between the
    // stored and the temporary tables.
    QSqlQuery lines =
        db.OpenQuery(QStringLiteral("SELECT * FROM rachunki_pozycje") + tableSuffix(tables) +
                         QStringLiteral(" WHERE ID_rachunki=? ORDER BY ID"),
                     {documentId});
    const bool printCatalogueNumber = isYes(company.print.wydruk_NrKat);
    while (lines.next()) {
        data.rows.append(lineRecord(lines, printCatalogueNumber));
        // Only a discount above zero counts. One such line is enough to show both discount columns
        // for the whole document.
        if (ParseMoney(lines.value(QStringLiteral("rabat"))) > 0)
            data.anyDiscount = true;
    }
    data.setVisible(QStringLiteral("Mrabat"), data.anyDiscount);
    data.setVisible(QStringLiteral("MDrabat"), data.anyDiscount);
}

// The prefix is placed directly in front of the number with no space; an empty NIP drops the whole
// label.
QString nipText(const QString& prefix, const QString& nip) {
    return nip.isEmpty() ? QString() : QStringLiteral("NIP: ") + prefix + nip;
}

// The leading space lets REGON follow NIP on the same line.
QString regonText(const QString& regon) {
    return regon.isEmpty() ? QString() : QStringLiteral(" REGON: ") + regon;
}

// Name, street address, postcode and town, NIP and REGON of the seller (kSellerPrefix) or
// the buyer (kBuyerPrefix) as stored on the document.
QString partyBlock(const QSqlQuery& header, const QString& prefix) {
    // The block always has four line breaks' worth of lines even when parts are empty, so the
    // seller and buyer blocks keep the same shape.
    const Party party = ReadParty(header, prefix);
    return party.name + kLineBreak + party.address + kLineBreak + party.postcode +
           QLatin1Char(' ') + party.city + kLineBreak + nipText(party.nipPrefix, party.nip) +
           regonText(party.regon);
}

// Falls back to the company's town when no place of issue is stored.
QString placeOfIssue(const QSqlQuery& header) {
    const QString place = ColumnText(header, "firma_miejsceWystawienia");
    return place.isEmpty() ? ColumnText(header, "firma_miasto") : place;
}

} // namespace

// With no number, the export file name is used. Otherwise the number is prefixed with the TYPDOK
// variable; a correction printout with no title gets a fixed name, and with no name at all the
// number stands alone.
QString DocumentNameAndNumber(const PrintData& data) {
    if (data.documentNumber.isEmpty())
        return data.exportFileName;
    QString name = data.variable(QStringLiteral("TYPDOK"));
    if (name.isEmpty() && data.printKind == QLatin1String(kPrintKindCorrection))
        name = QStringLiteral("Rachunek korygujący");
    return name.isEmpty() ? data.documentNumber : name + QLatin1Char(' ') + data.documentNumber;
}

namespace {

// The printed number is assembled from the register, number, month, layout and year columns by the
// company's numbering format.
QString documentNumber(const QSqlQuery& header, const CompanySettings& company) {
    return FormatStoredDocumentNumber(company, ColumnText(header, "rej"), ColumnText(header, "nr"),
                                      ColumnText(header, "mc"), ColumnText(header, "Rej_uklad"),
                                      ColumnText(header, "rok"));
}

// The header steps both printouts share: title, parties, order number, number, dates,
// total and remarks.
void readCommonHeader(const QSqlQuery& header, const CompanySettings& company,
                      bool salesDocumentLayout, PrintData& data) {
    data.documentType = ColumnText(header, "TypDok");
    data.setVariable(QStringLiteral("TYPDOK"),
                     DocumentTitle(data.documentType, salesDocumentLayout));

    data.setText(QStringLiteral("sprzedawca"), partyBlock(header, kSellerPrefix));
    // The sales-document layout prints no buyer block.
    if (!salesDocumentLayout)
        data.setText(QStringLiteral("klient"), partyBlock(header, kBuyerPrefix));
    const QString orderNumber = ColumnText(header, "nr_zamowienia");
    data.setVariable(QStringLiteral("nrZam"), orderNumber);
    data.setVisible(QStringLiteral("wydruk_NrZam"), !orderNumber.isEmpty());
    ApplyContactAndNumber(header, company, data);
    data.setVariable(QStringLiteral("suma"), FormatMoney(header.value(QStringLiteral("wartosc"))));

    const QString remarks = ColumnText(header, "uwagi");
    data.setText(QStringLiteral("Muwagi"), remarks);
    // Remarks of fewer than two characters are hidden, so "ok" prints but a lone "x" or space does
    // not.
    data.setVisible(QStringLiteral("Muwagi"), remarks.size() >= 2);
}

// The transfer code of a bill paid by transfer into a bank account, in złoty, when the
// company prints it; empty otherwise (the code object then draws nothing).
QString transferCode(const QSqlQuery& header, const CompanySettings& company, double amountDue,
                     const QString& documentNumber) {
    // All three conditions must hold: the QR option is on, the currency is PLN, and the payment
    // method is a transfer; otherwise the text is empty.
    if (!isYes(company.print.kodQR) || company.print.wal != QLatin1String("PLN") ||
        !IsTransferPaymentMethod(ColumnText(header, "SpoPla_nazwa")))
        return {};
    TransferQrFields fields;
    fields.recipientNip = ColumnText(header, "firma_nip");
    fields.account = ColumnText(header, "KonBan_nr");
    fields.amountDue = amountDue;
    fields.recipientName = ColumnText(header, "firma_nazwa");
    fields.title = documentNumber;
    return TransferQrText(fields);
}

// Payment method, amount in words, amount paid and due, the bank lines and the transfer
// code of a bill.
void readBillPayment(const QSqlQuery& header, const CompanySettings& company, PrintData& data) {
    // For example, a total of 100.00 with 40.00 paid prints 60.00 as due, and the transfer code
    // asks for 60.00, while the amount in words spells out the total.
    const double total = ParseMoney(header.value(QStringLiteral("wartosc")));
    const double paid = ParseMoney(header.value(QStringLiteral("wplacono")));
    data.setVariable(QStringLiteral("SpoZap"), ColumnText(header, "SpoPla_nazwa"));
    data.setVariable(QStringLiteral("slownie"), AmountInWords(company.print.wal, total));
    data.setVariable(QStringLiteral("zaplacono"),
                     FormatMoney(header.value(QStringLiteral("wplacono"))));
    data.setVariable(QStringLiteral("dozaplaty"), FormatMoney(total - paid));
    data.setVisible(QStringLiteral("Mdozaplaty"), isYes(company.print.PozDoZap));

    ApplyBankLines(header, data);
    // data.documentNumber, the transfer title, is already filled because readCommonHeader runs
    // before this.
    data.setVariable(QStringLiteral("kodQR"),
                     transferCode(header, company, total - paid, data.documentNumber));
}

// The switches of a bill that follow the company's print options.
void applyBillOptions(const CompanySettings& company, PrintData& data) {
    data.setVisible(QStringLiteral("wydruk_dataSprzedazy"), isYes(company.print.dataSprze));
    data.setVisible(QStringLiteral("wydruk_terminPlatnosci1"), isYes(company.print.terminPlat));
    data.setVisible(QStringLiteral("wydruk_terminPlatnosci2"), isYes(company.print.terminPlat));
    data.setVisible(QStringLiteral("wydruk_MPodOdb"), isYes(company.print.PodOdb));

    // The note is first reset to hidden with zero height. The exempt note takes two lines. If the
    // company is also not a VAT payer, that later block replaces the text and the one-line height,
    // so the last matching option wins.
    const QString note = QStringLiteral("wydruk_zwolniony");
    data.setVisible(note, false);
    data.setHeightMm(note, 0);
    if (isYes(company.print.zwolniony)) {
        data.setVisible(note, true);
        data.setText(note, QString::fromUtf8(kExemptNote));
        data.setHeightMm(note, 2 * kOneLineHeightMm);
    }
    if (isYes(company.print.niejestplatnikiem)) {
        data.setVisible(note, true);
        data.setText(note, QString::fromUtf8(kNotVatPayerNote));
        data.setHeightMm(note, kOneLineHeightMm);
    }
}

// The options, footer and lines need no header, so they are applied first. A missing header row
// still discards all of it through nullopt. The bill payment block comes after the header because
// its transfer code uses the document number.
std::optional<PrintData> buildPrintData(Database& db, qint64 documentId, DocumentTables tables,
                                        const CompanySettings& company, bool salesDocumentLayout) {
    PrintData data;
    data.printKind =
        QString::fromLatin1(salesDocumentLayout ? kPrintKindSalesDocument : kPrintKindBill);
    data.setVariable(QStringLiteral("wal"), company.print.wal);
    if (!salesDocumentLayout)
        applyBillOptions(company, data);
    ApplyFooter(data, company);
    readLines(db, documentId, tables, company, data);

    const std::optional<QSqlQuery> header = OpenPrintedHeader(db, documentId, tables);
    if (!header)
        return std::nullopt;
    readCommonHeader(*header, company, salesDocumentLayout, data);
    if (!salesDocumentLayout)
        readBillPayment(*header, company, data);
    data.setVariable(QStringLiteral("rodzaj"), QString::fromUtf8(kKindOriginal));
    return data;
}

} // namespace

// Temporary tables share the stored tables' names with "_tmp" appended.
QString tableSuffix(DocumentTables tables) {
    return tables == DocumentTables::Temporary ? QStringLiteral("_tmp") : QString();
}

void PrintData::setVariable(const QString& name, const QString& value) {
    variables_[name.toLower()] = value;
}

QString PrintData::variable(const QString& name) const {
    return variables_.value(name.toLower());
}

// Creates a default setting on first use. Each field is optional, so only the fields a setter
// touched are later applied to the report.
ObjectSetting& PrintData::objectForWrite(const QString& name) {
    return objects_[name.toLower()];
}

void PrintData::setText(const QString& object, const QString& text) {
    objectForWrite(object).text = text;
}

void PrintData::setVisible(const QString& object, bool visible) {
    objectForWrite(object).visible = visible;
}

void PrintData::setHeightMm(const QString& object, double heightMm) {
    objectForWrite(object).heightMm = heightMm;
}

void PrintData::setFontColor(const QString& object, const QColor& color) {
    objectForWrite(object).fontColor = color;
}

void PrintData::setPicture(const QString& object, const QString& file) {
    objectForWrite(object).pictureFile = file;
}

// Returns null for an object no setter has touched; the pointer refers into the map.
const ObjectSetting* PrintData::object(const QString& name) const {
    const auto it = objects_.constFind(name.toLower());
    return it == objects_.constEnd() ? nullptr : &it.value();
}

// PAR becomes "Paragon" only on the bill layout; on the sales layout it falls through to the
// default, as does any unknown type.
QString DocumentTitle(const QString& documentType, bool salesDocumentLayout) {
    if (documentType == QLatin1String("PAR") && !salesDocumentLayout)
        return QStringLiteral("Paragon");
    if (documentType == QLatin1String("RAPRO"))
        return QStringLiteral("Rachunek PRO-forma");
    if (documentType == QLatin1String("DS"))
        return QStringLiteral("Dowód sprzedaży");
    return QStringLiteral("Rachunek");
}

std::optional<PrintData> BuildBillPrintData(Database& db, qint64 documentId, DocumentTables tables,
                                            const CompanySettings& company) {
    return buildPrintData(db, documentId, tables, company, false);
}

std::optional<PrintData> BuildSalesDocumentPrintData(Database& db, qint64 documentId,
                                                     DocumentTables tables,
                                                     const CompanySettings& company) {
    return buildPrintData(db, documentId, tables, company, true);
}

// Shared by both printouts. The export file name is derived here from the same document number, so
// the two always match.
void ApplyContactAndNumber(const QSqlQuery& header, const CompanySettings& company,
                           PrintData& data) {
    data.setText(QStringLiteral("kontakt"),
                 company.phone.isEmpty() ? QString() : QStringLiteral("Tel: ") + company.phone);
    data.setVariable(QStringLiteral("miejsceWystawienia"), placeOfIssue(header));

    data.documentNumber = documentNumber(header, company);
    data.exportFileName = exportNameForDocumentNumber(data.documentNumber);
    data.setVariable(QStringLiteral("rejestr"), data.documentNumber);

    data.setVariable(QStringLiteral("data_wystawienia"), dateText(header, "data_wystawienia"));
    data.setVariable(QStringLiteral("data_sprzedazy"), dateText(header, "data_sprzedazy"));
    data.setVariable(QStringLiteral("data_zaplaty"), dateText(header, "data_platnosci"));
}

// The bank line is shown when either the bank name or the account number is present.
void ApplyBankLines(const QSqlQuery& header, PrintData& data) {
    const QString bankName = ColumnText(header, "KonBan_nazwa");
    const QString bankAccount = ColumnText(header, "KonBan_nr");
    const bool hasBank = !bankName.isEmpty() || !bankAccount.isEmpty();
    data.setVisible(QStringLiteral("lbank"), hasBank);
    data.setVariable(QStringLiteral("KonBan_nazwa"), hasBank ? bankName : QString());
    data.setVariable(QStringLiteral("KonBan_nr"), hasBank ? bankAccount : QString());
}

// The query is returned already positioned on the matching row, so callers read columns directly;
// no row gives nullopt.
std::optional<QSqlQuery> OpenPrintedHeader(Database& db, qint64 documentId, DocumentTables tables) {
    QSqlQuery header = db.OpenQuery(QStringLiteral("SELECT * FROM rachunki") + tableSuffix(tables) +
                                        QStringLiteral(" WHERE ID=?"),
                                    {documentId});
    if (!header.next())
        return std::nullopt;
    return header;
}

// Footer lines become txt0, txt1 and so on, set both as object texts and as variables. When the
// footer is off they are set empty rather than left unset, so no text from the template is kept.
void ApplyFooter(PrintData& data, const CompanySettings& company) {
    const bool shown = isYes(company.print.stopka);
    data.setVisible(QStringLiteral("stopka"), shown);

    for (size_t i = 0; i < company.print.txt.size(); ++i) {
        const QString name = QStringLiteral("txt%1").arg(i);
        const QString line = shown ? company.print.txt[i] : QString();
        data.setText(name, line);
        data.setVariable(name, line);
    }
}

void ApplyLogo(PrintData& data, const QString& dataDir) {
    // Without a logo the picture is emptied rather than hidden: it keeps its place, so
    // the texts under it stay where the layout puts them.
    const QString logo = dataDir + QStringLiteral("logo.jpg");
    data.setPicture(QStringLiteral("Plogo"), QFileInfo(logo).isFile() ? logo : QString());
}

// Only RA and KOR documents get a colour: red for colour printing, black otherwise. Other types
// keep the template's colour.
void ApplyDocumentKindColour(PrintData& data, bool colourPrinting) {
    if (data.documentType != QLatin1String("RA") && data.documentType != QLatin1String("KOR"))
        return;
    data.setFontColor(QStringLiteral("MRodzajDok"),
                      colourPrinting ? QColor(255, 0, 0) : QColor(Qt::black));
}

// Variables are applied first, then the rows, then the object settings. An empty picture path is
// applied as a null QImage, which clears the picture while keeping its place.
void ApplyPrintData(const PrintData& data, report::Report& report) {
    for (auto it = data.variables().cbegin(); it != data.variables().cend(); ++it)
        report.setVariable(it.key(), it.value());
    report.setRows(data.rows);
    for (auto it = data.objects().cbegin(); it != data.objects().cend(); ++it) {
        const QString& name = it.key();
        const ObjectSetting& setting = it.value();
        if (setting.text)
            report.setObjectText(name, *setting.text);
        if (setting.visible)
            report.setObjectVisible(name, *setting.visible);
        if (setting.heightMm)
            report.setObjectHeight(name, *setting.heightMm);
        if (setting.fontColor)
            report.setObjectFontColor(name, *setting.fontColor);
        if (setting.pictureFile)
            report.setObjectPicture(
                name, setting.pictureFile->isEmpty() ? QImage() : QImage(*setting.pictureFile));
    }
}

} // namespace kw
