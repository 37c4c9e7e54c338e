#pragma once

#include "documents/document_actions.h"

#include <QList>
#include <optional>

namespace kw::test {

// Document actions that record what the windows ask for: the printouts, the e-mail
// offers and the cash windows (answered with `cash`) and payments.
class RecordingActions : public DocumentActions {
public:
    struct Print {
        DocumentLayout layout;
        qint64 documentId;
        bool previewCopy;
        bool operator==(const Print&) const = default;
    };

    QList<Print> printed;
    QList<qint64> emailOffered;
    QList<double> cashAskedFor;
    QList<qint64> payments;
    std::optional<double> cash; // the cash window's answer; nothing: cancelled

    void showPrint(DocumentLayout layout, qint64 documentId, bool previewCopy) override {
        printed.append({layout, documentId, previewCopy});
    }
    void offerEmail(QWidget*, qint64 documentId) override { emailOffered.append(documentId); }
    std::optional<double> askTillCash(QWidget*, double total) override {
        cashAskedFor.append(total);
        return cash;
    }
    bool enterPayment(qint64 documentId) override {
        payments.append(documentId);
        return true;
    }
};

} // namespace kw::test
