#pragma once

#include "documents/document_context.h"

#include <QString>
#include <functional>
#include <optional>

// Storing a bill, pro-forma or receipt from the bill editor, or a sales document from its
// editor, and the whole "Zapisz": the checks, the cash handed over, the save, the fiscal
// receipt and the printout offer. A sales document takes the bill's road without a buyer
// (no buyer checks, no client added, its buyer and order columns never written) and
// without a fiscal receipt; its draft carries the cash terms (BillDraft::applyCashTerms).
namespace kw {

struct BillDraft;

enum class BillSaveTarget {
    Document, // rachunki and rachunki_pozycje
    Preview,  // the preview tables rachunki_tmp and rachunki_pozycje_tmp
};

// Stores `draft`.
//
// A real save writes, in one transaction, the buyer typed by hand as a new client (a
// bill or pro-forma whose buyer matches no client by name), the header row, every line
// and, for a bill issued from a pro-forma or receipt, the link on that source document.
// A new document takes its number inside that transaction: the draft's number when it
// is still free in its register and period, else the next one. A stored document keeps
// its register, number, period and template. Afterwards the draft holds the stored id,
// number and client.
//
// A preview writes the document as a new row into the preview tables, after emptying
// them; on a server database those tables are private to this connection, so
// workstations previewing at the same time do not disturb each other. The draft is left
// as it was.
//
// Returns the row's id. Throws DbError when anything fails; then nothing is stored and
// the draft is unchanged. The seller's data and the numbering come from the context's
// company settings.
qint64 SaveBill(const DocumentContext& context, BillDraft& draft, BillSaveTarget target);

// What "Zapisz" needs from the windows.
struct BillSubmitHooks {
    // The cash change window for the receipt total: the cash typed, nothing when cancelled.
    std::function<std::optional<double>(double total)> askTillCash;
    // The printout of the stored document.
    std::function<void(qint64 documentId)> showPrint;
    // After the printout: the offer to send the stored document by e-mail.
    std::function<void(qint64 documentId)> offerEmail;
};

// "Zapisz" of the bill editor: the checks in order (the first that fails shows its
// message and stops), for a new receipt a printer that answers or the user's consent to
// save without the printout, the cash handed over when a receipt is printed, the save, the
// fiscal receipt of a new receipt (the document stays saved whatever the printer does)
// and, except for receipts, the question offering the printout. True when the document
// was stored and the editor closes; false leaves the editor open with the draft as typed
// (a database error is shown).
bool SubmitBill(const DocumentContext& context, BillDraft& draft, const BillSubmitHooks& hooks);

// The message for a document number that the database refused as already taken.
QString DuplicateNumberMessage();

} // namespace kw
