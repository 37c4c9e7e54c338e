#pragma once

#include "documents/document_actions.h"
#include "ui/lazy_window.h"

namespace kw {

class TFPodglad;
class TFwplata;

// The document actions of the running program: every printout in the one print preview
// (built on first use), the e-mail offer, the cash change window and the payment window.
class ProgramDocumentActions : public DocumentActions {
public:
    // The preview and the payment window belong to `owner` (the main window).
    explicit ProgramDocumentActions(QWidget* owner);

    void showPrint(DocumentLayout layout, qint64 documentId, bool previewCopy) override;
    void offerEmail(QWidget* parent, qint64 documentId) override;
    std::optional<double> askTillCash(QWidget* parent, double total) override;
    bool enterPayment(qint64 documentId) override;

    // The print preview, for the statements; null once its owner is gone.
    TFPodglad* preview() const { return preview_.get(); }

private:
    LazyWindow<TFPodglad> preview_;
    LazyWindow<TFwplata> payment_;
};

} // namespace kw
