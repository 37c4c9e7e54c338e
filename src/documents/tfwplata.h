#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kw {

// The payment window: how much of a stored document has been paid. The caller sets the
// document id before showing it; "Zapisz" records the typed amount in place of the one
// recorded before and closes with OK.
class TFwplata : public QDialog {
    Q_OBJECT
public:
    explicit TFwplata(QWidget* parent = nullptr);

    void setPaymentDocumentId(qint64 id) { PaymentDocumentId = id; }
    qint64 paymentDocumentId() const { return PaymentDocumentId; }

    // Stores the typed amount; a text that is no amount is refused with a message and
    // a database error is shown, the window staying open in both cases.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();
    void updateRemainder();

    qint64 PaymentDocumentId = -1;
    double documentValue_ = 0; // the value of the document shown, 0 when there is none
    QLabel* Ldok;
    QLineEdit* Ewartosc;
    QLineEdit* Ewplata;
    QLineEdit* EDoZaplaty;
    QPushButton* Bzapisz;
    QPushButton* btAnuluj;
};

} // namespace kw
