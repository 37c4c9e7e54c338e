#pragma once

#include "corrections/correction.h"
#include "documents/numbering.h"
#include "printing/print_data.h"

#include <QDateTime>

namespace kw {

class Database;
struct CompanySettings;

// ---- starting a correction from the document register ----

// Whether the document `documentId` of kind `kind` (as the register lists it) may get
// a correction: only a bill ("RA") can be corrected (notice 81), a bill only once
// (notice 80 with the existing correction's number and date), and only a bill that is
// still there. A refusal is shown through the prompter. Throws DbError.
bool MayStartCorrection(Database& db, const CompanySettings& company, qint64 documentId,
                        const QString& kind);

// The formatted number and issue date ("dd.MM.yyyy") of the correction already issued
// to the bill, other than `exceptId`; nothing when there is none. Throws DbError.
struct ExistingCorrection {
    qint64 id = -1;
    QString number;
    QString issueDate;
};
std::optional<ExistingCorrection> FindCorrectionOfBill(Database& db, const CompanySettings& company,
                                                       qint64 billId, qint64 exceptId = -1);

// ---- the editor's load and save ----

// Fills `doc` for the editor: a new correction (doc.id -1) takes the buyer of the
// bill doc.correctedBillId; a stored one its own header and lines. Both then read the
// corrected bill's number, issue date and lines. Dates of a new correction are `today`.
// A corrected bill that is gone leaves its number, date and lines empty. Throws DbError.
void LoadCorrection(Database& db, const CompanySettings& company, CorrectionDocument& doc,
                    const QDate& today);

// The number proposed for a new correction in a register, and its text as the editor
// shows it.
struct CorrectionNumberProposal {
    int number = 1;
    QString text;
};
CorrectionNumberProposal ProposeCorrectionNumber(Database& db, const QString& registerSymbol,
                                                 const QDate& issueDate,
                                                 const NumberingRules& rules);
// The text of a number as the editor shows it while it is typed.
QString CorrectionNumberText(const QString& registerSymbol, int number, const QDate& issueDate,
                             const NumberingRules& rules);

// Stores the correction with its lines in one transaction: a new correction gets its
// number inside it (the number of the field when still free, else the next one), an
// existing one keeps its number. `tables` Temporary writes the preview copy instead
// (the temporary tables are emptied first). On success doc.savedId (and, for a stored
// save of a new correction, doc.id and doc.number) are set and true is returned;
// otherwise nothing is written, the reason has been shown and false is returned.
bool SaveCorrection(Database& db, CorrectionDocument& doc, DocumentTables tables,
                    const CompanySettings& company, const NumberingRules& rules,
                    const QDateTime& now);

} // namespace kw
