#pragma once

#include "db/party.h"
#include "documents/numbering.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The document a bill editor is working on: a bill ("RA"), a pro-forma ("RAPRO") or a
// receipt ("PAR"), and, with the same lines, a sales document ("DS").
//
// BillDraft holds everything the editor shows: the kind and the editor mode, the ids,
// the register and number, the dates, the payment block, the buyer, the extra texts,
// the amount paid and the item lines with their total. The window only shows and edits
// these fields; the rules that tie them together (the due date following the issue date
// and the days, the amount paid following the days and the total, a line's price
// following its discount) are the methods below, and the save reads the draft as it
// stands. Numbers are kept rounded: quantities to 0.001, discounts and values to 0.01,
// prices to the company's price precision (RoundPrice).
//
// The whole opening is open(); its steps are public for the editors that need them:
//   begin()        reset for the caller's id, kind and mode, today's dates
//   loadStored()   the stored row of rachunki and its lines of rachunki_pozycje
//   applyMode()    copy / bill from a pro-forma or receipt: a new document
//   settleLists()  register, payment method and bank account as the lists preselect them
//   applyCashTerms() a sales document's fixed terms (sales documents only)
//   proposeNumber() the next free number (new documents only)
namespace kw {

class Database;

namespace doc {
inline const QString kBill = QStringLiteral("RA");
inline const QString kProForma = QStringLiteral("RAPRO");
inline const QString kReceipt = QStringLiteral("PAR");
inline const QString kSalesDocument = QStringLiteral("DS");
inline const QString kCorrection = QStringLiteral("KOR");
// The payment method of every sales document.
inline const QString kCashPayment = QStringLiteral("gotówka");
} // namespace doc

// How the editor was opened on a stored document.
enum class BillEditorMode {
    Normal,           // "": a new document, or an edit of the stored one
    Copy,             // "KLONUJ": a new document of the same kind with the source's contents
    BillFromProForma, // "RAZPRO"
    BillFromReceipt,  // "RAZPAR"
};
BillEditorMode BillEditorModeFromText(const QString& text); // anything else: Normal
QString BillEditorModeText(BillEditorMode mode);

// One item line. The price is derived: basePrice (the price before discount) less the
// discount in percent, rounded to the price precision (DiscountedPrice); value is
// LineValue(price, quantity).
struct BillLine {
    QString name;
    QString pkwiu;
    QString catalogueNumber;
    QString unitName;
    qint64 unitId = -1;
    qint64 goodsId = -1;
    double quantity = 0;  // to 0.001
    double discount = 0;  // percent, to 0.01
    double basePrice = 0; // price before discount, to the price precision
    double price = 0;     // after discount, to the price precision
    double value = 0;     // to 0.01

    // Rounds the inputs and computes price and value from them.
    void recompute();
    // The value stays within 12 digits (a line beyond it is refused by the editor).
    bool valueFits() const;
};

// A line for one catalogue entry: name, PKWiU, catalogue number, unit, the entry's price
// (as price and price before discount), quantity 1, no discount. Nothing when the entry
// is gone. Unit names come from the dictionary.
std::optional<BillLine> LineFromGoods(Database& database, qint64 goodsId);
// The same for the first entry with exactly this (trimmed) name.
std::optional<BillLine> LineFromGoodsName(Database& database, const QString& name);
// The names of the goods catalogue in Polish order, for the new-item row's list.
QStringList GoodsNamesInOrder(Database& database);

// Bounds of typed numbers: beyond them the editor refuses the input with a message.
constexpr double kLargestTypedNumber = 999999999999.0; // 12 digits
enum class LineInputProblem { None, NotANumber, TooLarge, NegativeDiscount, DiscountOver100 };
// A number typed into a grid cell (comma or point, blanks as thousands separators); an
// empty text is 0. Nothing when the text is not a number.
std::optional<double> ParseTypedNumber(const QString& text);
LineInputProblem CheckQuantity(double quantity);
LineInputProblem CheckPrice(double price);
LineInputProblem CheckDiscount(double discount);
// The Polish message for a problem (empty for None).
QString LineInputMessage(LineInputProblem problem);

struct BillDraft {
    // ---- set by the caller, adjusted by the opening ----
    qint64 documentId = -1; // rachunki.ID being edited; -1 for a document stored as new
    QString kind = doc::kBill;
    BillEditorMode mode = BillEditorMode::Normal;
    // The kind the editor was opened with (before a stored row was read): the captions.
    QString openingKind = doc::kBill;
    qint64 proFormaSourceId = -1; // the pro-forma a new bill is issued from
    qint64 receiptSourceId = -1;  // the receipt a new bill is issued from
    bool storedRowFound = false;  // loadStored found the document's row
    // A save whose connection broke before its answer came: the key it stored the
    // document under and the server session it ran in. The next save looks the key up
    // instead of storing the document a second time. Empty when no save is in doubt.
    QString pendingSaveKey;
    qint64 pendingSaveSession = 0;

    // ---- register and number ----
    qint64 registerId = -1; // slowniki.ID of the register to preselect, -1 default
    QString registerSymbol; // the chosen register's symbol (rachunki.Rej)
    int number = 0;         // rachunki.Nr
    // Of a stored document (edits only; new documents take them at save).
    QString storedYear;     // Rok
    QString storedMonth;    // mc
    QString storedTemplate; // Rej_uklad

    // ---- dates and payment ----
    QDate issueDate;
    QDate saleDate;
    QDate dueDate;
    qint64 paymentMethodId = -1; // slowniki.ID to preselect, -1 default
    QString paymentMethodName;
    int days = 0;
    // The chosen bank account; accountChosen false when "Wybierz konto" is chosen.
    QString bankAccountName;
    QString bankAccountNumber;
    bool accountChosen = false;

    // ---- buyer and extra texts ----
    qint64 clientId = -1; // klienci.ID, -1 when no client is linked
    Party buyer;          // the klient_* columns, as typed or as loaded
    QString orderNumber;
    QString remarks;
    QString note;

    // ---- amounts ----
    QVector<BillLine> lines;
    double total = 0; // sum of the line values, to 0.01
    double paid = 0;  // amount paid, to 0.01, never above the total

    // ---- the opening ----
    // The whole opening sequence; database errors (DbError) reach the caller.
    void open(Database& database, qint64 id, const QString& callerKind, const QString& modeText,
              const QDate& today, const NumberingRules& rules);
    // Resets everything for an opening with the caller's id, kind (empty: "RA") and
    // mode text; the three dates become `today`.
    void begin(qint64 id, const QString& callerKind, const QString& modeText, const QDate& today);
    // Reads the stored document `documentId` and its lines. Without a row (a new
    // document, or one deleted meanwhile) the draft stays as begin() left it, with
    // documentId -1. Throws DbError.
    bool loadStored(Database& database);
    // Copy and conversions: today's dates, days and paid amount from the payment method,
    // the source id kept, a conversion turned into a bill in the default register; the
    // document becomes new (documentId -1).
    void applyMode(Database& database, const QDate& today);
    // The register (registerId, else the kind's default), for a new document the default
    // payment method with its days, and the bank account (the stored one, else the
    // default), as the editor's lists preselect them. Uses the dictionary lookups.
    void settleLists(Database& database);
    // A sales document has no buyer of its own and no payment terms: it is paid in cash
    // ("gotówka") on its issue date, so the sale and due dates are the issue date, there
    // are no days, no bank account and the amount paid is the total. A new one links no
    // client; an edited one keeps the stored link (its buyer columns are never written).
    void applyCashTerms(Database& database);
    bool isNew() const { return documentId == -1; }
    bool numberEditable() const { return isNew(); }

    // ---- register and number ----
    // A new document's number: the next free one of the register and issue date.
    void proposeNumber(Database& database, const NumberingRules& rules);
    bool numberTaken(Database& database, const NumberingRules& rules) const;
    // The number as shown beside the number field: a new document's preview through the
    // company's template, a stored document's number as stored.
    QString numberText(const NumberingRules& rules) const;
    // The number a bill issued from a pro-forma or receipt writes on its source.
    QString linkNumberText(const NumberingRules& rules) const;

    // ---- dates and payment ----
    // The sale date follows; the due date is the issue date plus the days.
    void setIssueDate(const QDate& date);
    // The days become the distance (never negative) from the issue date.
    void setDueDate(const QDate& date);
    // Typed days: the due date follows; 0 or fewer days count the document as paid.
    void setDays(int value);
    // A payment method chosen: its days apply as typed days.
    void choosePaymentMethod(qint64 id, const QString& name, int methodDays);
    // A typed paid amount, rounded and kept between 0 and the total.
    void setPaid(double amount);
    void setBankAccount(const QString& name, const QString& accountNumber);
    void clearBankAccount();

    // ---- buyer ----
    void clearBuyer();
    void setBuyer(qint64 id, const Party& fields);
    bool canEditClient() const { return clientId >= 0; }
    // Receipts and sales documents are issued without a buyer.
    bool hasBuyerBlock() const { return kind != doc::kReceipt && !isSalesDocument(); }
    bool isSalesDocument() const { return kind == doc::kSalesDocument; }

    // ---- lines ----
    // Adds `line` after the last line (row -1 or past the end) or replaces line `row`;
    // returns the line's index. The totals follow.
    int addLine(const BillLine& line, int row = -1);
    void removeLine(int row);
    // Edits of one line; the totals follow. A new price becomes the price before
    // discount and clears the discount.
    void setQuantity(int row, double quantity);
    void setPrice(int row, double price);
    void setDiscount(int row, double discount);
    // Recomputes every line and the total; with 0 days the paid amount follows the total.
    void recomputeTotals();
};

} // namespace kw
