/*
 * Edits one bank account: a bank name and an account number, both tinted as mandatory. Each
 * showing clears the fields and looks up the stored entry for id_. When one is found, the fields
 * are filled and the heading switches to editing. Saving first asks CheckBankAccount for a
 * problem; a missing name, a missing number or a name already in use is reported and the window
 * stays open. Only when there is no problem is the account stored, its returned ID kept in id_ and
 * the dialog accepted. Database errors are shown to the user and also leave the window open.
 */
#include "catalogues/tfkonban_add.h"

#include "catalogues/dictionaries.h"
#include "catalogues/entry_editor_layout.h"
#include "core/messages.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/form_fields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace kw {
namespace {
const QString kCaption = QStringLiteral("UWAGA");

// Copies the palette, changes only the Base role (the text background) and sets it back, so every
// other colour of the edit is kept.
void markMandatory(QLineEdit* edit) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(251, 242, 181));
    edit->setPalette(palette);
}
} // namespace

TFKonBan_Add::TFKonBan_Add(QWidget* parent)
    : QDialog(parent)
    , heading_(new QLabel(QStringLiteral("Konta bankowe"), this))
    , Enazwa(new QLineEdit(this))
    , Enr(new QLineEdit(this)) {
    setObjectName(QStringLiteral("TFKonBan_Add"));
    Enazwa->setObjectName(QStringLiteral("Enazwa"));
    // The name's length follows the bank-accounts dictionary limit, while the number has its own
    // limit and character setting.
    LimitTextLength(Enazwa, DictionaryNameLimit(dict::kBankAccounts));
    Enr->setObjectName(QStringLiteral("Enr"));
    LimitTextLength(Enr, BankAccountNumberLimit());
    ShowCharacters(Enr, kAccountNumberCharacters);
    markMandatory(Enazwa);
    markMandatory(Enr);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nazwa banku:"), Enazwa);
    fields->addRow(QStringLiteral("Nr. Konta:"), Enr);
    auto* subheading = new QLabel(QStringLiteral("Proszę podać nazwę banku i nr. konta"), this);
    // The shared entry-editor layout places the headings, fields and buttons and wires its save
    // button to save(). The returned buttons are kept as members.
    const auto buttons = LayOutEntryEditor(this, heading_, subheading, fields, [this] { save(); });
    Bzapisz = buttons.save;
    Banuluj = buttons.cancel;
}

// Both getters trim, so surrounding spaces never reach the caller, although save passes the raw
// field texts to the check and the store.
QString TFKonBan_Add::accountName() const {
    return Enazwa->text().trimmed();
}
QString TFKonBan_Add::accountNumber() const {
    return Enr->text().trimmed();
}

void TFKonBan_Add::showEvent(QShowEvent* event) {
    prepare();
    QDialog::showEvent(event);
}

void TFKonBan_Add::prepare() {
    Enazwa->setFocus();
    // Clearing runs on every showing, so a failed lookup leaves empty fields rather than those of
    // the previous account. When nothing is found, id_ is left as the caller set it.
    ClearFormFields(this, true, true);
    try {
        const auto entry = LoadDictionaryEntry(db(), id_);
        heading_->setText(entry ? QStringLiteral("Edycja konta bankowego")
                                : QStringLiteral("Dodawanie konta bankowego"));
        if (entry) {
            Enazwa->setText(entry->name);
            Enr->setText(entry->accountNumber);
        }
    } catch (const DbError& error) {
        // On a read failure the fields stay cleared and the heading keeps its previous text.
        ShowDbFailure(error, DbTask::Read);
    }
}

void TFKonBan_Add::save() {
    try {
        switch (CheckBankAccount(db(), id_, Enazwa->text(), Enr->text())) {
        case BankAccountProblem::MissingName:
            ShowInfo(QStringLiteral("Podaj nazwę banku"), kCaption);
            return;
        case BankAccountProblem::MissingNumber:
            ShowInfo(QStringLiteral("Podaj numer konta bankowego"), kCaption);
            return;
        case BankAccountProblem::DuplicateName:
            ShowNoticeDialog(Notice::BankAccountNameTaken, accountName());
            return;
        case BankAccountProblem::None:
            break;
        }
        // For a new account (-1) this replaces id_ with the stored ID, which the caller reads
        // through accountId after OK.
        id_ = SaveBankAccount(db(), id_, Enazwa->text(), Enr->text());
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
        return;
    }
    accept();
}

} // namespace kw
