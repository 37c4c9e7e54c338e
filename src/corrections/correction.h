#pragma once

#include "core/line_value.h"
#include "documents/bill_draft.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

// A correction bill ("Rachunek korygujący"): a document of its own that corrects some
// lines of one bill. Each corrected line is kept twice, as it was on the bill and as it
// reads after the correction; the correction's value is the sum after minus the sum
// before, negative when the buyer gets money back.
namespace kw {

inline const QString kCorrectionKind = QStringLiteral("KOR");
inline const QString kCorrectableKind = QStringLiteral("RA");

// A correction's prices are kept to 2 decimals and its quantities to 3; a line's value is
// LineValue of the rounded price.
double RoundedPrice(double price);
double RoundedQuantity(double quantity);

// One state of a line: before or after the correction.
struct CorrectionLineState {
    QString name;
    double quantity = 0;
    double price = 0;
    QString pkwiu;

    double value() const { return LineValue(RoundedPrice(price), quantity); }
};

// A line of the corrected bill, as the editor lists it.
struct CorrectionSourceLine {
    CorrectionLineState state;
    qint64 goodsId = 0;
    QString unit;
    QString catalogueNumber;
};

// A corrected line. `sourceRow` is the 1-based row of the bill's line it corrects
// (0 when no line of the bill matches it any more).
struct CorrectionLine {
    int sourceRow = 0;
    qint64 goodsId = 0;
    QString unit;
    QString catalogueNumber;
    CorrectionLineState before;
    CorrectionLineState after;
};

// The buyer as stored on the document, with its client id and e-mail.
struct CorrectionBuyer : Party {
    qint64 id = -1;
};

// Everything the correction editor shows and stores.
struct CorrectionDocument {
    qint64 id = -1;              // the correction's own row; -1 for a new one
    qint64 correctedBillId = -1; // the bill it corrects
    qint64 savedId = -1;         // the copy last saved (stored or preview), for printing
    QString kind = kCorrectionKind;

    // The corrected bill: found or not, its number and issue date.
    bool billFound = false;
    QString billNumber;
    QDate billIssueDate;

    // Number: register symbol and sequence number; a stored correction also keeps its
    // formatted number.
    QString registerSymbol;
    int number = 0;
    QString storedNumber;

    CorrectionBuyer buyer;
    QString reason;
    QDate issueDate;
    QDate paymentDate;
    int days = 0;
    QString paymentMethod;
    // The bank account stored on the document (the account list preselects it) and the
    // one chosen for saving (both empty: none).
    QString storedBankName;
    QString storedBankNumber;
    QString bankName;
    QString bankNumber;

    QVector<CorrectionSourceLine> sourceLines;
    QVector<CorrectionLine> lines;

    bool isNew() const { return id < 0; }
    // The sum of the line values after the correction minus the sum before, rounded to
    // 2 decimals.
    double total() const;
    // The index of the line that corrects source row `sourceRow`; -1 when none does.
    int lineForSourceRow(int sourceRow) const;
};

// What the editor's window shows about the corrected bill.
QString CorrectionInfoText(const CorrectionDocument& doc);
QString CorrectionSourceHeading(const CorrectionDocument& doc);

// Adding a line from source row `sourceRow` (1-based), with the state after the
// correction as the line dialog gave it. False when that row is already corrected
// (the message "Ta pozycja jest już dodana do korekty" is then shown) or out of range.
bool AddCorrectionLine(CorrectionDocument& doc, int sourceRow, const CorrectionLineState& after);
// True when `sourceRow` may be corrected; shows the message when it is already in the list.
bool CanCorrectSourceRow(const CorrectionDocument& doc, int sourceRow);

// Edits in place of a line's state after the correction. Quantities and prices come as
// typed; false, with a message and nothing changed, when the text is refused (a price
// not above 0, a negative quantity).
bool SetCorrectedName(CorrectionDocument& doc, int line, const QString& name);
bool SetCorrectedQuantity(CorrectionDocument& doc, int line, const QString& text);
bool SetCorrectedPrice(CorrectionDocument& doc, int line, const QString& text);
// Asks "Czy usunąć wybraną pozycję?" and removes the line on yes.
bool RemoveCorrectionLine(CorrectionDocument& doc, int line);

// The checks of the line dialog on "Zapisz": an empty name (message 1), a price not
// above 0 (message 2), a negative quantity. The accepted state (price rounded to 2
// decimals, quantity to 3) is returned; nothing when refused.
std::optional<CorrectionLineState> CheckCorrectedLine(const QString& name, const QString& pkwiu,
                                                      const QString& priceText,
                                                      const QString& quantityText);

// Dates and payment: the payment date from the issue date and days, and the days from
// the two dates.
QDate PaymentDateFor(const QDate& issueDate, int days);
int DaysBetween(const QDate& issueDate, const QDate& paymentDate);

} // namespace kw
