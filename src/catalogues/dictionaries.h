#pragma once

#include <QString>
#include <QVector>
#include <optional>

// The four dictionaries kept in table slowniki and the lookups that documents and
// catalogues draw their choices from. Every comparison of the kind (typ) ignores
// letter case; names are trimmed before they are looked up.
namespace kw {

class Database;

namespace dict {
inline const QString kRegisters = QStringLiteral("RejDok");
inline const QString kUnits = QStringLiteral("JedMia");
inline const QString kPaymentMethods = QStringLiteral("SpoPla");
inline const QString kBankAccounts = QStringLiteral("KonBan");
} // namespace dict

// First list items that callers compare as text.
inline const QString kChooseClientItem = QStringLiteral("--- Wybierz klienta lub dodaj nowego ---");
inline const QString kChooseGoodsItem =
    QStringLiteral("--- Wybierz towar z listy lub wypełnij pola ---");
inline const QString kAllRegistersItem = QStringLiteral("Wszystkie");
inline const QString kChooseAccountItem = QStringLiteral("Wybierz konto");

// One entry of a selection list. `id` is -1 for the fixed first items.
struct ListItem {
    QString text;
    qint64 id = -1;
    QString accountNumber; // bank account lists: the second column
    int days = 0;          // payment method lists
};

// The items of a selection list and the one chosen (-1: none).
struct ItemList {
    QVector<ListItem> items;
    int selected = -1;
    const ListItem* current() const;
};

// Units in database order; selects the entry `selectedId` when it is 0 or more, the
// default entry when it is -1 (when several qualify, the last one).
ItemList UnitItems(Database& database, qint64 selectedId);
// Payment methods ordered by days, then name; selected as the units.
ItemList PaymentMethodItems(Database& database, qint64 selectedId);
// "--- Wybierz klienta lub dodaj nowego ---" (chosen), then every client by name;
// selects the client `selectedId` when it is 0 or more.
ItemList ClientItems(Database& database, qint64 selectedId);
// Goods, as the clients, after "--- Wybierz towar z listy lub wypełnij pola ---".
ItemList GoodsItems(Database& database, qint64 selectedId);
// Entries of `kind` (with `documentKind` when not empty, registers of that document
// kind only), selected as the units; with `withAll` "Wszystkie" comes first and is
// chosen whatever else qualified.
ItemList DictionaryItems(Database& database, qint64 selectedId, const QString& kind, bool withAll,
                         const QString& documentKind = QString());
// "Wybierz konto", then every bank account by name. Selects the account with exactly
// this name and number, or the default account when both are empty. An account that
// a document names but the dictionary no longer has is appended and selected.
ItemList BankAccountItems(Database& database, const QString& accountName,
                          const QString& accountNumber);

// Trimmed name of the entry, or empty text.
QString DictionaryNameById(Database& database, qint64 id);
// ID of the first entry of `kind` with this name, or -1.
qint64 DictionaryIdByTypeAndName(Database& database, const QString& name, const QString& kind);
// ID of the first entry of any kind with this name, or -1.
qint64 DictionaryIdByName(Database& database, const QString& name);
// Days of the payment method with this name, or 0.
int PaymentDaysByName(Database& database, const QString& name);

// ---- the dictionaries window ----

struct DictionaryColumn {
    QString header;
    QString field; // empty: `fixedText` in every row
    int width = 0; // 0: hidden
    bool checkBox = false;
    QString fixedText;
};

struct DictionaryView {
    QString kind;
    QString linkText;
    QString heading;
    QVector<DictionaryColumn> columns;
    int defaultMarkColumn = 0; // the column whose click toggles the default mark
};

// The four views in the order of their links.
const QVector<DictionaryView>& DictionaryViews();
const DictionaryView& DictionaryViewFor(const QString& kind);

struct DictionaryRow {
    qint64 id = -1;
    QString kind;
    QString name;
    int days = 0;
    QString accountNumber;
    bool isDefault = false;
    QString documentKind;
};

// The rows the window lists for `kind`, by name (registers: bill registers only).
QVector<DictionaryRow> DictionaryRows(Database& database, const QString& kind);

// A click on the default mark of entry `id` of `kind`, decided by its stored mark:
// a default unit, payment method or account is unmarked (the kind is left without a
// default); any other entry becomes the only default of its kind. A default register
// stays the default. Registers share one default mark across all document kinds.
void ToggleDefaultMark(Database& database, const QString& kind, qint64 id);

void DeleteDictionaryEntry(Database& database, qint64 id);

// ---- the entry and bank account editors ----

struct DictionaryEntry {
    qint64 id = -1;
    QString kind;
    QString name;
    int days = 0;
    QString accountNumber;
};

constexpr int kMaxPaymentDays = 360;

// The longest name the editor takes for `kind`: what the narrowest column the name is
// stored in holds (registers 10, units 10, payment methods 100, bank names 100).
int DictionaryNameLimit(const QString& kind);
// The longest bank account number.
int BankAccountNumberLimit();
std::optional<DictionaryEntry> LoadDictionaryEntry(Database& database, qint64 id);
// Writes the trimmed name, the days, the kind and the document kind "RA" into the
// entry `entry.id`, or appends a new one when there is no such row. Returns its ID.
qint64 SaveDictionaryEntry(Database& database, const DictionaryEntry& entry);

enum class BankAccountProblem { None, MissingName, MissingNumber, DuplicateName };
// What stops saving the account `id` with this name and number.
BankAccountProblem CheckBankAccount(Database& database, qint64 id, const QString& name,
                                    const QString& number);
// Writes the account (trimmed name and number) into row `id` or a new row; returns its ID.
qint64 SaveBankAccount(Database& database, qint64 id, const QString& name, const QString& number);

} // namespace kw
