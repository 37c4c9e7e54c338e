/*
 * Carries out the program's document actions for its windows. The preview comes from preview_,
 * built with a factory that makes a TFPodglad under the given parent, and the payment dialog comes
 * from payment_. Either may give null; showPrint then does nothing and enterPayment returns false.
 * E-mail and till-cash requests go straight to their own functions.
 */
#include "app/program_actions.h"

#include "corrections/correction_preview.h"
#include "documents/tfparagon_kasa.h"
#include "documents/tfwplata.h"
#include "mail/tfemail.h"
#include "printing/tfpodglad.h"

namespace kw {

ProgramDocumentActions::ProgramDocumentActions(QWidget* owner)
    : preview_(owner, [](QWidget* parent) { return new TFPodglad(nullptr, parent); })
    , payment_(Lazily<TFwplata>(owner)) {}

void ProgramDocumentActions::showPrint(DocumentLayout layout, qint64 documentId, bool previewCopy) {
    TFPodglad* shown = preview_.get();
    if (!shown)
        return;
    // previewCopy chooses the temporary document tables instead of the stored ones, and every
    // layout below is shown from that choice.
    const DocumentTables tables = previewCopy ? DocumentTables::Temporary : DocumentTables::Stored;
    switch (layout) {
    case DocumentLayout::Bill:
        shown->ShowBillPrint(documentId, tables);
        break;
    case DocumentLayout::SalesDocument:
        shown->ShowSalesDocumentPrint(documentId, tables);
        break;
    case DocumentLayout::Correction:
        ShowCorrectionPrint(*shown, documentId, tables);
        break;
    }
}

void ProgramDocumentActions::offerEmail(QWidget* parent, qint64 documentId) {
    TFemail::OfferDocument(parent, documentId);
}

std::optional<double> ProgramDocumentActions::askTillCash(QWidget* parent, double total) {
    return AskTillCash(parent, total);
}

bool ProgramDocumentActions::enterPayment(qint64 documentId) {
    TFwplata* window = payment_.get();
    if (!window)
        return false;
    // The document ID is set before exec so the dialog opens on that document; the result is true
    // only when the user accepts the dialog.
    window->setPaymentDocumentId(documentId);
    return window->exec() == QDialog::Accepted;
}

} // namespace kw
