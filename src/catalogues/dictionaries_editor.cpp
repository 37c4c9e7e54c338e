/*
 * Adds one dictionary entry through the editor dialog that matches its kind, then refills the
 * combo so that the new entry is current.
 */
#include "catalogues/dictionaries_editor.h"

#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_combo.h"
#include "catalogues/tfkonban_add.h"
#include "catalogues/tfslownikadd.h"

#include <QComboBox>

namespace kw {

bool AddDictionaryEntryFromEditor(QComboBox* combo, const QString& kind) {
    if (kind.compare(dict::kBankAccounts, Qt::CaseInsensitive) == 0) {
        TFKonBan_Add editor(combo->window());
        editor.setAccountId(-1);
        if (editor.exec() != QDialog::Accepted)
            return false;
        // The bank account list selects by name and number rather than by ID, so the editor's
        // texts are passed back in.
        FillBankAccountCombo(combo, editor.accountName(), editor.accountNumber());
        return true;
    }
    TFslownikAdd editor(combo->window());
    editor.setKind(kind);
    editor.setEntryId(-1);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // Payment methods and every other kind are refilled by the saved entry's ID; no days field is
    // passed here.
    if (kind.compare(dict::kPaymentMethods, Qt::CaseInsensitive) == 0)
        FillPaymentMethodCombo(combo, editor.entryId());
    else
        FillUnitCombo(combo, editor.entryId());
    return true;
}

} // namespace kw
