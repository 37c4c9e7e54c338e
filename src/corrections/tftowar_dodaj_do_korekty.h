#pragma once

#include "corrections/correction.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kw {

// The line dialog of the correction editor: the state of a bill line after the
// correction (name, PKWiU, unit price, quantity).
class TFTowarDodajDoKorekty : public QDialog {
    Q_OBJECT
public:
    explicit TFTowarDodajDoKorekty(QWidget* parent = nullptr);

    // Fills the fields from the bill line; the quantity field takes 3 decimals when the
    // quantity has a fractional part, else none.
    void setLine(const CorrectionLineState& line);
    // The state the dialog stored on "Zapisz" (price rounded to 2 decimals); nothing
    // until then.
    const std::optional<CorrectionLineState>& acceptedLine() const { return accepted_; }
    int quantityDecimals() const { return quantityDecimals_; }

    // Runs the checks of "Zapisz"; closes with OK when they pass.
    void save();

    QLineEdit* nameField() const { return Enazwa; }
    QLineEdit* pkwiuField() const { return Epkwiu; }
    QLineEdit* priceField() const { return Ecena; }
    QLineEdit* quantityField() const { return Eilosc; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setQuantityDecimals(int decimals);

    std::optional<CorrectionLineState> accepted_;
    int quantityDecimals_ = 0;
    QLineEdit* Enazwa = nullptr;
    QLineEdit* Epkwiu = nullptr;
    QLineEdit* Ecena = nullptr;
    QLineEdit* Eilosc = nullptr;
    QPushButton* Bzapisz = nullptr;
    QPushButton* Banuluj = nullptr;
};

} // namespace kw
