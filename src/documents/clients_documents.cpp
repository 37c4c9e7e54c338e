/*
 * Loads, filters, orders and labels the documents and goods sold for one client's tab.
 * LoadClientDocuments builds one parameterised query on rachunki, adding the register, a half-open
 * date range and the payment condition, each with its parameters in the same order as its
 * placeholders. It then turns each result row into a ClientDocumentRow with a formatted number, a
 * kind text and an amount still to pay. The sort functions reorder those rows in place with stable
 * sorts, and LoadGoodsSoldToClient totals item lines per name over a period.
 */
#include "documents/clients_documents.h"

#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "db/send_log.h"
#include "documents/company_numbering.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace kw {

QStringList PaymentFilterTexts() {
    return {QStringLiteral("-- Wszystkie --"), QStringLiteral("Zapłacone"),
            QStringLiteral("Niezapłacone"), QStringLiteral("Przeterminowane")};
}

QString AllRegistersText() {
    return QStringLiteral("Wszystkie");
}

QString DocumentKindText(const QString& kind) {
    if (kind == QLatin1String("RA"))
        return QStringLiteral("Rachunek");
    if (kind == QLatin1String("RAPRO"))
        return QStringLiteral("Rachunek Pro-Forma");
    if (kind == QLatin1String("KOR"))
        return QStringLiteral("Rachunek Korygujący");
    if (kind == QLatin1String("PAR"))
        return QStringLiteral("Paragon");
    return kind;
}

// For KOR, a value of 0 or more subtracts the payment and a negative one adds it: value -50 with
// 20 paid gives -30. For other kinds, any value above -1 subtracts the payment (100 with 30 paid
// gives 70) and -1 or below gives 0.
double AmountStillToPay(const QString& kind, double value, double paid) {
    if (kind == QLatin1String("KOR"))
        return value >= 0 ? value - paid : value + paid;
    return value > -1 ? value - paid : 0.0;
}

bool DocumentUnpaid(const ClientDocumentRow& row) {
    // Only the amount after RoundToStep is compared, so a leftover that rounds to 0 does not
    // count.
    return RoundToStep(2, row.toPay) > 0;
}

bool DocumentOverdue(const ClientDocumentRow& row, const QDate& today) {
    // An invalid due date is never overdue, and a due date equal to today is not yet overdue.
    return DocumentUnpaid(row) && row.due.isValid() && row.due < today;
}

namespace {
// Each fragment starts with AND so it can follow the WHERE clause as is. Only Overdue adds a
// placeholder, whose date the caller must append after the date-range parameters.
QString paymentCondition(PaymentFilter filter) {
    switch (filter) {
    case PaymentFilter::Paid:
        return QStringLiteral(" AND (wartosc<=wplacono) ");
    case PaymentFilter::Unpaid:
        return QStringLiteral(" AND ((wartosc>wplacono) OR (wartosc<0)) ");
    case PaymentFilter::Overdue:
        return QStringLiteral(" AND (wartosc>wplacono) AND (data_platnosci<?) ");
    case PaymentFilter::All:
        break;
    }
    return {};
}

// A name missing from the record gives index -1, which QSqlQuery::value answers with an invalid
// QVariant.
QVariant column(const QSqlQuery& q, const QSqlRecord& r, const char* name) {
    return q.value(r.indexOf(QLatin1String(name)));
}
} // namespace

QVector<ClientDocumentRow> LoadClientDocuments(Database& database, const CompanySettings& company,
                                               const ClientDocumentsQuery& query) {
    const SqlDialect& dialect = database.dialect();
    // A client not yet saved names the id -2, which no document has.
    QString sql = QStringLiteral("SELECT rachunki.*, ") +
                  LastSentExpression(QStringLiteral("rachunki")) +
                  QStringLiteral(" AS wyslano_email FROM rachunki WHERE (ID_klienta=?) ");
    QVariantList params = {query.clientId < 0 ? qint64(-2) : query.clientId};
    const QString registerName = query.registerName.trimmed();
    // Surrounding spaces are ignored, and an empty name or the all-registers text adds no register
    // condition.
    if (!registerName.isEmpty() && registerName != AllRegistersText()) {
        sql += QStringLiteral(" AND Rej=? ");
        params.append(registerName);
    }
    // The last day is included whole, also for values stored with a time of day.
    sql += QStringLiteral(" AND (data_wystawienia>=?) AND (data_wystawienia<?) ");
    params.append(dialect.dateValue(query.first));
    // With last = 31 March the bound is "< 1 April", so a row stamped 31 March 18:00 still passes.
    params.append(dialect.dateValue(query.last.addDays(1)));
    sql += paymentCondition(query.payment);
    if (query.payment == PaymentFilter::Overdue)
        params.append(dialect.dateValue(clock().today()));
    sql += QStringLiteral(" ORDER BY data_wystawienia DESC");

    QSqlQuery q = database.OpenQuery(sql, params);
    const QSqlRecord r = q.record();
    QVector<ClientDocumentRow> rows;
    while (q.next()) {
        ClientDocumentRow row;
        row.id = column(q, r, "ID").toLongLong();
        // Trimmed before it is compared in DocumentKindText and AmountStillToPay, so a padded
        // stored code still matches.
        row.kind = column(q, r, "TypDok").toString().trimmed();
        row.kindText = DocumentKindText(row.kind);
        row.registerName = column(q, r, "Rej").toString();
        row.sequence = int(ValueToInteger(column(q, r, "Nr")));
        row.year = column(q, r, "Rok").toString();
        row.month = column(q, r, "mc").toString();
        // The stored Rej_uklad template is passed, so each document is shown in the format it was
        // numbered with.
        row.number =
            FormatStoredDocumentNumber(company, row.registerName, QString::number(row.sequence),
                                       row.month, column(q, r, "Rej_uklad").toString(), row.year);
        row.value = ParseMoney(column(q, r, "wartosc"));
        row.paid = ParseMoney(column(q, r, "wplacono"));
        // Worked out here from the kind, value and payment, not read from a column.
        row.toPay = AmountStillToPay(row.kind, row.value, row.paid);
        row.issued = SqlDialect::toDate(column(q, r, "data_wystawienia"));
        row.paymentMethod = column(q, r, "SpoPla_nazwa").toString();
        row.days = int(ValueToInteger(column(q, r, "dni")));
        row.due = SqlDialect::toDate(column(q, r, "data_platnosci"));
        row.lastSent = ValueToText(column(q, r, "wyslano_email"));
        rows.append(row);
    }
    return rows;
}

void SortClientDocuments(QVector<ClientDocumentRow>& rows, ClientDocumentsOrder order,
                         bool ascending) {
    // Descending swaps the arguments instead of negating the test, which keeps a strict ordering,
    // so equal rows keep their order in both directions.
    auto byValue = [&](auto key) {
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return ascending ? key(a) < key(b) : key(b) < key(a);
        });
    };
    switch (order) {
    case ClientDocumentsOrder::Number:
        SortDocumentsByNumber(rows, ascending);
        break;
    case ClientDocumentsOrder::Value:
        byValue([](const ClientDocumentRow& d) { return d.value; });
        break;
    case ClientDocumentsOrder::ToPay:
        byValue([](const ClientDocumentRow& d) { return d.toPay; });
        break;
    case ClientDocumentsOrder::Days:
        byValue([](const ClientDocumentRow& d) { return d.days; });
        break;
    case ClientDocumentsOrder::Kind:
        // Sorts by the displayed text, not the stored code.
        byValue([](const ClientDocumentRow& d) { return d.kindText; });
        break;
    }
}

void SortDocumentsByNumber(QVector<ClientDocumentRow>& rows, bool ascending) {
    const auto key = [](const ClientDocumentRow& d) {
        // Compared left to right: register text first, then sequence as a number (9 before 10),
        // then year and month as text.
        return std::make_tuple(d.registerName, d.sequence, d.year, d.month);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
}

QVector<ClientGoodsRow> LoadGoodsSoldToClient(Database& database, qint64 clientId,
                                              const QDate& first, const QDate& last) {
    const SqlDialect& dialect = database.dialect();
    // Lines are grouped by item name. The value sums price times quantity per line, and the date
    // range is half-open like the documents query.
    const QString sql = QStringLiteral(
        "SELECT rachunki_pozycje.nazwa AS nazwa, SUM(rachunki_pozycje.cena*rachunki_pozycje.ilosc) "
        "AS "
        "SumaCENA, SUM(rachunki_pozycje.ilosc) AS SumaIL, rachunki.ID_klienta FROM rachunki "
        "INNER JOIN rachunki_pozycje ON rachunki.ID = rachunki_pozycje.ID_rachunki "
        "WHERE (rachunki.data_wystawienia>=?) AND (rachunki.data_wystawienia<?) "
        "AND (rachunki.ID_klienta=?) AND (rachunki.TypDok<>'RAPRO') AND (rachunki.TypDok<>'KOR') "
        "GROUP BY rachunki_pozycje.nazwa, rachunki.ID_klienta");
    QSqlQuery q =
        database.OpenQuery(sql, {dialect.dateValue(first), dialect.dateValue(last.addDays(1)),
                                 clientId < 0 ? qint64(-1) : clientId});
    const QSqlRecord r = q.record();
    QVector<ClientGoodsRow> rows;
    while (q.next())
        rows.append({column(q, r, "nazwa").toString(), column(q, r, "SumaIL").toDouble(),
                     column(q, r, "SumaCENA").toDouble()});
    return rows;
}

ClientPrintHooks& clientPrintHooks() {
    // Created on the first call and shared by every caller, so functions assigned through one
    // reference are seen by all; until assigned they are empty.
    static ClientPrintHooks hooks;
    return hooks;
}

} // namespace kw
