#pragma once

#include <QString>

class QComboBox;

namespace kw {

// Opens the entry editor (units "JedMia", payment methods "SpoPla") or the bank account
// editor ("KonBan") for a new entry; after a save the list is filled again with the new
// entry chosen. Anything but a save leaves the list as it was. True when an entry was
// added.
bool AddDictionaryEntryFromEditor(QComboBox* combo, const QString& kind);

} // namespace kw
