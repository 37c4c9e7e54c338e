#include "register/document_register.h"

#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "db/polish_collation.h"
#include "documents/company_numbering.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {
namespace {

const QString kTable = QStringLiteral("rachunki");

// The columns the register reads (it never needs the rest of a document row).
const QString kSelectedColumns =
    QStringLiteral("ID, Rej_uklad, Rej, Nr, mc, Rok, klient_nazwa, klient_nip, wartosc, wplacono, "
                   "data_wystawienia, SpoPla_nazwa, dni, data_platnosci, TypDok, ProForma_DoRaNr, "
                   "Paragon_DoRaNr, kolor");

int digitsAt(const QString& text, int from, int count) {
    int number = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (!c.isDigit())
            return -1;
        number = number * 10 + c.digitValue();
    }
    return number;
}

// A stored date as "yyyy-MM-dd". Date texts (the database file) are read directly,
// without the time-zone work of a full date-time parse: the register reads two dates
// of every document it lists.
QString dateText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-') &&
            QDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2)).isValid())
            return text.left(10);
    }
    const QDate date = SqlDialect::toDate(value);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString integerText(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(ValueToInteger(value));
}

// Column positions of one result, looked up once per load (names case-insensitively).
struct ResultColumns {
    explicit ResultColumns(const QSqlRecord& r)
        : id(r.indexOf(QStringLiteral("ID")))
        , layout(r.indexOf(QStringLiteral("Rej_uklad")))
        , rej(r.indexOf(QStringLiteral("Rej")))
        , nr(r.indexOf(QStringLiteral("Nr")))
        , month(r.indexOf(QStringLiteral("mc")))
        , year(r.indexOf(QStringLiteral("Rok")))
        , clientName(r.indexOf(QStringLiteral("klient_nazwa")))
        , clientNip(r.indexOf(QStringLiteral("klient_nip")))
        , value(r.indexOf(QStringLiteral("wartosc")))
        , paid(r.indexOf(QStringLiteral("wplacono")))
        , issueDate(r.indexOf(QStringLiteral("data_wystawienia")))
        , paymentMethod(r.indexOf(QStringLiteral("SpoPla_nazwa")))
        , days(r.indexOf(QStringLiteral("dni")))
        , dueDate(r.indexOf(QStringLiteral("data_platnosci")))
        , kind(r.indexOf(QStringLiteral("TypDok")))
        , proFormaLink(r.indexOf(QStringLiteral("ProForma_DoRaNr")))
        , receiptLink(r.indexOf(QStringLiteral("Paragon_DoRaNr")))
        , color(r.indexOf(QStringLiteral("kolor"))) {}

    int id, layout, rej, nr, month, year, clientName, clientNip, value, paid, issueDate,
        paymentMethod, days, dueDate, kind, proFormaLink, receiptLink, color;
};

RegisterRow readRow(const QSqlQuery& q, const ResultColumns& c) {
    RegisterRow row;
    row.id = q.value(c.id).toLongLong();
    row.rej = ValueToText(q.value(c.rej));
    row.nr = integerText(q.value(c.nr));
    row.month = ValueToText(q.value(c.month));
    row.year = ValueToText(q.value(c.year));
    row.number = FormatStoredDocumentNumber(row.rej, row.nr, row.month,
                                            ValueToText(q.value(c.layout)), row.year);
    row.clientName = q.value(c.clientName).toString();
    row.clientNip = q.value(c.clientNip).toString();
    const QVariant value = q.value(c.value);
    if (!value.isNull())
        row.value = value.toDouble();
    row.paid = q.value(c.paid).toDouble();
    row.issueDate = dateText(q.value(c.issueDate));
    row.paymentMethod = q.value(c.paymentMethod).toString();
    row.days = integerText(q.value(c.days));
    row.dueDate = dateText(q.value(c.dueDate));
    row.kind = ValueToText(q.value(c.kind));
    row.proFormaLink = q.value(c.proFormaLink).toString();
    row.receiptLink = q.value(c.receiptLink).toString();
    row.color = static_cast<int>(ValueToInteger(q.value(c.color)));
    return row;
}

const QString& searchedText(const RegisterRow& row, int column) {
    return column == ColClientNip ? row.clientNip : row.clientName;
}

} // namespace

std::optional<double> RegisterRow::unpaid() const {
    if (!value)
        return std::nullopt;
    return *value > -1 ? RoundToStep(2, *value - paid) : 0.0;
}

QString RegisterRow::valueText() const {
    return value ? FormatMoney(*value) : QString();
}

QString RegisterRow::unpaidText() const {
    const auto amount = unpaid();
    return amount ? FormatMoney(*amount) : QString();
}

bool RegisterRow::isOverdue(const QDate& today) const {
    return dueDate < today.toString(QStringLiteral("yyyy-MM-dd"));
}

bool RegisterRow::isConverted() const {
    return proFormaLink.size() > 2 || !receiptLink.isEmpty();
}

namespace DocumentRegister {

bool isSortable(int column) {
    return column >= ColNumber && column <= ColDueDate;
}

QString orderClause(const Database& db, int sortColumn, bool descending) {
    const QString dir = descending ? QStringLiteral(" DESC ") : QString();
    // Names and register codes in Polish alphabetical order, without regard to case.
    const QString rej = PolishOrder(db, QStringLiteral("rej"));
    switch (sortColumn) {
    case ColNumber:
        return QStringLiteral(" ORDER BY ") + rej + QStringLiteral(",nr ") + dir +
               QStringLiteral(",rok,mc ");
    case ColClientName:
        return QStringLiteral(" ORDER BY ") + PolishOrder(db, QStringLiteral("klient_nazwa")) +
               QStringLiteral(" ") + dir;
    case ColClientNip:
        return QStringLiteral(" ORDER BY klient_nip ") + dir;
    case ColValue:
        return QStringLiteral(" ORDER BY wartosc ") + dir;
    case ColUnpaid:
        // The amount column 4 shows: what is left to pay, 0 below -1, NULL last as empty.
        return QStringLiteral(" ORDER BY CASE WHEN wartosc IS NULL THEN NULL WHEN wartosc>-1 "
                              "THEN wartosc-COALESCE(wplacono,0) ELSE 0 END ") +
               dir;
    case ColIssueDate:
        return QStringLiteral(" ORDER BY data_wystawienia ") + dir + QStringLiteral(", ") + rej +
               QStringLiteral(", nr ") + dir + QStringLiteral(",rok, mc ");
    case ColPaymentMethod:
        return QStringLiteral(" ORDER BY ") + PolishOrder(db, QStringLiteral("SpoPla_nazwa")) +
               QStringLiteral(" ") + dir;
    case ColDays:
        return QStringLiteral(" ORDER BY dni ") + dir;
    case ColDueDate:
        return QStringLiteral(" ORDER BY data_platnosci ") + dir;
    default:
        return {};
    }
}

QString selectSql(const Database& db, const RegisterQuery& query, QVariantList* params) {
    QString sql = QStringLiteral("SELECT ") + kSelectedColumns +
                  QStringLiteral(" FROM rachunki WHERE ID<>-1 ");
    if (query.registerText != kAllRegisters) {
        // "ra" and "RA" are one register.
        sql +=
            QStringLiteral(" AND ") + PolishEquals(db, QStringLiteral("Rej")) + QStringLiteral(" ");
        params->append(query.registerText.trimmed());
    } else {
        sql += QStringLiteral(" AND rej<>'_'  ");
    }
    // The whole last day, whatever time of day a stored issue date carries: before the
    // day after it.
    sql += QStringLiteral(" AND (data_wystawienia>=?) AND (data_wystawienia<?) ");
    params->append(db.dialect().dateValue(query.firstDay));
    params->append(db.dialect().dateValue(query.lastDay.addDays(1)));
    return sql + orderClause(db, query.sortColumn, query.descending);
}

std::vector<RegisterRow> load(Database& db, const RegisterQuery& query) {
    QVariantList params;
    const QString sql = selectSql(db, query, &params);
    QSqlQuery q = db.OpenQuery(sql, params);
    const ResultColumns columns(q.record());
    std::vector<RegisterRow> rows;
    while (q.next())
        rows.push_back(readRow(q, columns));
    return rows;
}

RegisterTotals totals(const std::vector<RegisterRow>& rows) {
    RegisterTotals sums;
    for (const RegisterRow& row : rows) {
        if (row.value)
            sums.all += RoundToStep(2, *row.value);
        if (const auto unpaid = row.unpaid())
            sums.unpaid += *unpaid;
    }
    return sums;
}

QString countLabel(int rowCount) {
    return QStringLiteral("Ilość pozycji w bazie: <B>") + QString::number(rowCount) +
           QStringLiteral("</b>");
}

QString totalsLabel(const RegisterTotals& totals) {
    return QStringLiteral("<P align=\"right\">Wartość wszystkich dokumentów: <FONT "
                          "color=\"#004000\"><B>") +
           FormatMoney(totals.all) +
           QStringLiteral("</B></FONT> PLN<BR>Wartość niezapłaconych dokumentów: <FONT "
                          "color=\"#FF0000\"><B>") +
           FormatMoney(totals.unpaid) + QStringLiteral("</B></FONT> PLN </P>");
}

int findRow(const std::vector<RegisterRow>& rows, int column, const QString& text, int from) {
    for (int i = std::max(from, 0); i < static_cast<int>(rows.size()); ++i) {
        if (searchedText(rows[i], column).contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

bool deleteDocument(Database& db, qint64 id) {
    try {
        Database::Transaction transaction(db);
        // The pro-forma this document was made from becomes free again.
        const QVariant proFormaId =
            db.scalar(QStringLiteral("SELECT ID FROM rachunki WHERE ProForma_IDRachunku=? "
                                     "ORDER BY ID LIMIT 1"),
                      {id});
        if (proFormaId.isValid() &&
            !db.ExecuteSql(QStringLiteral("UPDATE rachunki SET ProForma_IDRachunku=-1, "
                                          "ProForma_DoRaNr='' WHERE ID=?"),
                           {proFormaId}))
            return false;
        if (!db.ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {id}) ||
            !db.ExecuteSql(QStringLiteral("DELETE FROM rachunki_pozycje WHERE ID_rachunki=?"),
                           {id}))
            return false;
        transaction.commit();
    } catch (const DbError&) {
        return false;
    }
    db.TouchRefreshMark(kTable);
    return true;
}

bool setColorMark(Database& db, qint64 id, int color) {
    return db.ExecuteSql(QStringLiteral("UPDATE rachunki SET kolor=? WHERE ID=?"), {color, id});
}

RegisterMenuState menuState(const QString& kind) {
    RegisterMenuState state;
    state.cloneCaption = QStringLiteral("Klonuj Rachunek");
    if (kind == QLatin1String("KOR"))
        state.showClone = false;
    if (kind == QLatin1String("DS"))
        state.cloneCaption = QStringLiteral("Klonuj Dowód Sprzedaży");
    if (kind == QLatin1String("RAPRO")) {
        state.cloneCaption = QStringLiteral("Klonuj Rachunek PRO-formę");
        state.showBillFromProForma = true;
    }
    if (kind == QLatin1String("PAR"))
        state.showBillFromReceipt = true;
    return state;
}

RegisterSelectionStyle selectionStyle(int color) {
    constexpr int kWhite = 16777215;
    if (color > 10 && color != kWhite)
        return {colorFromValue(color), true};
    return {QColor(182, 202, 234), false};
}

QColor colorFromValue(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int colorToValue(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace DocumentRegister
} // namespace kw
