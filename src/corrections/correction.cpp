/*
 * Edits a correction document in memory: it adds lines taken from rows of the corrected bill,
 * changes a line's state after the correction, removes lines, checks the line dialog's input, and
 * derives the total, the header texts and the payment dates. Each refusal shows its message here
 * and returns false or nothing, leaving the document unchanged, so callers only act on the result.
 * Adding a line rounds the new price to 2 decimals and the quantity to 3; line values and the
 * total are rounded again from those.
 */
#include "corrections/correction.h"

#include "core/messages.h"
#include "core/values.h"
#include "documents/bill_draft.h"

namespace kw {

namespace {

const QString kWarningCaption = QStringLiteral("UWAGA");

// A number beyond what a document line takes is refused as in the bill editor.
bool refuseTooLarge(double number) {
    // Prices also go through CheckQuantity, so one upper limit serves both kinds of number.
    const LineInputProblem problem = CheckQuantity(number);
    if (problem == LineInputProblem::None)
        return false;
    ShowInfo(LineInputMessage(problem), kWarningCaption);
    return true;
}

// A line after the correction may have no pieces left, but never fewer than none.
bool refuseQuantity(double quantity) {
    // Zero is accepted, because a line may be corrected down to no pieces at all.
    if (quantity >= 0)
        return refuseTooLarge(quantity);
    ShowInfo(QStringLiteral("Nie prawidłowa ilość, podaj liczbę nie mniejszą od zera"),
             kWarningCaption);
    return true;
}

bool refusePrice(double price) {
    // Unlike a quantity, a price of exactly 0 is refused.
    if (price > 0)
        return refuseTooLarge(price);
    ShowInfoMessage(InfoMessage::PriceInvalid);
    return true;
}

QString dayText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// `line` is a 0-based index into doc.lines, unlike the 1-based source rows.
bool validLine(const CorrectionDocument& doc, int line) {
    return line >= 0 && line < doc.lines.size();
}

} // namespace

double RoundedPrice(double price) {
    return RoundToStep(2, price);
}

double RoundedQuantity(double quantity) {
    return RoundToStep(3, quantity);
}

double CorrectionDocument::total() const {
    double after = 0;
    double before = 0;
    for (const CorrectionLine& line : lines) {
        after += line.after.value();
        before += line.before.value();
    }
    // Only the difference is rounded. For example, lines worth 100.00 after and 120.50 before give
    // -20.50, so the buyer gets money back.
    return RoundToStep(2, after - before);
}

// Returns the first match only. Lines whose source row is 0 would match a query for 0, so callers
// pass only 1-based rows.
int CorrectionDocument::lineForSourceRow(int sourceRow) const {
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].sourceRow == sourceRow)
            return i;
    }
    return -1;
}

QString CorrectionInfoText(const CorrectionDocument& doc) {
    // The bill number is HTML-escaped because it sits between bold tags. The date text holds only
    // digits and dots.
    return QStringLiteral("Korekta do dokumentu: <B>") + doc.billNumber.toHtmlEscaped() +
           QStringLiteral("</B> z dnia: <B>") + dayText(doc.billIssueDate) +
           QStringLiteral("</B>r.");
}

QString CorrectionSourceHeading(const CorrectionDocument& doc) {
    return QStringLiteral("Pozycje z rachunku nr: ") + doc.billNumber +
           QStringLiteral(" wystawionej dnia: ") + dayText(doc.billIssueDate) +
           QStringLiteral("r.");
}

bool CanCorrectSourceRow(const CorrectionDocument& doc, int sourceRow) {
    // The range is checked before the duplicate check, so a row out of range is refused without
    // any message.
    if (sourceRow < 1 || sourceRow > doc.sourceLines.size())
        return false;
    if (doc.lineForSourceRow(sourceRow) >= 0) {
        ShowInfo(QStringLiteral("Ta pozycja jest już dodana do korekty"), kWarningCaption);
        return false;
    }
    return true;
}

bool AddCorrectionLine(CorrectionDocument& doc, int sourceRow, const CorrectionLineState& after) {
    if (!CanCorrectSourceRow(doc, sourceRow))
        return false;
    // Converts the 1-based row to the index in sourceLines. The state before is copied unchanged
    // from the bill's line.
    const CorrectionSourceLine& source = doc.sourceLines[sourceRow - 1];
    CorrectionLine line;
    line.sourceRow = sourceRow;
    line.goodsId = source.goodsId;
    line.unit = source.unit;
    line.catalogueNumber = source.catalogueNumber;
    line.before = source.state;
    line.after = after;
    // Only the state after is rounded here: the price to 2 decimals and the quantity to 3.
    line.after.price = RoundedPrice(after.price);
    line.after.quantity = RoundedQuantity(after.quantity);
    doc.lines.append(line);
    return true;
}

bool SetCorrectedName(CorrectionDocument& doc, int line, const QString& name) {
    if (!validLine(doc, line))
        return false;
    // A line without a name would not be stored: the name stays as it was.
    if (name.trimmed().isEmpty()) {
        ShowInfoMessage(InfoMessage::GoodsNameMissing);
        return false;
    }
    // The stored name is the trimmed text, not the text as typed.
    doc.lines[line].after.name = name.trimmed();
    return true;
}

bool SetCorrectedQuantity(CorrectionDocument& doc, int line, const QString& text) {
    if (!validLine(doc, line))
        return false;
    // The parsed quantity is stored unrounded here, unlike when a line is added.
    const double quantity = ParseQuantity(text);
    if (refuseQuantity(quantity))
        return false;
    doc.lines[line].after.quantity = quantity;
    return true;
}

bool SetCorrectedPrice(CorrectionDocument& doc, int line, const QString& text) {
    if (!validLine(doc, line))
        return false;
    const double price = ParseMoney(text);
    if (refusePrice(price))
        return false;
    doc.lines[line].after.price = price;
    return true;
}

bool RemoveCorrectionLine(CorrectionDocument& doc, int line) {
    // The index is checked first, so an invalid line never triggers the confirmation question.
    if (!validLine(doc, line) || !ConfirmWarning(QStringLiteral("Czy usunąć wybraną pozycję?")))
        return false;
    doc.lines.removeAt(line);
    return true;
}

std::optional<CorrectionLineState> CheckCorrectedLine(const QString& name, const QString& pkwiu,
                                                      const QString& priceText,
                                                      const QString& quantityText) {
    // The checks run as name, then price, then quantity, and only the first refusal's message is
    // shown.
    if (name.trimmed().isEmpty()) {
        ShowInfoMessage(InfoMessage::GoodsNameMissing);
        return std::nullopt;
    }
    const double price = ParseMoney(priceText);
    if (refusePrice(price))
        return std::nullopt;
    const double quantity = ParseQuantity(quantityText);
    if (refuseQuantity(quantity))
        return std::nullopt;
    return CorrectionLineState{name.trimmed(), quantity, price, pkwiu.trimmed()};
}

QDate PaymentDateFor(const QDate& issueDate, int days) {
    // An invalid issue date gives an invalid payment date.
    return issueDate.addDays(days);
}

int DaysBetween(const QDate& issueDate, const QDate& paymentDate) {
    // Either date missing gives 0. A payment date earlier than the issue date gives a negative
    // count.
    if (!issueDate.isValid() || !paymentDate.isValid())
        return 0;
    return int(issueDate.daysTo(paymentDate));
}

} // namespace kw
