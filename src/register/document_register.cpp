#include "register/document_register.h"

#include "company/company_settings.h"
#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "db/polish_collation.h"
#include "db/row_reader.h"
#include "documents/company_numbering.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

namespace kw {
namespace {

const QString kTable = QStringLiteral("rachunki");

// The columns the register reads (it never needs the rest of a document row). The
// server's date columns are read as plain dates: a timestamp would be turned into a
// local date-time on every row, time-zone work for a value whose time the register
// never shows.
QString selectedColumns(const Database& db) {
    const auto date = [&db](const char* column) {
        const QString name = QLatin1String(column);
        return db.serverMode() ? QStringLiteral("CAST(%1 AS DATE) AS %1").arg(name) : name;
    };
    return QStringLiteral("ID, Rej_uklad, Rej, Nr, mc, Rok, klient_nazwa, klient_nip, wartosc, "
                          "wplacono, ") +
           date("data_wystawienia") + QStringLiteral(", SpoPla_nazwa, dni, ") +
           date("data_platnosci") +
           QStringLiteral(", TypDok, ProForma_DoRaNr, Paragon_DoRaNr, kolor");
}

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
    if (value.metaType().id() == QMetaType::QDate) // the server's plain dates
        return value.isNull() ? QString() : value.toDate().toString(Qt::ISODate);
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-') &&
            QDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2)).isValid())
            return text.left(10);
    }
    const QDate date = SqlDialect::toDate(value);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Column positions of one result, looked up once per load (names case-insensitively).
struct ResultColumns {
    explicit ResultColumns(const RowReader& r)
        : id(r.column(u"ID"))
        , layout(r.column(u"Rej_uklad"))
        , rej(r.column(u"Rej"))
        , nr(r.column(u"Nr"))
        , month(r.column(u"mc"))
        , year(r.column(u"Rok"))
        , clientName(r.column(u"klient_nazwa"))
        , clientNip(r.column(u"klient_nip"))
        , value(r.column(u"wartosc"))
        , paid(r.column(u"wplacono"))
        , issueDate(r.column(u"data_wystawienia"))
        , paymentMethod(r.column(u"SpoPla_nazwa"))
        , days(r.column(u"dni"))
        , dueDate(r.column(u"data_platnosci"))
        , kind(r.column(u"TypDok"))
        , proFormaLink(r.column(u"ProForma_DoRaNr"))
        , receiptLink(r.column(u"Paragon_DoRaNr"))
        , color(r.column(u"kolor")) {}

    int id, layout, rej, nr, month, year, clientName, clientNip, value, paid, issueDate,
        paymentMethod, days, dueDate, kind, proFormaLink, receiptLink, color;
};

// A whole-number cell as the program reads stored numbers (0 for NULL).
qint64 wholeNumber(const RowReader& r, int c) {
    return r.kind(c) == CellKind::Integer ? r.integer(c) : ValueToInteger(r.value(c));
}

// What one column of the register shows, with equal texts of one load sharing one copy:
// registers, numbers, months, dates, payment methods and links repeat from row to row
// (names and NIPs, mostly distinct, are not worth it). A cell stored as the previous row's
// costs one comparison, without building a text; another one lookup.
class SharedColumn {
public:
    using Shown = QString (*)(const QVariant&);
    SharedColumn(const RowReader& reader, int column, Shown shown)
        : reader_(reader)
        , column_(column)
        , shown_(shown) {}

    QString read() {
        switch (reader_.kind(column_)) {
        case CellKind::Text:
            return fromText(reader_.textView(column_));
        case CellKind::Integer:
            return fromInteger(reader_.integer(column_));
        default: // NULLs and the server's dates
            return fromValue(reader_.value(column_));
        }
    }

private:
    QString fromText(QAnyStringView stored) {
        if (lastKind_ != CellKind::Text || !QAnyStringView::equal(stored, lastStored_)) {
            lastKind_ = CellKind::Text;
            lastStored_ = stored.toString();
            auto found = byStoredText_.constFind(lastStored_);
            if (found == byStoredText_.constEnd())
                found = byStoredText_.insert(lastStored_, shared(shown_(lastStored_)));
            lastShown_ = *found;
        }
        return lastShown_;
    }

    QString fromValue(const QVariant& stored) {
        if (lastKind_ != CellKind::Other || stored != lastValue_) {
            lastKind_ = CellKind::Other;
            lastValue_ = stored;
            lastShown_ = shared(shown_(stored));
        }
        return lastShown_;
    }

    QString fromInteger(qint64 stored) {
        if (lastKind_ != CellKind::Integer || stored != lastInteger_) {
            lastKind_ = CellKind::Integer;
            lastInteger_ = stored;
            auto found = byStoredInteger_.constFind(stored);
            if (found == byStoredInteger_.constEnd())
                found = byStoredInteger_.insert(stored, shared(shown_(stored)));
            lastShown_ = *found;
        }
        return lastShown_;
    }

    QString shared(const QString& text) {
        const auto found = shownTexts_.constFind(text);
        if (found != shownTexts_.constEnd())
            return *found;
        shownTexts_.insert(text);
        return text;
    }

    const RowReader& reader_;
    const int column_;
    const Shown shown_;
    QHash<QString, QString> byStoredText_;
    QHash<qint64, QString> byStoredInteger_;
    QSet<QString> shownTexts_;
    CellKind lastKind_ = CellKind::Null;
    QString lastStored_;
    qint64 lastInteger_ = 0;
    QVariant lastValue_;
    QString lastShown_;
};

QString plainText(const QVariant& value) {
    return value.toString();
}

QString integerText(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(ValueToInteger(value));
}

// The shown numbers of one load. A document's number differs from those of the other
// documents of its layout, register, month and year in its own number only, so the
// company template work is done once for each of these, with a stand-in for the number
// that each row's number then takes the place of. A number's digits hold no letter nor
// bracket, so in its place a stand-in found in none of the other texts changes nothing
// the template work finds; an empty number (which could join two halves of a
// placeholder) is formatted on its own.
class DocumentNumbers {
public:
    QString operator()(const QString& layout, const QString& rej, const QString& nr,
                       const QString& month, const QString& year) {
        if (nr.isEmpty())
            return FormatStoredDocumentNumber(rej, nr, month, layout, year);
        const Key key{layout, rej, month, year};
        auto found = pieces_.constFind(key);
        if (found == pieces_.constEnd())
            found = pieces_.insert(key, piecesAround(key));
        if (found->isEmpty()) // a text holds the stand-in
            return FormatStoredDocumentNumber(rej, nr, month, layout, year);
        return joined(*found, nr);
    }

private:
    struct Key {
        QString layout, rej, month, year;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed) {
            return qHashMulti(seed, key.layout, key.rej, key.month, key.year);
        }
    };
    static constexpr QChar kStandIn = QChar(0);

    // The number's text around each place of the number; empty when the stand-in
    // would not stand out.
    static QStringList piecesAround(const Key& key) {
        for (const QString* text : std::initializer_list<const QString*>{
                 &key.layout, &key.rej, &key.month, &key.year, &companySettings().numberTemplate})
            if (text->contains(kStandIn))
                return {};
        return FormatStoredDocumentNumber(key.rej, QString(kStandIn), key.month, key.layout,
                                          key.year)
            .split(kStandIn);
    }

    static QString joined(const QStringList& pieces, const QString& nr) {
        qsizetype size = nr.size() * (pieces.size() - 1);
        for (const QString& piece : pieces)
            size += piece.size();
        QString number;
        number.reserve(size);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                number += nr;
            number += pieces[i];
        }
        return number;
    }

    QHash<Key, QStringList> pieces_;
};

// Reads the result rows one by one, each into a fresh row in place.
class RegisterCells {
public:
    explicit RegisterCells(const RowReader& r)
        : r_(r)
        , c_(r)
        , layout_(r, c_.layout, ValueToText)
        , rej_(r, c_.rej, ValueToText)
        , nr_(r, c_.nr, integerText)
        , month_(r, c_.month, ValueToText)
        , year_(r, c_.year, ValueToText)
        , issueDate_(r, c_.issueDate, dateText)
        , paymentMethod_(r, c_.paymentMethod, plainText)
        , days_(r, c_.days, integerText)
        , dueDate_(r, c_.dueDate, dateText)
        , kind_(r, c_.kind, ValueToText)
        , proFormaLink_(r, c_.proFormaLink, plainText)
        , receiptLink_(r, c_.receiptLink, plainText) {}

    void readInto(RegisterRow& row) {
        row.id = r_.integer(c_.id);
        row.rej = rej_.read();
        row.nr = nr_.read();
        row.month = month_.read();
        row.year = year_.read();
        row.number = numbers_(layout_.read(), row.rej, row.nr, row.month, row.year);
        row.clientName = r_.text(c_.clientName);
        row.clientNip = r_.text(c_.clientNip);
        if (!r_.isNull(c_.value))
            row.value = r_.real(c_.value);
        row.paid = r_.real(c_.paid);
        row.issueDate = issueDate_.read();
        row.paymentMethod = paymentMethod_.read();
        row.days = days_.read();
        row.dueDate = dueDate_.read();
        row.kind = kind_.read();
        row.proFormaLink = proFormaLink_.read();
        row.receiptLink = receiptLink_.read();
        row.color = static_cast<int>(wholeNumber(r_, c_.color));
    }

private:
    const RowReader& r_;
    const ResultColumns c_;
    SharedColumn layout_, rej_, nr_, month_, year_, issueDate_, paymentMethod_, days_, dueDate_,
        kind_, proFormaLink_, receiptLink_;
    DocumentNumbers numbers_;
};

void addToTotals(RegisterTotals& sums, const RegisterRow& row) {
    if (row.value)
        sums.all += RoundToStep(2, *row.value);
    if (const auto unpaid = row.unpaid())
        sums.unpaid += *unpaid;
}

// ---- sorting in memory ----

// The keys of one term of the sort: a key per row that orders the rows as the term does,
// ascending. Plain integers, so the sort compares numbers, never texts, and calls nothing
// per comparison.
using SortKeys = std::vector<quint64>;

// A number as an unsigned integer that orders as the number does (negative ones first).
quint64 orderedBits(double number) {
    const quint64 bits = std::bit_cast<quint64>(number);
    return bits & (quint64(1) << 63) ? ~bits : bits | (quint64(1) << 63);
}

// A signed integer as an unsigned one that orders as it does.
quint64 orderedInt(qint64 number) {
    return quint64(number) ^ (quint64(1) << 63);
}

// What making a term's keys uses: the Polish collator of the thread that makes them, and
// a flag that asks a worker to give up (its keys are then left unmade, empty).
struct KeyMaking {
    const QCollator& collator;
    const std::atomic<bool>* stop = nullptr;

    bool stopped(size_t row) const {
        return stop && row % 1024 == 0 && stop->load(std::memory_order_relaxed);
    }
};

// Each distinct text of a column once, in the order of `before`, as its rank; texts
// that `before` counts equal share a rank.
template <typename Distinct, typename Before>
SortKeys rankedTexts(const std::vector<RegisterRow>& rows, QString RegisterRow::*field,
                     const KeyMaking& making, Distinct&& distinctKey, Before&& before) {
    QHash<QString, int> distinctIndex;
    std::vector<decltype(distinctKey(QString()))> keys;
    std::vector<int> rowDistinct(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (making.stopped(r))
            return {};
        const QString& text = rows[r].*field;
        auto found = distinctIndex.constFind(text);
        if (found == distinctIndex.constEnd()) {
            found = distinctIndex.insert(text, int(keys.size()));
            keys.push_back(distinctKey(text));
        }
        rowDistinct[r] = *found;
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return before(keys[a], keys[b]); });
    std::vector<quint64> rankOfDistinct(keys.size());
    quint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && before(keys[order[i - 1]], keys[order[i]]))
            ++rank;
        rankOfDistinct[order[i]] = rank;
    }
    SortKeys ranks(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        ranks[r] = rankOfDistinct[rowDistinct[r]];
    return ranks;
}

// A text column compared as the database file compares it without a collation.
SortKeys textKeys(const std::vector<RegisterRow>& rows, QString RegisterRow::*field,
                  const KeyMaking& making) {
    return rankedTexts(
        rows, field, making, [](const QString& text) { return text; },
        [](const QString& a, const QString& b) { return a < b; });
}

// A text column in Polish order: each distinct text gets the rank of its collation key,
// made once per distinct text.
SortKeys polishKeys(const std::vector<RegisterRow>& rows, QString RegisterRow::*field,
                    const KeyMaking& making) {
    return rankedTexts(
        rows, field, making, [&](const QString& text) { return making.collator.sortKey(text); },
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
}

// A "yyyy-MM-dd" date text as the number yyyymmdd, which sorts as the text does; -1
// (before every date) for an empty one.
SortKeys dateKeys(const std::vector<RegisterRow>& rows, QString RegisterRow::*field) {
    SortKeys keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const QString& text = rows[r].*field;
        keys[r] =
            orderedInt(text.size() == 10 ? digitsAt(text, 0, 4) * 10000 +
                                               digitsAt(text, 5, 2) * 100 + digitsAt(text, 8, 2)
                                         : -1);
    }
    return keys;
}

// A missing number sorts before every number, as NULL does on the database file.
constexpr double kMissing = -std::numeric_limits<double>::infinity();

double numberOrMissing(const QString& text) {
    // The rows' own numbers are whole numbers written by QString::number: read here
    // without the general parse, exactly as it reads them.
    if (!text.isEmpty() && text.size() <= 18) {
        qint64 number = 0;
        const bool negative = text.front() == QLatin1Char('-');
        qsizetype i = negative ? 1 : 0;
        for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
            number = number * 10 + (text[i].unicode() - '0');
        if (i == text.size() && i > (negative ? 1 : 0))
            return double(negative ? -number : number);
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? number : kMissing;
}

// A number column held as text in the row ("" when NULL).
SortKeys numberTextKeys(const std::vector<RegisterRow>& rows, QString RegisterRow::*field) {
    SortKeys keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        keys[r] = orderedBits(numberOrMissing(rows[r].*field));
    return keys;
}

SortKeys amountKeys(const std::vector<RegisterRow>& rows, bool unpaid) {
    SortKeys keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const RegisterRow& row = rows[r];
        double key = kMissing;
        if (row.value && !unpaid)
            key = *row.value;
        else if (row.value) // the unrounded amount the database sorts by
            key = *row.value > -1 ? *row.value - row.paid : 0.0;
        keys[r] = orderedBits(key);
    }
    return keys;
}

// The terms of orderClause's ORDER BY.
enum class Term {
    Rej,
    Nr,
    Year,
    Month,
    ClientName,
    ClientNip,
    Value,
    Unpaid,
    IssueDate,
    PaymentMethod,
    Days,
    DueDate
};

SortKeys termKeys(const std::vector<RegisterRow>& rows, Term term, const KeyMaking& making) {
    switch (term) {
    case Term::Rej:
        return polishKeys(rows, &RegisterRow::rej, making);
    case Term::Nr:
        return numberTextKeys(rows, &RegisterRow::nr);
    case Term::Year:
        return textKeys(rows, &RegisterRow::year, making);
    case Term::Month:
        return textKeys(rows, &RegisterRow::month, making);
    case Term::ClientName:
        return polishKeys(rows, &RegisterRow::clientName, making);
    case Term::ClientNip:
        return textKeys(rows, &RegisterRow::clientNip, making);
    case Term::Value:
        return amountKeys(rows, false);
    case Term::Unpaid:
        return amountKeys(rows, true);
    case Term::IssueDate:
        return dateKeys(rows, &RegisterRow::issueDate);
    case Term::PaymentMethod:
        return polishKeys(rows, &RegisterRow::paymentMethod, making);
    case Term::Days:
        return numberTextKeys(rows, &RegisterRow::days);
    case Term::DueDate:
        return dateKeys(rows, &RegisterRow::dueDate);
    }
    return {};
}

struct DirectedTerm {
    Term term;
    bool descending;
};

// The terms of orderClause's ORDER BY for a sort column.
std::vector<DirectedTerm> sortTerms(int column, bool desc) {
    // register, number (in the sort's direction), year, month
    const std::vector<DirectedTerm> number = {
        {Term::Rej, false}, {Term::Nr, desc}, {Term::Year, false}, {Term::Month, false}};
    std::vector<DirectedTerm> terms;
    switch (column) {
    case ColNumber:
        return number;
    case ColClientName:
        return {{Term::ClientName, desc}};
    case ColClientNip:
        return {{Term::ClientNip, desc}};
    case ColValue:
        return {{Term::Value, desc}};
    case ColUnpaid:
        return {{Term::Unpaid, desc}};
    case ColIssueDate:
        terms = {{Term::IssueDate, desc}};
        terms.insert(terms.end(), number.begin(), number.end());
        return terms;
    case ColPaymentMethod:
        return {{Term::PaymentMethod, desc}};
    case ColDays:
        return {{Term::Days, desc}};
    case ColDueDate:
        return {{Term::DueDate, desc}};
    default:
        return {};
    }
}

// Each row's keys side by side (the terms in their direction, then the ID that settles
// ties), so that one comparison reads one short run of memory.
std::vector<quint64> rowKeys(const std::vector<RegisterRow>& rows,
                             const std::vector<DirectedTerm>& terms, RegisterSortKeys* kept) {
    const size_t stride = terms.size() + 1;
    std::vector<quint64> keys(rows.size() * stride);
    for (size_t t = 0; t < terms.size(); ++t) {
        const int term = int(terms[t].term);
        const SortKeys* termKeysKept = kept ? kept->find(term, rows.size()) : nullptr;
        SortKeys made;
        if (!termKeysKept) {
            made = termKeys(rows, terms[t].term, {PolishCollator()});
            termKeysKept = &made;
        }
        const quint64 flip = terms[t].descending ? ~quint64(0) : 0;
        for (size_t r = 0; r < rows.size(); ++r)
            keys[r * stride + t] = (*termKeysKept)[r] ^ flip;
        if (kept && !made.empty())
            kept->keep(term, std::move(made));
    }
    for (size_t r = 0; r < rows.size(); ++r)
        keys[r * stride + terms.size()] = orderedInt(rows[r].id);
    return keys;
}

// Moves the rows so that position i holds the row that was at `from[i]`, one cycle of
// the permutation at a time: no second copy of the rows is ever held.
void permuteInPlace(std::vector<RegisterRow>& rows, std::vector<int> from) {
    for (size_t start = 0; start < rows.size(); ++start) {
        if (from[start] == int(start))
            continue;
        RegisterRow held = std::move(rows[start]);
        size_t at = start;
        while (true) {
            const size_t next = size_t(from[at]);
            from[at] = int(at);
            if (next == start) {
                rows[at] = std::move(held);
                break;
            }
            rows[at] = std::move(rows[next]);
            at = next;
        }
    }
}

} // namespace

// The worker that makes sort keys ahead of time, and what it hands over.
struct RegisterSortKeys::Worker {
    std::mutex mutex;
    std::condition_variable madeOne;
    std::deque<int> waiting; // terms not begun, in the order they are made
    int working = -1;        // the term being made
    std::map<int, SortKeys> made;
    std::atomic<bool> stop = false;
    std::thread thread;

    void run(const std::vector<RegisterRow>& rows) {
        const QCollator collator = MakePolishCollator();
        const KeyMaking making{collator, &stop};
        for (;;) {
            int term = -1;
            {
                const std::lock_guard lock(mutex);
                if (waiting.empty() || stop)
                    return;
                term = waiting.front();
                waiting.pop_front();
                working = term;
            }
            SortKeys keys = termKeys(rows, Term(term), making);
            {
                const std::lock_guard lock(mutex);
                if (keys.size() == rows.size())
                    made[term] = std::move(keys);
                working = -1;
            }
            madeOne.notify_all();
        }
    }
};

RegisterSortKeys::RegisterSortKeys() = default;

RegisterSortKeys::~RegisterSortKeys() {
    clear();
}

void RegisterSortKeys::clear() {
    if (worker_) {
        worker_->stop = true;
        worker_->thread.join();
        worker_.reset();
    }
    keys_.clear();
}

void RegisterSortKeys::makeInBackground(const std::vector<RegisterRow>& rows) {
    clear();
    worker_ = std::make_unique<Worker>();
    // Client names first: a collation key per distinct name, by far the slowest.
    for (Term term : {Term::ClientName, Term::ClientNip, Term::Rej, Term::PaymentMethod, Term::Year,
                      Term::Month})
        worker_->waiting.push_back(int(term));
    worker_->thread = std::thread([worker = worker_.get(), &rows] { worker->run(rows); });
}

const std::vector<quint64>* RegisterSortKeys::find(int term, size_t rowCount) {
    if (worker_ && !keys_.contains(term)) {
        std::unique_lock lock(worker_->mutex);
        worker_->madeOne.wait(lock, [&] { return worker_->working != term; });
        if (const auto made = worker_->made.find(term); made != worker_->made.end()) {
            keys_[term] = std::move(made->second);
            worker_->made.erase(made);
        } else {
            std::erase(worker_->waiting, term); // the caller makes them now
        }
    }
    const auto found = keys_.find(term);
    return found != keys_.end() && found->second.size() == rowCount ? &found->second : nullptr;
}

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

bool RegisterRow::isOverdue(const QString& todayText) const {
    return dueDate < todayText;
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

namespace {

// The issue dates of a query's period, with their bound values: the whole last day,
// whatever time of day a stored issue date carries (before the day after it).
QString periodCondition(const Database& db, const RegisterQuery& query, QVariantList* params) {
    params->append(db.dialect().dateValue(query.firstDay));
    params->append(db.dialect().dateValue(query.lastDay.addDays(1)));
    return QStringLiteral(" (data_wystawienia>=?) AND (data_wystawienia<?) ");
}

// The documents a query lists: " FROM ... WHERE ..." with its bound values.
QString fromWhereSql(const Database& db, const RegisterQuery& query, QVariantList* params) {
    QString sql = QStringLiteral(" FROM rachunki WHERE ID<>-1 ");
    if (query.registerText != kAllRegisters) {
        // "ra" and "RA" are one register.
        sql +=
            QStringLiteral(" AND ") + PolishEquals(db, QStringLiteral("Rej")) + QStringLiteral(" ");
        params->append(query.registerText.trimmed());
    } else {
        sql += QStringLiteral(" AND rej<>'_'  ");
    }
    return sql + QStringLiteral(" AND") + periodCondition(db, query, params);
}

// As many rows as the query can list, at most: its period counted on the issue dates'
// index alone (the other conditions would read every document). The room reserved for
// documents the register filter leaves out is never written, so it never takes memory.
size_t rowsAtMost(Database& db, const RegisterQuery& query) {
    QVariantList params;
    const QString period = periodCondition(db, query, &params);
    return size_t(db.scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE") + period, params)
                      .toLongLong());
}

} // namespace

QString selectSql(const Database& db, const RegisterQuery& query, QVariantList* params) {
    return QStringLiteral("SELECT ") + selectedColumns(db) + fromWhereSql(db, query, params) +
           orderClause(db, query.sortColumn, query.descending);
}

std::vector<RegisterRow> load(Database& db, const RegisterQuery& query, RegisterTotals* totals) {
    QVariantList params;
    const QString fromWhere = fromWhereSql(db, query, &params);
    // Room for every row at once: growing would move the rows read so far, and for a
    // while hold them twice.
    std::vector<RegisterRow> rows;
    rows.reserve(rowsAtMost(db, query));
    // The rows come unsorted and are sorted here, by the code that sorts them again
    // when the user picks another column.
    RowReader reader(db, QStringLiteral("SELECT ") + selectedColumns(db) + fromWhere, params);
    RegisterCells cells(reader);
    RegisterTotals sums;
    while (reader.next()) {
        cells.readInto(rows.emplace_back());
        addToTotals(sums, rows.back());
    }
    if (totals)
        *totals = sums;
    sortRows(rows, query.sortColumn, query.descending);
    return rows;
}

std::vector<int> sortedOrder(const std::vector<RegisterRow>& rows, int sortColumn, bool descending,
                             RegisterSortKeys* kept) {
    const std::vector<DirectedTerm> terms = sortTerms(sortColumn, descending);
    const size_t stride = terms.size() + 1;
    const std::vector<quint64> keys = rowKeys(rows, terms, kept);
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const quint64* left = &keys[size_t(a) * stride];
        const quint64* right = &keys[size_t(b) * stride];
        return std::lexicographical_compare(left, left + stride, right, right + stride);
    });
    return order;
}

void sortRows(std::vector<RegisterRow>& rows, int sortColumn, bool descending) {
    permuteInPlace(rows, sortedOrder(rows, sortColumn, descending));
}

RegisterTotals totals(const std::vector<RegisterRow>& rows) {
    RegisterTotals sums;
    for (const RegisterRow& row : rows)
        addToTotals(sums, row);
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

const QString& searchedText(const RegisterRow& row, int column) {
    return column == ColClientNip ? row.clientNip : row.clientName;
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
    // Corrections and sales documents are not copied.
    if (kind == QLatin1String("KOR") || kind == QLatin1String("DS"))
        state.showClone = false;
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
