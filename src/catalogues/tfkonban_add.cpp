#include "catalogues/tfkonban_add.h"

#include "catalogues/dictionaries.h"
#include "core/messages.h"
#include "db/database.h"
#include "ui/form_fields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {
namespace {
const QString kCaption = QStringLiteral("UWAGA");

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
    , Enr(new QLineEdit(this))
    , Bzapisz(new QPushButton(QStringLiteral("Zapisz"), this))
    , Banuluj(new QPushButton(QStringLiteral("Anuluj"), this)) {
    setObjectName(QStringLiteral("TFKonBan_Add"));
    setModal(true);
    Enazwa->setObjectName(QStringLiteral("Enazwa"));
    Enazwa->setMaxLength(255);
    Enr->setObjectName(QStringLiteral("Enr"));
    Enr->setMaxLength(100);
    markMandatory(Enazwa);
    markMandatory(Enr);
    Bzapisz->setObjectName(QStringLiteral("Bzapisz"));
    Banuluj->setObjectName(QStringLiteral("Banuluj"));
    Bzapisz->setDefault(true);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nazwa banku:"), Enazwa);
    fields->addRow(QStringLiteral("Nr. Konta:"), Enr);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Bzapisz);
    buttons->addWidget(Banuluj);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(new QLabel(QStringLiteral("Proszę podać nazwę banku i nr. konta"), this));
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(Bzapisz, &QPushButton::clicked, this, &TFKonBan_Add::save);
    connect(Banuluj, &QPushButton::clicked, this, &QDialog::reject);
}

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
    ClearFormFields(this, true, true);
    try {
        const auto entry = LoadDictionaryEntry(id_);
        heading_->setText(entry ? QStringLiteral("Edycja konta bankowego")
                                : QStringLiteral("Dodawanie konta bankowego"));
        if (entry) {
            Enazwa->setText(entry->name);
            Enr->setText(entry->accountNumber);
        }
    } catch (const DbError& error) {
        ShowInfo(error.text(), kCaption);
    }
}

void TFKonBan_Add::save() {
    try {
        switch (CheckBankAccount(id_, Enazwa->text(), Enr->text())) {
        case BankAccountProblem::MissingName:
            ShowInfo(QStringLiteral("Podaj nazwę banku"), kCaption);
            return;
        case BankAccountProblem::MissingNumber:
            ShowInfo(QStringLiteral("Podaj numer konta bankowego"), kCaption);
            return;
        case BankAccountProblem::DuplicateName:
            ShowNoticeDialog(5, accountName());
            return;
        case BankAccountProblem::None:
            break;
        }
        id_ = SaveBankAccount(id_, Enazwa->text(), Enr->text());
    } catch (const DbError& error) {
        ShowInfo(error.text(), kCaption);
        return;
    }
    accept();
}

} // namespace kw
