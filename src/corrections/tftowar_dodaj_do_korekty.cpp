/*
 * A dialog that edits a bill line's state after the correction: name, PKWiU, unit price and
 * quantity. setLine fills the fields and clears the accepted state. The quantity validator
 * switches between whole numbers and 3 decimals, and the event filter switches it up when a
 * separator is typed. save stores CheckCorrectedLine's result and closes with OK only when that
 * result holds a line.
 */
#include "corrections/tftowar_dodaj_do_korekty.h"

#include "catalogues/entry_editor_layout.h"
#include "core/values.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cmath>

namespace kw {

namespace {

constexpr int kPkwiuLength = 20;

QRegularExpressionValidator* numberValidator(int decimals, QObject* parent) {
    // With decimals 2, "12,5" and "12.50" pass but "1234567890" does not (at most 9 digits); with
    // 0 only digits pass.
    const QString pattern = decimals > 0 ? QStringLiteral("\\d{0,9}([,.]\\d{0,%1})?").arg(decimals)
                                         : QStringLiteral("\\d{0,9}");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

} // namespace

TFTowarDodajDoKorekty::TFTowarDodajDoKorekty(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Dodawanie pozycji do korekty"));
    Enazwa = new QLineEdit;
    Epkwiu = new QLineEdit;
    Epkwiu->setMaxLength(kPkwiuLength);
    Ecena = new QLineEdit;
    Ecena->setValidator(numberValidator(2, Ecena));
    Ecena->setAlignment(Qt::AlignRight);
    Eilosc = new QLineEdit;
    Eilosc->setAlignment(Qt::AlignRight);
    Eilosc->installEventFilter(this);
    // The quantity starts whole, so the first typed separator goes through the event filter.
    setQuantityDecimals(0);

    auto* basic = new QGroupBox(QStringLiteral("Dane podstawowe"));
    auto* basicFields = new QFormLayout(basic);
    basicFields->addRow(QStringLiteral("Nazwa:"), Enazwa);
    basicFields->addRow(QStringLiteral("PKWiU:"), Epkwiu);
    auto* amounts = new QGroupBox(QStringLiteral("Cena i ilość"));
    auto* amountFields = new QFormLayout(amounts);
    amountFields->addRow(QStringLiteral("Cena:"), Ecena);
    amountFields->addRow(QStringLiteral("Ilość:"), Eilosc);

    auto* fields = new QFormLayout;
    fields->addRow(basic);
    fields->addRow(amounts);
    const EntryEditorButtons buttons =
        LayOutEntryEditor(this, new QLabel(QStringLiteral("Dodawanie pozycji do korekty")),
                          new QLabel(QStringLiteral("Tutaj możesz dodać pozycję do korekty")),
                          fields, [this] { save(); });
    Bzapisz = buttons.save;
    Banuluj = buttons.cancel;
    resize(460, sizeHint().height());
}

void TFTowarDodajDoKorekty::setQuantityDecimals(int decimals) {
    quantityDecimals_ = decimals;
    // Each call replaces the field's validator, so text typed afterwards is checked against the
    // new digit count.
    Eilosc->setValidator(numberValidator(decimals, Eilosc));
}

void TFTowarDodajDoKorekty::setLine(const CorrectionLineState& line) {
    // Cleared so a dialog reused for another line reports no state until its own save.
    accepted_.reset();
    Enazwa->setText(line.name);
    Epkwiu->setText(line.pkwiu);
    // Spaces are stripped because the validator admits only digits and one separator, e.g. "1
    // 234,50" becomes "1234,50".
    Ecena->setText(FormatMoney(line.price).remove(QLatin1Char(' ')));
    const double quantity = RoundedQuantity(line.quantity);
    // A quantity of 2.5 gets 3 decimals; 2.0 gets none.
    setQuantityDecimals(quantity != std::floor(quantity) ? 3 : 0);
    Eilosc->setText(FormatQuantity(quantity).remove(QLatin1Char(' ')));
    Enazwa->setFocus();
}

bool TFTowarDodajDoKorekty::eventFilter(QObject* watched, QEvent* event) {
    // A decimal point or comma typed into a whole-number quantity switches the field to
    // 3 decimals and keeps what was typed.
    if (watched == Eilosc && event->type() == QEvent::KeyPress && quantityDecimals_ == 0) {
        const QString key = static_cast<QKeyEvent*>(event)->text();
        if (key == QLatin1String(",") || key == QLatin1String(".")) {
            setQuantityDecimals(3);
            // A comma goes in whichever separator was typed, and returning true swallows the
            // original key.
            Eilosc->insert(QStringLiteral(","));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFTowarDodajDoKorekty::save() {
    // When the check yields nothing, accepted_ stays empty and the dialog stays open.
    accepted_ = CheckCorrectedLine(Enazwa->text(), Epkwiu->text(), Ecena->text(), Eilosc->text());
    if (accepted_)
        accept();
}

} // namespace kw
