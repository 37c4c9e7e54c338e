#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kw {

class Database;

// The columns of the document register grid, in their fixed order.
enum RegisterColumn {
    ColNumber = 0,
    ColClientName = 1,
    ColClientNip = 2,
    ColValue = 3,
    ColUnpaid = 4,
    ColIssueDate = 5,
    ColPaymentMethod = 6,
    ColDays = 7,
    ColDueDate = 8,
    ColRej = 9,
    ColNr = 10,
    ColMonth = 11,
    ColYear = 12,
    ColId = 13,
    ColOptions = 14,
    ColPaid = 15,
    ColKind = 16,
    ColProFormaLink = 17,
    ColReceiptLink = 18,
    ColColor = 19,
    kRegisterColumnCount = 20
};

// The register filter item that lists documents of every register.
inline const QString kAllRegisters = QStringLiteral("Wszystkie");

// One document as the register shows it.
struct RegisterRow {
    qint64 id = 0;
    QString number; // as column 0 shows it; empty when the row has no number template
    QString rej, nr, month, year;
    QString clientName, clientNip;
    std::optional<double> value; // `wartosc`; empty when NULL
    double paid = 0;             // `wplacono`
    QString issueDate;           // "yyyy-MM-dd"
    QString paymentMethod;
    QString days;
    QString dueDate; // "yyyy-MM-dd", empty when none
    QString kind;    // `TypDok`
    QString proFormaLink, receiptLink;
    int color = 0; // `kolor`, a colour value with red in the low byte

    // The amount column 4 shows; nothing when `wartosc` is NULL.
    std::optional<double> unpaid() const;
    QString valueText() const;
    QString unpaidText() const;
    // Overdue: the due date text sorts before today's, given as "yyyy-MM-dd" (an empty
    // one counts as overdue).
    bool isOverdue(const QString& todayText) const;
    // A pro-forma or receipt already turned into a bill.
    bool isConverted() const;
};

// What the register lists: a register filter, a period of issue dates and the sort.
struct RegisterQuery {
    QString registerText = kAllRegisters;
    QDate firstDay;
    QDate lastDay;
    int sortColumn = ColIssueDate;
    bool descending = false;
};

struct RegisterTotals {
    double all = 0;    // sum of column 3
    double unpaid = 0; // sum of the shown values of column 4
};

// The context menu of a row: which conversion items show and the copy item's caption.
struct RegisterMenuState {
    bool showBillFromProForma = false;
    bool showBillFromReceipt = false;
    bool showClone = true;
    QString cloneCaption;
};

// How the selection of the current row is drawn.
struct RegisterSelectionStyle {
    QColor color;
    bool focusRectangle = false;
};

// The sort keys of rows held in memory, kept from one sort of the same rows to the next:
// a column's keys (the Polish collation ranks of 100 000 client names) are made once, in
// the order the rows are held, either the first time the rows are sorted by it or ahead
// of time on a worker thread. Belongs to one set of rows: cleared whenever they are
// loaded again or changed.
class RegisterSortKeys {
public:
    RegisterSortKeys();
    ~RegisterSortKeys();
    RegisterSortKeys(const RegisterSortKeys&) = delete;
    RegisterSortKeys& operator=(const RegisterSortKeys&) = delete;

    // Drops every key, first stopping the worker that makes them ahead of time.
    void clear();
    // Starts making, on a worker thread, the keys that cost the most to make (those of
    // the text columns, client names first). The texts of `rows` must stay unchanged
    // until clear() or the end of this object.
    void makeInBackground(const std::vector<RegisterRow>& rows);
    // The keys of a term for `rowCount` rows, or nullptr when none are kept. Keys the
    // worker is making are waited for; keys it has not begun are taken off its list and
    // left to the caller, which makes them at once rather than waiting its turn.
    const std::vector<quint64>* find(int term, size_t rowCount);
    void keep(int term, std::vector<quint64> keys) { keys_[term] = std::move(keys); }

private:
    struct Worker;
    std::map<int, std::vector<quint64>> keys_;
    std::unique_ptr<Worker> worker_;
};

// Rows held in one order and shown in another: position i shows rows[order[i]].
class RegisterRowsInOrder {
public:
    RegisterRowsInOrder(const std::vector<RegisterRow>& rows, const std::vector<int>& order)
        : rows_(&rows)
        , order_(&order) {}
    size_t size() const { return order_->size(); }
    const RegisterRow& operator[](size_t i) const { return (*rows_)[size_t((*order_)[i])]; }

    class const_iterator {
    public:
        const_iterator(const RegisterRowsInOrder* rows, size_t i)
            : rows_(rows)
            , i_(i) {}
        const RegisterRow& operator*() const { return (*rows_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return i_ != other.i_; }

    private:
        const RegisterRowsInOrder* rows_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    const std::vector<RegisterRow>* rows_;
    const std::vector<int>* order_;
};

// The document register: reading the list, what it shows and the changes made from it.
namespace DocumentRegister {

// Whether a click on the column's header sorts the list (the options and hidden
// columns do not).
bool isSortable(int column);
// The ORDER BY clause for a sort column; empty for a column that does not sort.
QString orderClause(const Database& db, int sortColumn, bool descending);
// The SELECT with its bound values for a query, sorted by the database in the order the
// register shows (documents that tie in every sort term come in ID order once ", ID"
// is added). The register itself reads the rows unsorted and sorts them in memory.
QString selectSql(const Database& db, const RegisterQuery& query, QVariantList* params);
// Reads the documents of a query in the query's sort order, with their totals when
// `totals` is given. Throws DbError.
std::vector<RegisterRow> load(Database& db, const RegisterQuery& query,
                              RegisterTotals* totals = nullptr);
// The order in which the rows sort as selectSql's ORDER BY sorts them on the database
// file, with the document ID as the last term: texts in Polish order through the same
// collator, missing values first. Position i of the result names the row shown i-th.
// Rows already read are never read again to change the order. With `kept`, the keys
// made for these rows (held in this order) before are used and the new ones kept.
std::vector<int> sortedOrder(const std::vector<RegisterRow>& rows, int sortColumn, bool descending,
                             RegisterSortKeys* kept = nullptr);
// Moves the rows into sortedOrder's order.
void sortRows(std::vector<RegisterRow>& rows, int sortColumn, bool descending);

RegisterTotals totals(const std::vector<RegisterRow>& rows);
QString countLabel(int rowCount);
QString totalsLabel(const RegisterTotals& totals);

// The first row from `from` on whose client name (column 1) or NIP (column 2) contains
// `text`, ignoring letter case; -1 when there is none.
// The text findRow searches: the client name, or the NIP for column 2.
const QString& searchedText(const RegisterRow& row, int column);
template <typename Rows> int findRow(const Rows& rows, int column, const QString& text, int from) {
    for (int i = std::max(from, 0); i < static_cast<int>(rows.size()); ++i)
        if (searchedText(rows[i], column).contains(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Deletes a document with its lines in one transaction and frees the pro-forma the
// document was made from; then touches the register's refresh mark. False when the
// database refused (nothing is changed then).
bool deleteDocument(Database& db, qint64 id);
// Stores a colour mark (a colour value with red in the low byte).
bool setColorMark(Database& db, qint64 id, int color);

RegisterMenuState menuState(const QString& kind);
RegisterSelectionStyle selectionStyle(int color);
// Colour values (red in the low byte) to and from QColor.
QColor colorFromValue(int value);
int colorToValue(const QColor& color);

} // namespace DocumentRegister

} // namespace kw
