#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kw {

// The cash change window: the cash the buyer hands over for a receipt and the change to
// give back. The caller sets the amount due; after OK cashPaid() is the cash typed. Enter
// closes with OK, Esc with Cancel; an amount below the total is accepted.
class TFparagon_kasa : public QDialog {
    Q_OBJECT
public:
    explicit TFparagon_kasa(QWidget* parent = nullptr);

    // The receipt total, shown as "Do zapłaty:" and offered as the cash handed over.
    void setAmountDue(double total);
    // The cash typed, rounded to 0.01 (valid after OK).
    double cashPaid() const { return cashPaid_; }

    // Closes with OK unless the cash typed is no amount (then a message is shown).
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateChange();

    double amountDue_ = 0;
    double cashPaid_ = 0;
    QLineEdit* Edozaplaty;
    QLineEdit* Ewplacono;
    QLineEdit* Ereszta;
    QPushButton* Bok;
};

// Asks for the cash handed over against `total`: the cash typed, or nothing when the
// window was cancelled.
std::optional<double> AskTillCash(QWidget* parent, double total);

} // namespace kw
