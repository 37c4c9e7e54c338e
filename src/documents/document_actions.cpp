/*
 * Provides one shared DocumentActions that does nothing: every call returns at once, the cash
 * window reports a cancel and no payment is ever recorded.
 */
#include "documents/document_actions.h"

namespace kw {
namespace {

class NoActions : public DocumentActions {
public:
    void showPrint(DocumentLayout, qint64, bool) override {}
    void offerEmail(QWidget*, qint64) override {}
    std::optional<double> askTillCash(QWidget*, double) override { return std::nullopt; }
    bool enterPayment(qint64) override { return false; }
};

} // namespace

DocumentActions& NoDocumentActions() {
    static NoActions none;
    return none;
}

} // namespace kw
