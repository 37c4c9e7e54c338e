#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kw {

// The layouts a document is printed in.
enum class DocumentLayout { Bill, SalesDocument, Correction };

// The layout of a document kind (`TypDok`): "KOR" a correction, "DS" a sales document,
// any other a bill, pro-forma or receipt.
inline DocumentLayout LayoutOfKind(const QString& kind) {
    if (kind == QLatin1String("KOR"))
        return DocumentLayout::Correction;
    if (kind == QLatin1String("DS"))
        return DocumentLayout::SalesDocument;
    return DocumentLayout::Bill;
}

// What the document editors and the register ask of the windows around them: the
// printout in the print preview, the e-mail offer, the cash window of a receipt and the
// payment window. The program implements it once and hands it to the windows when they
// are built; tests hand in their own.
class DocumentActions {
public:
    virtual ~DocumentActions() = default;

    // Shows a document's printout in the print preview: the stored document, or with
    // `previewCopy` its copy in the preview tables.
    virtual void showPrint(DocumentLayout layout, qint64 documentId, bool previewCopy) = 0;
    // After the printout of a stored document: the offer to send it by e-mail.
    virtual void offerEmail(QWidget* parent, qint64 documentId) = 0;
    // The cash the buyer hands over for a receipt of `total`; nothing when cancelled.
    virtual std::optional<double> askTillCash(QWidget* parent, double total) = 0;
    // The payment window for a stored document; true when a payment was recorded.
    virtual bool enterPayment(qint64 documentId) = 0;
};

// Actions that do nothing (no printout, no e-mail, no cash asked for, no payment), for a
// window built without the program around it.
DocumentActions& NoDocumentActions();

} // namespace kw
