/*
 * Builds the print data of three statements: for the sales register a head of variables plus rows
 * read in batches of ids, for goods sales one grouped query sorted by Polish collation, and for a
 * client's bills the rows the caller passes. Each builder starts from statementData, fills
 * data.rows with RowRecords of preformatted texts and sets totals as variables summed from the
 * same rows it appended. Queries bind their period as a half-open range from periodBounds.
 * SalesRegisterRows needs readMore called until it returns true before finalVariables gives the
 * total of everything read.
 */
#include "printing/statements.h"

#include "company/company_settings.h"
#include "core/values.h"
#include "db/database.h"
#include "db/sql_dialect.h"
#include "documents/company_numbering.h"
#include "printing/print_data_printout.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace kw {

namespace {

// The line break put between the lines of the company texts and the goods report title.
const QString kLineBreak = QStringLiteral("\r");

// An invalid date gives empty text rather than a formatted placeholder.
QString dottedDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Dates as the client editor shows them.
QString isoDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString columnText(const QSqlQuery& query, int column) {
    return ValueToText(query.value(column));
}

// No register filter for an empty name or the all-registers text.
bool everyRegister(const QString& registerName) {
    return registerName.isEmpty() || registerName == AllRegistersText();
}

// The issue-date bounds of a period: from its first day up to, not including, the day
// after its last, so that the whole last day counts whatever the stored time.
QString periodCondition(const QString& column) {
    // Example: "data_wystawienia" gives "(data_wystawienia>=?) AND (data_wystawienia<?)", two
    // placeholders filled in order by periodBounds.
    return QStringLiteral("(") + column + QStringLiteral(">=?) AND (") + column +
           QStringLiteral("<?)");
}

QVariantList periodBounds(const Database& db, const QDate& first, const QDate& last) {
    // Last day D becomes D + 1 for the upper bound, so a document stored at any time on D is still
    // below it.
    return {db.dialect().dateValue(first), db.dialect().dateValue(last.addDays(1))};
}

// Name, street, postcode and town, NIP of the seller from the company settings;
// `postcodeSeparator` stands between postcode and town.
QString companyBlock(const CompanySettings& company, const QString& postcodeSeparator) {
    // Four lines joined by kLineBreak: name, address, postcode plus separator plus town, NIP.
    return company.name + kLineBreak + company.address + kLineBreak + company.postcode +
           postcodeSeparator + company.city + kLineBreak + company.nip;
}

// An empty statement of a print kind with the name its save dialogs propose.
PrintData statementData(const char* printKind, const QString& exportFileName) {
    PrintData data;
    // printKind and documentType carry the same text.
    data.printKind = QString::fromLatin1(printKind);
    data.documentType = data.printKind;
    data.exportFileName = exportFileName;
    return data;
}

} // namespace

// ---- sales register ----

QString SalesRegisterExportName(const SalesRegisterQuery& query) {
    const QString format = QStringLiteral("ddMMyyyy");
    // Both dates in ddMMyyyy, so the name holds no dots or slashes.
    return QStringLiteral("Zestawienie sprzedaży ") + query.registerName + QLatin1Char(' ') +
           query.first.toString(format) + QStringLiteral(" - ") + query.last.toString(format);
}

PrintData SalesRegisterHead(const SalesRegisterQuery& query, const CompanySettings& company) {
    // Only head variables; rows and "suma" are added by SalesRegisterRows.
    PrintData data = statementData(kPrintKindStatement, SalesRegisterExportName(query));
    data.setVariable(QStringLiteral("dataod"), dottedDate(query.first));
    data.setVariable(QStringLiteral("datado"), dottedDate(query.last));
    data.setText(QStringLiteral("sprzedawca"), companyBlock(company, QStringLiteral(", ")));
    return data;
}

// Reads every matching id in print order up front; the rows themselves are fetched later, a batch
// at a time, by readMore.
SalesRegisterRows::SalesRegisterRows(Database& db, const SalesRegisterQuery& query,
                                     const CompanySettings& company)
    : db_(db)
    , company_(company) {
    QString sql = QStringLiteral("SELECT ID FROM rachunki WHERE ") +
                  periodCondition(QStringLiteral("data_wystawienia"));
    QVariantList params = periodBounds(db, query.first, query.last);
    if (!everyRegister(query.registerName)) {
        sql += QStringLiteral(" AND Rej=?");
        params.append(query.registerName);
    }
    // ID last, so documents equal in every other key still come in a fixed order.
    sql += QStringLiteral(" ORDER BY data_wystawienia, Rej, Rok, nr, ID");
    QSqlQuery ids = db.OpenQuery(sql, params);
    ids.setForwardOnly(true);
    while (ids.next())
        ids_.append(ids.value(0).toLongLong());
}

bool SalesRegisterRows::readMore(report::RowRecords& rows, int count) {
    // Ids read by one statement: few enough bound values that binding them stays cheap
    // (the SQLite driver looks each one up among the others).
    constexpr int kIdsPerQuery = 100;
    // count is clamped to 1..100 first. Example: 320 ids, next_ 250, count INT_MAX gives min(320,
    // 250 + 100) = 320; a count of 0 or below still reads one row.
    const int end =
        std::min<qint64>(ids_.size(), qint64(next_) + std::clamp(count, 1, kIdsPerQuery));
    if (next_ < end) {
        QStringList marks;
        QVariantList params;
        for (int i = next_; i < end; ++i) {
            marks << QStringLiteral("?");
            params << ids_[i];
        }
        // One "?" per id of the batch, bound from params in the same order.
        QSqlQuery query = db_.OpenQuery(
            QStringLiteral("SELECT ID, rej, nr, mc, Rej_uklad, rok, data_wystawienia, klient_nip, "
                           "klient_nazwa, klient_adres, klient_kod, klient_miasto, wartosc "
                           "FROM rachunki WHERE ID IN (") +
                marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            params);
        query.setForwardOnly(true);
        // Keyed by id because IN returns rows in no set order; each entry keeps the raw value
        // beside the record so the total sums the numbers the rows show.
        QHash<qint64, std::pair<report::RowRecord, double>> read;
        read.reserve(end - next_);
        while (query.next()) {
            read.insert(
                query.value(0).toLongLong(),
                {report::RowRecord{
                     {QStringLiteral("rej"),
                      FormatStoredDocumentNumber(company_, columnText(query, 1),
                                                 columnText(query, 2), columnText(query, 3),
                                                 columnText(query, 4), columnText(query, 5))},
                     {QStringLiteral("data"), dottedDate(SqlDialect::toDate(query.value(6)))},
                     {QStringLiteral("nip"), columnText(query, 7)},
                     {QStringLiteral("klient"), columnText(query, 8)},
                     {QStringLiteral("adres"), columnText(query, 9)},
                     {QStringLiteral("kod"), columnText(query, 10)},
                     {QStringLiteral("miasto"), columnText(query, 11)},
                     {QStringLiteral("wartosc"), FormatMoney(query.value(12))}},
                 query.value(12).toDouble()});
        }
        // In print order; a document deleted since its id was read is left out.
        for (int i = next_; i < end; ++i) {
            const auto row = read.constFind(ids_[i]);
            if (row == read.constEnd())
                continue;
            rows.append(row->first);
            total_ += row->second;
        }
        // next_ moves past the batch even when some ids found no row, so a deleted document is
        // never asked for again.
        next_ = end;
    }
    // True once every id is consumed; with no ids the first call already returns true and appends
    // nothing.
    return next_ >= ids_.size();
}

QMap<QString, QString> SalesRegisterRows::finalVariables() const {
    // Formats total_, the sum of only the rows appended so far.
    return {{QStringLiteral("suma"), FormatMoney(QVariant(total_))}};
}

PrintData BuildSalesRegisterData(Database& db, const SalesRegisterQuery& query,
                                 const CompanySettings& company) {
    PrintData data = SalesRegisterHead(query, company);
    SalesRegisterRows rows(db, query, company);
    // Each call still reads at most 100 rows, so the loop runs until readMore reports the end.
    while (!rows.readMore(data.rows, std::numeric_limits<int>::max())) {
    }
    const QMap<QString, QString> variables = rows.finalVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        data.setVariable(it.key(), it.value());
    return data;
}

// ---- goods sales report ----

namespace {

// Quantity and value stay raw variants so they can be both formatted for the row and summed.
struct GoodsRow {
    QString name;
    QVariant quantity;
    QVariant value;
};

std::vector<GoodsRow> readGoodsRows(Database& db, const GoodsSalesQuery& query) {
    std::vector<GoodsRow> result;
    // A negative client id yields no rows without querying.
    if (query.clientId && *query.clientId < 0)
        return result;
    // Sums quantity and price times quantity per goods item, leaving out documents of type RAPRO,
    // PRO and KOR and those whose Paragon_IDRachunku is not -1.
    QString sql = QStringLiteral("SELECT rachunki_pozycje.nazwa, rachunki_pozycje.id_towaru, "
                                 "SUM(rachunki_pozycje.ilosc) AS SumaIL, "
                                 "SUM(rachunki_pozycje.cena*rachunki_pozycje.ilosc) AS SumaWB "
                                 "FROM rachunki INNER JOIN rachunki_pozycje "
                                 "ON rachunki.ID = rachunki_pozycje.ID_rachunki WHERE ") +
                  periodCondition(QStringLiteral("rachunki.data_wystawienia")) +
                  QStringLiteral(" AND (rachunki.TypDok<>'RAPRO') AND (rachunki.TypDok<>'PRO') "
                                 "AND (rachunki.TypDok<>'KOR') "
                                 "AND (rachunki.Paragon_IDRachunku=-1)");
    QVariantList params = periodBounds(db, query.first, query.last);
    if (query.clientId) {
        sql += QStringLiteral(" AND (rachunki.ID_klienta=?)");
        params.append(*query.clientId);
    }
    // Grouped by id and name together: one id sold under two names gives two rows.
    sql += QStringLiteral(" GROUP BY rachunki_pozycje.id_towaru, rachunki_pozycje.nazwa");
    QSqlQuery rows = db.OpenQuery(sql, params);
    while (rows.next())
        result.push_back({columnText(rows, 0), rows.value(2), rows.value(3)});

    // Names in Polish alphabetical order, letter case aside, on both back-ends alike.
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&](const GoodsRow& a, const GoodsRow& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

QString goodsReportTitle(const GoodsSalesQuery& query) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    QString title = QStringLiteral("Zestawienie sprzedaży towarów za okres <B>") +
                    query.first.toString(format) + QStringLiteral("</B> - <B>") +
                    query.last.toString(format) + QStringLiteral("</B>");
    // The client line breaks with "\r\n" and the client's name is trimmed.
    if (query.clientId)
        title += QStringLiteral(" dla klienta \r\n<B>") + query.clientName.trimmed() +
                 QStringLiteral("</B>");
    return title;
}

} // namespace

PrintData BuildGoodsSalesData(Database& db, const GoodsSalesQuery& query,
                              const CompanySettings& company) {
    PrintData data = statementData(kPrintKindList, QString::fromLatin1(kGoodsSalesExportName));

    double quantitySum = 0;
    double valueSum = 0;
    // The rows' totals are summed from the same raw values that are formatted into each row.
    for (const GoodsRow& row : readGoodsRows(db, query)) {
        data.rows.append(report::RowRecord{{QStringLiteral("nazwa"), row.name},
                                           {QStringLiteral("ilosc"), FormatQuantity(row.quantity)},
                                           {QStringLiteral("SumaWB"), FormatMoney(row.value)},
                                           {QStringLiteral("kodtow"), QString()}});
        quantitySum += row.quantity.toDouble();
        valueSum += ParseMoney(row.value);
    }

    // TITLE and dane_firmy carry their bold markers as texts; the built-in layout
    // prints the same from their parts, so that no name can add formatting.
    data.setVariable(QStringLiteral("TITLE"), goodsReportTitle(query));
    // Shared by dane_firmy, which prefixes the bold company name, and firma_dane, which carries
    // the plain details.
    const QString companyDetails = company.address + kLineBreak + company.postcode +
                                   QLatin1Char(' ') + company.city + kLineBreak + company.nip;
    data.setVariable(QStringLiteral("dane_firmy"), QStringLiteral("<B>") + company.name +
                                                       QStringLiteral("</B>") + kLineBreak +
                                                       companyDetails);
    data.setVariable(QStringLiteral("firma_nazwa"), company.name);
    data.setVariable(QStringLiteral("firma_dane"), companyDetails);
    const QString isoFormat = QStringLiteral("yyyy-MM-dd");
    data.setVariable(QStringLiteral("dataod"), query.first.toString(isoFormat));
    data.setVariable(QStringLiteral("datado"), query.last.toString(isoFormat));
    // Empty when no client is chosen, so the layout's client line prints nothing.
    data.setVariable(QStringLiteral("dla_klienta"),
                     query.clientId ? QStringLiteral(" dla klienta \r\n") : QString());
    data.setVariable(QStringLiteral("klient"),
                     query.clientId ? query.clientName.trimmed() : QString());

    data.setVariable(QStringLiteral("ilosc_suma"), FormatQuantity(quantitySum));
    data.setVariable(QStringLiteral("suma_wartosc"), FormatMoney(valueSum));
    // MAG, GRUPA and PRODUCENT are always set to empty text.
    data.setVariable(QStringLiteral("MAG"), QString());
    data.setVariable(QStringLiteral("GRUPA"), QString());
    data.setVariable(QStringLiteral("PRODUCENT"), QString());
    return data;
}

// ---- client's bills ----

PrintData BuildClientBillsData(const QVector<ClientDocumentRow>& rows, const QString& clientName) {
    PrintData data = statementData(kPrintKindList, QString::fromUtf8(kClientBillsExportName));

    double valueSum = 0;
    double toPaySum = 0;
    for (const ClientDocumentRow& row : rows) {
        // A row with a blank number is skipped entirely: it neither prints nor adds to the sums.
        if (row.number.trimmed().isEmpty())
            continue;
        data.rows.append(report::RowRecord{{QStringLiteral("nr_dok"), row.number},
                                           {QStringLiteral("data_wys"), isoDate(row.issued)},
                                           {QStringLiteral("ForPla"), row.paymentMethod},
                                           {QStringLiteral("data_zaplaty"), isoDate(row.due)},
                                           {QStringLiteral("WB"), FormatMoney(row.value)},
                                           {QStringLiteral("do_zaplaty"), FormatMoney(row.toPay)}});
        // The sums are parsed from the same value texts the row prints.
        valueSum += ParseMoney(row.value);
        toPaySum += ParseMoney(row.toPay);
    }
    data.setVariable(QStringLiteral("nazwa_klienta"), clientName.trimmed());
    data.setVariable(QStringLiteral("suma_WB"), FormatMoney(valueSum));
    data.setVariable(QStringLiteral("suma_do_zaplaty"), FormatMoney(toPaySum));
    return data;
}

// ---- built-in layouts ----

report::ReportTemplate BuiltInSalesRegisterTemplate() {
    // Each built-in layout is loaded from the application's Qt resources.
    return BuiltInTemplate(QStringLiteral(":/templates/zestawienie_sprzedazy.kwr"));
}

report::ReportTemplate BuiltInGoodsSalesTemplate() {
    return BuiltInTemplate(QStringLiteral(":/templates/sprzedaz_towarow.kwr"));
}

report::ReportTemplate BuiltInClientBillsTemplate() {
    return BuiltInTemplate(QStringLiteral(":/templates/rachunki_klienta.kwr"));
}

} // namespace kw
