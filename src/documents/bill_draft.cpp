/*
 * Builds the document a bill editor works on, opens it from the database and keeps its dependent
 * fields in step. open() runs begin, loadStored, applyMode and settleLists, then applyCashTerms
 * for sales documents and proposeNumber for new ones. Each step reads what the earlier ones set,
 * above all documentId and storedRowFound. Every line edit ends in recomputeTotals, which
 * re-rounds each line and re-sums the total. Lines come either from the towary catalogue (one
 * entry, quantity 1) or from the stored rachunki_pozycje rows.
 */
#include "documents/bill_draft.h"

#include "catalogues/dictionaries.h"
#include "core/line_value.h"
#include "core/values.h"
#include "db/database.h"
#include "db/polish_collation.h"
#include "db/sql_dialect.h"
#include "db/table_write.h"

#include <QSqlQuery>
#include <cmath>

namespace kw {
namespace {

// The catalogue price becomes basePrice with the default discount of 0, so recompute yields the
// same price and a value of one unit. The unit name is looked up by its dictionary id, whereas
// stored lines use the stored name.
BillLine lineFromGoodsRow(Database& database, const QSqlQuery& query) {
    BillLine line;
    line.name = ColumnText(query, "nazwa");
    line.pkwiu = ColumnText(query, "pkwiu");
    line.catalogueNumber = ColumnText(query, "nrKat");
    line.unitId = ValueToInteger(query.value(QStringLiteral("ID_JedMia")));
    line.unitName = DictionaryNameById(database, line.unitId);
    line.goodsId = ValueToInteger(query.value(QStringLiteral("id")));
    line.basePrice = RoundPrice(query.value(QStringLiteral("cena")));
    line.quantity = 1;
    line.recompute();
    return line;
}

// A line row of rachunki_pozycje. Rows stored before discounts existed have no price
// before discount; their price is kept as that price, without a discount.
BillLine lineFromStoredRow(const QSqlQuery& query) {
    BillLine line;
    line.name = ColumnText(query, "nazwa");
    line.pkwiu = ColumnText(query, "pkwiu");
    line.catalogueNumber = ColumnText(query, "nrKat");
    line.unitName = ColumnText(query, "JedMia_nazwa");
    line.unitId = ValueToInteger(query.value(QStringLiteral("ID_JedMia")));
    line.goodsId = ValueToInteger(query.value(QStringLiteral("id_towaru")));
    line.discount = ParseMoney(query.value(QStringLiteral("rabat")));
    line.basePrice = RoundPrice(query.value(QStringLiteral("cena_przedrabatem")));
    line.price = RoundPrice(query.value(QStringLiteral("cena")));
    line.quantity = ParseQuantity(query.value(QStringLiteral("ilosc")));
    // Worked case: cena 12.50, cena_przedrabatem 0, rabat 5 gives basePrice 12.50 and discount 0,
    // so recompute keeps the price at 12.50 instead of deriving 0 from an empty base.
    if (line.basePrice == 0 && line.price != 0) {
        line.basePrice = line.price;
        line.discount = 0;
    }
    line.recompute();
    return line;
}

} // namespace

// Any unknown or empty text gives Normal, and BillEditorModeText turns Normal back into an empty
// text, so the two round-trip.
BillEditorMode BillEditorModeFromText(const QString& text) {
    if (text == QLatin1String("KLONUJ"))
        return BillEditorMode::Copy;
    if (text == QLatin1String("RAZPRO"))
        return BillEditorMode::BillFromProForma;
    if (text == QLatin1String("RAZPAR"))
        return BillEditorMode::BillFromReceipt;
    return BillEditorMode::Normal;
}

QString BillEditorModeText(BillEditorMode mode) {
    switch (mode) {
    case BillEditorMode::Copy:
        return QStringLiteral("KLONUJ");
    case BillEditorMode::BillFromProForma:
        return QStringLiteral("RAZPRO");
    case BillEditorMode::BillFromReceipt:
        return QStringLiteral("RAZPAR");
    case BillEditorMode::Normal:
        break;
    }
    return QString();
}

// Order matters: discount and basePrice are rounded before DiscountedPrice uses them. The price is
// always re-derived, so a price set directly on a line is overwritten here.
void BillLine::recompute() {
    quantity = RoundToStep(3, quantity);
    discount = RoundToStep(2, discount);
    basePrice = RoundPrice(basePrice);
    price = DiscountedPrice(basePrice, discount);
    value = LineValue(price, quantity);
}

std::optional<BillLine> LineFromGoods(Database& database, qint64 goodsId) {
    QSqlQuery query =
        database.OpenQuery(QStringLiteral("SELECT * FROM towary WHERE ID=?"), {goodsId});
    if (!query.next())
        return std::nullopt;
    return lineFromGoodsRow(database, query);
}

std::optional<BillLine> LineFromGoodsName(Database& database, const QString& name) {
    QSqlQuery query = database.OpenQuery(
        QStringLiteral("SELECT * FROM towary WHERE nazwa=? ORDER BY ID"), {name.trimmed()});
    if (!query.next())
        return std::nullopt;
    return lineFromGoodsRow(database, query);
}

QStringList GoodsNamesInOrder(Database& database) {
    // PolishOrder supplies the collation expression for nazwa; ID breaks ties, so duplicate names
    // keep a stable order.
    QSqlQuery query =
        database.OpenQuery(QStringLiteral("SELECT nazwa FROM towary ORDER BY ") +
                           PolishOrder(database, QStringLiteral("nazwa")) + QStringLiteral(", ID"));
    QStringList names;
    while (query.next())
        names << ValueToText(query.value(0));
    return names;
}

// Example: " 1 234,5" becomes "1234.5" and then 1234.5; a blank text becomes 0; a text that does
// not parse, or parses to an infinite or NaN value, gives nothing.
std::optional<double> ParseTypedNumber(const QString& text) {
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(' '));
    plain.remove(QChar(0x00A0));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    if (plain.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool BillLine::valueFits() const {
    return std::fabs(value) <= kLargestTypedNumber;
}

LineInputProblem CheckQuantity(double quantity) {
    // The absolute value is checked, so negative numbers pass while within 12 digits; exactly
    // 999999999999 is accepted.
    return std::fabs(quantity) > kLargestTypedNumber ? LineInputProblem::TooLarge
                                                     : LineInputProblem::None;
}

LineInputProblem CheckPrice(double price) {
    // Prices share the quantity bound and have no sign check.
    return CheckQuantity(price);
}

LineInputProblem CheckDiscount(double discount) {
    // Both 0 and 100 are accepted; only values outside that range are refused.
    if (discount < 0)
        return LineInputProblem::NegativeDiscount;
    if (discount > 100)
        return LineInputProblem::DiscountOver100;
    return LineInputProblem::None;
}

QString LineInputMessage(LineInputProblem problem) {
    switch (problem) {
    case LineInputProblem::NotANumber:
        return QStringLiteral("Wpisana wartość nie jest liczbą.");
    case LineInputProblem::TooLarge:
        return QStringLiteral("Podana liczba jest zbyt duża (najwyżej 12 cyfr przed przecinkiem).");
    case LineInputProblem::NegativeDiscount:
        return QStringLiteral("Rabat nie może być ujemny.");
    case LineInputProblem::DiscountOver100:
        return QStringLiteral("Rabat nie może być większy niż 100%.");
    case LineInputProblem::None:
        break;
    }
    return QString();
}

// ---- the opening ----

void BillDraft::open(Database& database, qint64 id, const QString& callerKind,
                     const QString& modeText, const QDate& today, const NumberingRules& rules) {
    // Order matters: applyMode needs the stored row, settleLists needs the final kind and isNew(),
    // and proposeNumber needs the settled register symbol and issue date.
    begin(id, callerKind, modeText, today);
    loadStored(database);
    applyMode(database, today);
    settleLists(database);
    if (isSalesDocument())
        applyCashTerms(database);
    if (isNew())
        proposeNumber(database, rules);
}

void BillDraft::begin(qint64 id, const QString& callerKind, const QString& modeText,
                      const QDate& today) {
    *this = BillDraft();
    // The assignment above resets every field, including lines, the source ids and pendingSaveKey,
    // before the caller's values are set.
    documentId = id;
    // openingKind keeps the caller's kind even when loadStored later replaces kind with the stored
    // TypDok.
    kind = callerKind.isEmpty() ? doc::kBill : callerKind;
    openingKind = kind;
    mode = BillEditorModeFromText(modeText);
    issueDate = saleDate = dueDate = today;
}

bool BillDraft::loadStored(Database& database) {
    storedRowFound = false;
    // A negative id means a new document, and no query is run.
    if (documentId < 0)
        return false;
    QSqlQuery row =
        database.OpenQuery(QStringLiteral("SELECT * FROM rachunki WHERE ID=?"), {documentId});
    if (!row.next()) {
        // Deleted meanwhile: the editor starts a new document of the caller's kind.
        documentId = -1;
        return false;
    }
    storedRowFound = true;
    // A stored TypDok replaces the caller's kind only when it is not empty.
    number = int(ValueToInteger(row.value(QStringLiteral("Nr"))));
    const QString storedKind = ColumnText(row, "TypDok");
    if (!storedKind.isEmpty())
        kind = storedKind;
    clientId = ValueToInteger(row.value(QStringLiteral("ID_klienta")));
    registerSymbol = ColumnText(row, "Rej");
    registerId = DictionaryIdByName(database, registerSymbol);
    storedYear = ColumnText(row, "Rok");
    storedMonth = ColumnText(row, "mc");
    storedTemplate = ColumnText(row, "Rej_uklad");
    paymentMethodId = ValueToInteger(row.value(QStringLiteral("ID_SpoPla")));
    paymentMethodName = DictionaryNameById(database, paymentMethodId);
    // The name falls back to the stored SpoPla_nazwa when the dictionary yields an empty name for
    // the stored id.
    if (paymentMethodName.isEmpty())
        paymentMethodName = ColumnText(row, "SpoPla_nazwa");
    days = int(ValueToInteger(row.value(QStringLiteral("dni"))));
    bankAccountName = ColumnText(row, "konBan_nazwa");
    bankAccountNumber = ColumnText(row, "konBan_nr");
    paid = ParseMoney(row.value(QStringLiteral("wplacono")));
    buyer = ReadParty(row, kBuyerPrefix);
    orderNumber = ColumnText(row, "nr_zamowienia");
    remarks = ColumnText(row, "uwagi");
    note = ColumnText(row, "notatka");
    // A date missing from the row stays at today's.
    for (auto [field, column] :
         {std::pair{&issueDate, "data_wystawienia"}, std::pair{&saleDate, "data_sprzedazy"},
          std::pair{&dueDate, "data_platnosci"}}) {
        const QDate stored = ColumnDate(row, QLatin1String(column));
        if (stored.isValid())
            *field = stored;
    }

    QSqlQuery items = database.OpenQuery(
        QStringLiteral("SELECT * FROM rachunki_pozycje WHERE ID_rachunki=? ORDER BY ID"),
        {documentId});
    while (items.next())
        lines.append(lineFromStoredRow(items));
    // With 0 stored days, recomputeTotals sets paid to the total, replacing the wplacono just
    // read.
    recomputeTotals();
    return true;
}

void BillDraft::applyMode(Database& database, const QDate& today) {
    // With Normal mode or no stored row there is no source to convert, so the draft stays as
    // loaded.
    if (mode == BillEditorMode::Normal || !storedRowFound)
        return;
    issueDate = saleDate = dueDate = today;
    if (mode == BillEditorMode::BillFromProForma)
        proFormaSourceId = documentId;
    if (mode == BillEditorMode::BillFromReceipt)
        receiptSourceId = documentId;
    // Conversions drop the register, leaving settleLists to pick the default, and become bills; a
    // Copy keeps both its register and its kind.
    if (mode != BillEditorMode::Copy) {
        registerId = -1;
        kind = doc::kBill;
    }
    // The draft becomes new. Clearing the stored year, month and template makes numberText use the
    // preview path.
    documentId = -1;
    storedYear.clear();
    storedMonth.clear();
    storedTemplate.clear();
    // Goes through setDays: due date = today + the method's days, and paid becomes the total for 0
    // or fewer days, else 0.
    choosePaymentMethod(paymentMethodId, paymentMethodName,
                        PaymentDaysByName(database, paymentMethodName));
}

void BillDraft::settleLists(Database& database) {
    // Only new documents take the register list's current item; when the list has none, registerId
    // is -1 and the symbol is empty.
    if (isNew()) {
        const ItemList registers =
            DictionaryItems(database, registerId, dict::kRegisters, false, kind);
        const ListItem* chosen = registers.current();
        registerId = chosen ? chosen->id : -1;
        registerSymbol = chosen ? chosen->text : QString();
    }
    // Only when no row was found; loaded and copied documents keep their payment method. The due
    // date is set directly here, so paid is not touched.
    if (!storedRowFound) {
        const ItemList methods = PaymentMethodItems(database, -1);
        if (const ListItem* method = methods.current()) {
            paymentMethodId = method->id;
            paymentMethodName = method->text;
            days = method->days;
            dueDate = issueDate.addDays(days);
        }
    }
    const ItemList accounts = BankAccountItems(database, bankAccountName, bankAccountNumber);
    const ListItem* account = accounts.current();
    // Only a selection past the first list entry counts as an account. Otherwise only
    // accountChosen is cleared, and the name and number fields keep their values.
    if (account && accounts.selected > 0)
        setBankAccount(account->text, account->accountNumber);
    else
        clearBankAccount();
}

void BillDraft::applyCashTerms(Database& database) {
    // Only a new sales document drops its buyer; an edited one keeps its clientId and buyer.
    if (isNew())
        clearBuyer();
    paymentMethodName = doc::kCashPayment;
    paymentMethodId = DictionaryIdByName(database, paymentMethodName);
    clearBankAccount();
    days = 0;
    // With days now 0, setIssueDate makes the sale and due dates equal the issue date, and
    // recomputeTotals sets paid to the total.
    setIssueDate(issueDate);
    recomputeTotals();
}

// ---- register and number ----

void BillDraft::proposeNumber(Database& database, const NumberingRules& rules) {
    // Stored documents keep their number; it is never re-proposed.
    if (!isNew())
        return;
    number = NextDocumentNumber(database, registerSymbol, issueDate, rules);
}

bool BillDraft::numberTaken(Database& database, const NumberingRules& rules) const {
    return DocumentNumberExists(database, number, registerSymbol, issueDate, rules);
}

QString BillDraft::numberText(const NumberingRules& rules) const {
    // A stored document uses the month, template and year it was saved with; a new one takes its
    // month and year from the issue date.
    if (!isNew())
        return FormatDocumentNumber(registerSymbol, QString::number(number), storedMonth,
                                    storedTemplate, storedYear, rules.numberTemplate);
    return FormatDocumentNumber(registerSymbol, QString::number(number), rules.month(issueDate),
                                QString(), NumberingYear(issueDate), rules.numberTemplate);
}

QString BillDraft::linkNumberText(const NumberingRules& rules) const {
    // The month here is the issue date's two-digit month, and the company template is passed in
    // both template positions.
    return FormatDocumentNumber(registerSymbol, QString::number(number),
                                issueDate.toString(QStringLiteral("MM")), rules.numberTemplate,
                                NumberingYear(issueDate), rules.numberTemplate);
}

// ---- dates and payment ----

void BillDraft::setIssueDate(const QDate& date) {
    issueDate = date;
    saleDate = date;
    // The days are kept: an issue date on day 10 with 14 days gives a due date on day 24.
    dueDate = date.addDays(days);
}

void BillDraft::setDueDate(const QDate& date) {
    dueDate = date;
    // The distance is taken without sign: a due date 5 days before the issue date gives 5 days,
    // while dueDate keeps the earlier date.
    days = int(std::abs(issueDate.daysTo(date)));
}

void BillDraft::setDays(int value) {
    days = value;
    dueDate = issueDate.addDays(days);
    // Any previously typed paid amount is replaced.
    paid = days <= 0 ? total : 0;
}

void BillDraft::choosePaymentMethod(qint64 id, const QString& name, int methodDays) {
    paymentMethodId = id;
    paymentMethodName = name;
    setDays(methodDays);
}

void BillDraft::setPaid(double amount) {
    // Example: with a total of 100, a typed 120.456 rounds to 120.46 and is clamped to 100; a
    // negative amount, or a total of 0 or less, gives 0.
    paid = RoundToStep(2, amount);
    if (paid > total)
        paid = total;
    if (total <= 0 || paid < 0)
        paid = 0;
}

void BillDraft::setBankAccount(const QString& name, const QString& accountNumber) {
    bankAccountName = name;
    bankAccountNumber = accountNumber;
    accountChosen = true;
}

void BillDraft::clearBankAccount() {
    // Only the flag is cleared; the account name and number remain in the draft.
    accountChosen = false;
}

// ---- buyer ----

void BillDraft::clearBuyer() {
    clientId = -1;
    buyer = Party();
}

void BillDraft::setBuyer(qint64 id, const Party& fields) {
    clientId = id;
    buyer = fields;
}

// ---- lines ----

int BillDraft::addLine(const BillLine& line, int row) {
    BillLine added = line;
    added.recompute();
    // A row that is negative or past the end appends the line; otherwise the line at that row is
    // replaced in place.
    if (row < 0 || row >= lines.size()) {
        lines.append(added);
        row = lines.size() - 1;
    } else {
        lines[row] = added;
    }
    recomputeTotals();
    return row;
}

void BillDraft::removeLine(int row) {
    if (row < 0 || row >= lines.size())
        return;
    lines.removeAt(row);
    recomputeTotals();
}

void BillDraft::setQuantity(int row, double quantity) {
    if (row < 0 || row >= lines.size())
        return;
    // The value is stored unrounded; recomputeTotals rounds it to 0.001 along with the others.
    lines[row].quantity = quantity;
    recomputeTotals();
}

void BillDraft::setPrice(int row, double price) {
    if (row < 0 || row >= lines.size())
        return;
    lines[row].basePrice = price;
    // A typed price becomes the price before discount, so any discount is dropped.
    lines[row].discount = 0;
    recomputeTotals();
}

void BillDraft::setDiscount(int row, double discount) {
    if (row < 0 || row >= lines.size())
        return;
    lines[row].discount = discount;
    recomputeTotals();
}

void BillDraft::recomputeTotals() {
    double sum = 0;
    for (BillLine& line : lines) {
        line.recompute();
        sum += line.value;
    }
    total = RoundToStep(2, sum);
    // Here only exactly 0 days ties paid to the total, whereas setDays treats any value at or
    // below 0 that way.
    if (days == 0)
        paid = total;
}

} // namespace kw
