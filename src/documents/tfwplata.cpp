/*
 * Records how much of a stored document has been paid. Each show runs prepare, which clears the
 * fields, loads the document named by PaymentDocumentId and offers its whole value as the payment.
 * Every user edit of the payment recomputes the remainder against documentValue_. The save button,
 * wired to save by LayOutEntryEditor, stores the typed amount with SavePayment and closes with OK
 * only when that succeeded.
 */
#include "documents/tfwplata.h"

#include "catalogues/entry_editor_layout.h"
#include "company/company_settings.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "documents/payment.h"
#include "ui/form_fields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kw {
namespace {
const QString kCaption = QStringLiteral("UWAGA");
const QString kPaymentLabel = QStringLiteral("Wpłata:");

// The shared builder for the three amount fields; of these, only the payment field is editable.
QLineEdit* moneyField(QWidget* parent, const char* name, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    edit->setAlignment(Qt::AlignRight);
    SetDisplayFormat(edit, kMoneyDisplayFormat);
    return edit;
}
} // namespace

TFwplata::TFwplata(QWidget* parent)
    : QDialog(parent)
    , Ldok(new QLabel(this))
    , Ewartosc(moneyField(this, "Ewartosc", true))
    , Ewplata(moneyField(this, "Ewplata", false))
    , EDoZaplaty(moneyField(this, "EDoZaplaty", true)) {
    setObjectName(QStringLiteral("TFwplata"));
    setWindowTitle(QStringLiteral("Wprowadzanie wpłaty"));
    Ldok->setObjectName(QStringLiteral("Ldok"));
    QFont bold = Ldok->font();
    bold.setBold(true);
    Ldok->setFont(bold);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Wpłata dotycząca dokumentu:"), Ldok);
    fields->addRow(QStringLiteral("Wartość dokumentu:"), Ewartosc);
    fields->addRow(kPaymentLabel, Ewplata);
    fields->addRow(QStringLiteral("Pozostało do zapłaty:"), EDoZaplaty);
    auto* heading = new QLabel(QStringLiteral("Wprowadzanie wpłaty"), this);
    auto* subheading =
        new QLabel(QStringLiteral("Tutaj możesz wprowadzić wpłatę za wystawiony dokument"), this);
    const EntryEditorButtons buttons =
        LayOutEntryEditor(this, heading, subheading, fields, [this] { save(); });
    Bzapisz = buttons.save;
    btAnuluj = buttons.cancel;
    btAnuluj->setObjectName(QStringLiteral("btAnuluj"));
    connect(Ewplata, &QLineEdit::textEdited, this, &TFwplata::updateRemainder);
}

void TFwplata::showEvent(QShowEvent* event) {
    prepare();
    QDialog::showEvent(event);
}

void TFwplata::prepare() {
    ClearFormFields(this, true, false);
    Ldok->clear();
    // Reset before the load, so a missing document or a failed read leaves the remainder computed
    // against 0, not against the document shown before.
    documentValue_ = 0;
    try {
        // When no document is found, the label stays empty and the fields stay as cleared.
        if (const auto document = LoadPaymentDocument(db(), companySettings(), PaymentDocumentId)) {
            Ldok->setText(document->numberText);
            documentValue_ = document->value;
            Ewartosc->setText(FormatMoney(documentValue_));
            // The whole value is offered as paid, whatever was recorded before.
            Ewplata->setText(FormatMoney(documentValue_));
        }
    } catch (const DbError& error) {
        // A read failure is reported, but the window still opens with nothing loaded.
        ShowDbFailure(error, DbTask::Read);
    }
    // Called directly because setText does not emit textEdited, which drives the remainder only on
    // user edits.
    updateRemainder();
    Ewplata->setFocus();
    Ewplata->selectAll();
}

void TFwplata::updateRemainder() {
    const std::optional<double> paid = ReadTypedAmount(Ewplata->text());
    // A text that is no amount leaves nothing to show until it is one.
    EDoZaplaty->setText(paid ? FormatMoney(RemainingToPay(documentValue_, *paid)) : QString());
}

void TFwplata::save() {
    const std::optional<double> paid = ReadTypedAmount(Ewplata->text());
    if (!paid) {
        ShowInfo(NotAnAmountMessage(kPaymentLabel, Ewplata->text()), kCaption);
        Ewplata->setFocus();
        return;
    }
    try {
        // On a database error the window stays open with the typed amount, so the user can try
        // again or cancel.
        SavePayment(db(), PaymentDocumentId, *paid);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
        return;
    }
    accept();
}

} // namespace kw
