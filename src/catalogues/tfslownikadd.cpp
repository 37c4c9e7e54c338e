/*
 * One editor serves registers, units and payment methods. The kind set by the caller chooses the
 * heading texts and the name length limit, and it decides whether the day count is shown, which
 * happens only for payment methods. Each showing resets the fields and then loads the entry by
 * id_; when none is found, id_ falls back to -1 so that the save creates a new entry. Saving
 * refuses a blank name, otherwise stores id, kind, name and days together, keeps the returned ID
 * and closes.
 */
#include "catalogues/tfslownikadd.h"

#include "catalogues/dictionaries.h"
#include "catalogues/entry_editor_layout.h"
#include "core/messages.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/form_fields.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace kw {
namespace {
struct KindTexts {
    QString headingSuffix;
    QString subheading;
};

// Matches case-insensitively. Any kind other than payment methods or registers, units and unknown
// kinds alike, gets the unit-of-measure texts.
KindTexts textsFor(const QString& kind) {
    if (kind.compare(dict::kPaymentMethods, Qt::CaseInsensitive) == 0)
        return {QStringLiteral(" - sposobu płatności"),
                QStringLiteral("Podaj nazwę sposobu płatności oraz ilość dni")};
    if (kind.compare(dict::kRegisters, Qt::CaseInsensitive) == 0)
        return {QStringLiteral(" - rejestru"),
                QStringLiteral("Podaj nazwę rejestru jaki chcesz dodać")};
    return {QStringLiteral(" - jednostki miary"),
            QStringLiteral("Podaj nazwę jednostki miary jaką chcesz dodać")};
}
} // namespace

TFslownikAdd::TFslownikAdd(QWidget* parent)
    : QDialog(parent)
    , heading_(new QLabel(this))
    , subheading_(new QLabel(this))
    , daysLabel_(new QLabel(QStringLiteral("Ilość dni:"), this))
    , Enazwa(new QLineEdit(this))
    , Edni(new QSpinBox(this)) {
    setObjectName(QStringLiteral("TFslownikAdd"));
    Enazwa->setObjectName(QStringLiteral("Enazwa"));
    Edni->setObjectName(QStringLiteral("Edni"));
    // The day count may run from 0 up to kMaxPaymentDays; the spin box clamps anything outside
    // that range.
    Edni->setRange(0, kMaxPaymentDays);
    // kind_ has not been set by the caller yet at construction, so this limit holds only until
    // prepare sets it again.
    LimitTextLength(Enazwa, DictionaryNameLimit(kind_));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nazwa:"), Enazwa);
    fields->addRow(daysLabel_, Edni);
    const auto buttons = LayOutEntryEditor(this, heading_, subheading_, fields, [this] { save(); });
    Bzapisz = buttons.save;
    Banuluj = buttons.cancel;
}

void TFslownikAdd::showEvent(QShowEvent* event) {
    prepare();
    QDialog::showEvent(event);
}

void TFslownikAdd::prepare() {
    const bool paymentMethod = kind_.compare(dict::kPaymentMethods, Qt::CaseInsensitive) == 0;
    Enazwa->clear();
    Enazwa->setMaxLength(DictionaryNameLimit(kind_)); // kinds differ: set on every showing
    Enazwa->setFocus();
    // The days are reset even for kinds that hide the field, so a hidden spin box saves 0 unless a
    // loaded entry supplies a value.
    Edni->setValue(0);
    Edni->setVisible(paymentMethod);
    daysLabel_->setVisible(paymentMethod);
    const KindTexts texts = textsFor(kind_);
    // The heading is chosen from id_ as the caller set it, before the lookup runs.
    heading_->setText((id_ == -1 ? QStringLiteral("Dodawanie") : QStringLiteral("Edytowanie")) +
                      texts.headingSuffix);
    subheading_->setText(texts.subheading);
    try {
        const auto entry = LoadDictionaryEntry(db(), id_);
        if (!entry) {
            // Resetting to -1 makes save create a new entry instead of writing to an ID with no
            // stored entry.
            id_ = -1;
            return;
        }
        Enazwa->setText(entry->name);
        Edni->setValue(entry->days);
    } catch (const DbError& error) {
        // On a read failure the fields stay cleared and id_ keeps the caller's value.
        ShowDbFailure(error, DbTask::Read);
    }
}

void TFslownikAdd::save() {
    // Trimming only for the test means a name of spaces alone is refused, while a valid name is
    // stored as typed.
    if (Enazwa->text().trimmed().isEmpty()) {
        ShowInfoMessage(InfoMessage::EntryNameMissing);
        return;
    }
    try {
        // The returned ID replaces id_, so a new entry's real ID reaches the caller through
        // entryId.
        id_ = SaveDictionaryEntry(db(), {id_, kind_, Enazwa->text(), Edni->value()});
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
        return;
    }
    accept();
}

} // namespace kw
