/*
 * Builds the register and number frame over a draft it does not own, and keeps the draft and the
 * fields in step both ways. showDraft fills the fields with their signals blocked, so loading a
 * document never runs the edit handlers. Those handlers (register chosen, number typed, issue date
 * edited) write into the draft, ask it for a fresh or checked number under the company's numbering
 * rules, and end with showNumber to redraw the spin box and the printed form. A database error
 * during these reads is shown to the user, and the block carries on with what the draft holds.
 */
#include "documents/document_number_block.h"

#include "catalogues/dictionaries_combo.h"
#include "company/company_settings.h"
#include "core/messages.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "documents/bill_draft.h"
#include "documents/company_numbering.h"
#include "documents/editor_fields.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace kw {
namespace {

// The caption of the message shown when a typed number is already taken.
const QString kCaption = QStringLiteral("UWAGA");

} // namespace

DocumentNumberBlock::DocumentNumberBlock(BillDraft& draft, QWidget* parent)
    : QFrame(parent)
    , draft_(draft)
    , grid_(new QGridLayout(this)) {
    setFrameShape(QFrame::StyledPanel);
    grid_->setContentsMargins(6, 4, 6, 4);
    grid_->setVerticalSpacing(3);
    Lnaglowek = new QLabel;
    QFont bold = Lnaglowek->font();
    bold.setBold(true);
    Lnaglowek->setFont(bold);
    grid_->addWidget(Lnaglowek, 0, 0, 1, 4);

    LRej = NewRightLabel(QString());
    CBRej = new QComboBox;
    EnrRej = new QSpinBox;
    // Numbers start at 1. With keyboard tracking off, valueChanged fires only when typing is
    // finished, so the taken-number check runs once per typed number rather than once per digit.
    EnrRej->setRange(1, 10000000);
    EnrRej->setKeyboardTracking(false);
    Lrej = new QLabel;
    Lrej->setFont(bold);
    Lrej->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid_->addWidget(LRej, 1, 0);
    grid_->addWidget(CBRej, 1, 1);
    grid_->addWidget(NewRightLabel(QStringLiteral("nr:")), 1, 2);
    grid_->addWidget(EnrRej, 1, 3);
    grid_->addWidget(Lrej, 2, 1, 1, 3);

    DatWys = NewDateField();
    grid_->addWidget(NewRightLabel(QStringLiteral("Data wystawienia:")), 3, 0);
    grid_->addWidget(DatWys, 3, 1);
    grid_->setColumnStretch(1, 1);

    connect(CBRej, &QComboBox::activated, this, [this] { registerChosen(); });
    connect(EnrRej, &QSpinBox::valueChanged, this, &DocumentNumberBlock::numberChanged);
    connect(DatWys, &QDateEdit::dateChanged, this, &DocumentNumberBlock::issueDateEdited);
}

void DocumentNumberBlock::showDraft() {
    try {
        const QSignalBlocker blocker(CBRej);
        FillDictionaryCombo(CBRej, draft_.registerId, dict::kRegisters, false, draft_.kind);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    CBRej->setEnabled(draft_.numberEditable());
    EnrRej->setEnabled(draft_.numberEditable());
    SetQuietly(DatWys, draft_.issueDate);
    showNumber();
}

void DocumentNumberBlock::showNumber() {
    // The spin box cannot go below 1, so a draft still without a number (0) shows 1 while
    // draft_.number itself stays unchanged.
    SetQuietly(EnrRej, std::max(1, draft_.number));
    Lrej->setText(draft_.numberText(CompanyNumberingRules(companySettings())));
}

void DocumentNumberBlock::proposeNumber() {
    try {
        draft_.proposeNumber(db(), CompanyNumberingRules(companySettings()));
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
}

void DocumentNumberBlock::registerChosen() {
    // Only a new document takes another register; for a stored one the choice is ignored.
    if (!draft_.isNew())
        return;
    draft_.registerId = CurrentItemId(CBRej);
    draft_.registerSymbol = CBRej->currentText().trimmed();
    proposeNumber();
    showNumber();
}

void DocumentNumberBlock::numberChanged(int value) {
    // The typed value is stored first so numberTaken checks it. If it is taken, proposeNumber
    // overwrites draft_.number, and showNumber quietly puts the proposal into the field. For
    // example, typing 5 where 5 exists shows the message and the field jumps to the next free
    // number.
    draft_.number = value;
    try {
        if (draft_.isNew() && draft_.numberTaken(db(), CompanyNumberingRules(companySettings()))) {
            ShowInfo(QStringLiteral("Rachunek o numerze %1 już istnieje").arg(value), kCaption);
            draft_.proposeNumber(db(), CompanyNumberingRules(companySettings()));
        }
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    showNumber();
}

// The number of a stored document stays as stored whatever its issue date becomes.
void DocumentNumberBlock::issueDateEdited(const QDate& date) {
    // The date goes into the draft first so the proposal uses the new year and month. The signal
    // comes last, so listeners see a draft that is already updated.
    draft_.setIssueDate(date);
    proposeNumber();
    showNumber();
    Q_EMIT issueDateChanged();
}

} // namespace kw
