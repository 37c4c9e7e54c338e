/*
 * Asks for the cash a buyer hands over for a receipt and shows the change to give back.
 * AskTillCash builds the window on the stack, passes the total through setAmountDue and runs it
 * modally. Each show offers the total as the cash, and each edit recomputes the change. OK or
 * Enter goes through confirm, which refuses a text that is no amount and otherwise stores the
 * rounded cash for cashPaid. setAmountDue must come before the window is shown, since the show
 * reads the amount due.
 */
#include "documents/tfparagon_kasa.h"

#include "core/messages.h"
#include "core/values.h"
#include "documents/payment.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {
namespace {
const QString kCashLabel = QStringLiteral("Kwota wpłacona:");

// Builds one right-aligned amount field, its font bold and one and a half times its point size.
QLineEdit* amountField(QWidget* parent, const char* name, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    edit->setAlignment(Qt::AlignRight);
    QFont font = edit->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    edit->setFont(font);
    return edit;
}
} // namespace

TFparagon_kasa::TFparagon_kasa(QWidget* parent)
    : QDialog(parent)
    , Edozaplaty(amountField(this, "Edozaplaty", true))
    , Ewplacono(amountField(this, "Ewplacono", false))
    , Ereszta(amountField(this, "Ereszta", true))
    , Bok(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("TFparagon_kasa"));
    setWindowTitle(QStringLiteral("Kasa"));
    setModal(true);
    Bok->setObjectName(QStringLiteral("Bok"));
    Bok->setDefault(true);
    Edozaplaty->setText(FormatMoney(0));

    auto* note = new QLabel(QStringLiteral("Tutaj proszę podać ile klient wpłaca gotówki, "
                                           "<BR>dzięki temu program wyliczy ile reszty należy "
                                           "wydać."),
                            this);
    note->setTextFormat(Qt::RichText);
    auto* hint =
        new QLabel(QStringLiteral("<B>(Enter)-<FONT color=\"#000080\">OK</FONT> </B>"), this);
    hint->setTextFormat(Qt::RichText);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Do zapłaty:"), Edozaplaty);
    fields->addRow(kCashLabel, Ewplacono);
    fields->addRow(QStringLiteral("Reszta:"), Ereszta);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(Bok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(Bok, &QPushButton::clicked, this, &TFparagon_kasa::confirm);
    connect(Ewplacono, &QLineEdit::textEdited, this, &TFparagon_kasa::updateChange);
}

void TFparagon_kasa::setAmountDue(double total) {
    amountDue_ = RoundToStep(2, total);
    Edozaplaty->setText(FormatMoney(amountDue_));
}

void TFparagon_kasa::showEvent(QShowEvent* event) {
    // Every show restarts from the total, so an amount typed in an earlier showing is dropped;
    // selecting all lets the first keystroke replace the offered figure.
    Ewplacono->setText(FormatMoney(amountDue_));
    updateChange();
    Ewplacono->setFocus();
    Ewplacono->selectAll();
    QDialog::showEvent(event);
}

void TFparagon_kasa::keyPressEvent(QKeyEvent* event) {
    // Enter and Return confirm from whichever field has the focus, so the cash can be typed and
    // accepted without reaching the button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        confirm();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFparagon_kasa::updateChange() {
    const std::optional<double> cash = ReadTypedAmount(Ewplacono->text());
    // While the text is no amount the change field is emptied rather than left with a stale
    // figure.
    Ereszta->setText(cash ? FormatMoney(CashChange(amountDue_, *cash)) : QString());
}

void TFparagon_kasa::confirm() {
    const std::optional<double> cash = ReadTypedAmount(Ewplacono->text());
    if (!cash) {
        ShowInfo(NotAnAmountMessage(kCashLabel, Ewplacono->text()), QStringLiteral("UWAGA"));
        Ewplacono->setFocus();
        return;
    }
    // Rounded before accept, so cashPaid returns the two-decimal value and not the raw typed one.
    cashPaid_ = RoundToStep(2, *cash);
    accept();
}

std::optional<double> AskTillCash(QWidget* parent, double total) {
    // The window lives only for this call; cashPaid is read after exec returns and before the
    // window is destroyed.
    TFparagon_kasa window(parent);
    window.setAmountDue(total);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.cashPaid();
}

} // namespace kw
