#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace kw {

class Database;
struct CompanySettings;

// The payment choices of the client's documents tab, in list order.
enum class PaymentFilter { All, Paid, Unpaid, Overdue };
QStringList PaymentFilterTexts();

// The text standing for every register in the register list.
QString AllRegistersText();

struct ClientDocumentsQuery {
    qint64 clientId = -1; // below 0: a client not yet saved, which has no documents
    QString registerName; // AllRegistersText() or empty: every register
    QDate first;
    QDate last;
    PaymentFilter payment = PaymentFilter::All;
};

// One row of the client's documents tab.
struct ClientDocumentRow {
    qint64 id = -1;
    QString kind; // TypDok
    QString kindText;
    QString number;
    double value = 0;
    double toPay = 0;
    QDate issued;
    QString paymentMethod;
    int days = 0;
    QDate due;
    QString registerName;
    int sequence = 0;
    QString year;
    QString month;
    double paid = 0;
    QString lastSent; // time of the last e-mail sending ("yyyy-MM-dd HH:mm:ss"), empty when none
};

// "Rachunek", "Rachunek Pro-Forma", ... for a document kind; other codes as stored.
QString DocumentKindText(const QString& kind);
// What is still to be paid of a document of `kind` with value `value` and `paid` paid.
double AmountStillToPay(const QString& kind, double value, double paid);
// The amount to pay is above 0 (drawn red); overdue when moreover its payment date is
// before today (drawn bold).
bool DocumentUnpaid(const ClientDocumentRow& row);
bool DocumentOverdue(const ClientDocumentRow& row, const QDate& today);

// The client's documents, newest first. Today comes from the program's clock.
QVector<ClientDocumentRow> LoadClientDocuments(Database& database, const CompanySettings& company,
                                               const ClientDocumentsQuery& query);
// Orders rows by register, number, year and month (the order used when the register,
// issue date, payment method or payment date header is clicked).
void SortDocumentsByNumber(QVector<ClientDocumentRow>& rows, bool ascending);

// What a click on a header of the client's documents orders them by: the number (for
// the register, issue date, payment method and payment date headers), the value, the
// amount still to pay, the payment days or the kind.
enum class ClientDocumentsOrder { Number, Value, ToPay, Days, Kind };
// Orders the rows; rows that compare equal keep their order.
void SortClientDocuments(QVector<ClientDocumentRow>& rows, ClientDocumentsOrder order,
                         bool ascending);

// One row of the goods-sold tab: totals of one item name over the period.
struct ClientGoodsRow {
    QString name;
    double quantity = 0;
    double value = 0;
};
// Goods and services sold to the client in the period; pro-forma bills and
// corrections are left out.
QVector<ClientGoodsRow> LoadGoodsSoldToClient(Database& database, qint64 clientId,
                                              const QDate& first, const QDate& last);

// The print operations the client editor calls. Printing fills them in; until then
// the buttons do nothing.
struct ClientPrintHooks {
    // "Drukuj listę rachunków klienta": the documents list's current rows, the client's name.
    std::function<void(const QVector<ClientDocumentRow>& rows, const QString& clientName)>
        billsList;
    // "Drukuj zestawienie": client id, name, show-window flag, first and last day.
    std::function<void(qint64 clientId, const QString& clientName, bool showWindow,
                       const QDate& first, const QDate& last)>
        goodsSalesReport;
    // A double click, Enter or "Pokaż" on a document: its ID and its kind (`TypDok`),
    // which picks the printout.
    std::function<void(qint64 documentId, const QString& kind)> showDocument;
};
ClientPrintHooks& clientPrintHooks();

} // namespace kw
