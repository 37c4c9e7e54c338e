#pragma once

#include "core/message_catalogue.h"
#include "db/party.h"

#include <QString>
#include <optional>

namespace kw {

class Database;
struct CompanySettings;

// The seller's own data as the company data window shows and stores it: the one row
// of `firmy` and the default bank account (a "KonBan" entry of `slowniki`).
struct CompanyData : Party {
    QString phone;
    QString fax;
    QString www;
    QString placeOfIssue;
    QString bankName;
    QString bankNumber;

    bool operator==(const CompanyData&) const = default;
};

// The most characters a field of `firmy` takes: the column's width and that of the
// document column it is copied into; every edit field is limited to it.
int CompanyColumnWidth(const char* column);
// The same for the bank account's name and number (a `slowniki` entry whose texts are
// copied onto documents).
int BankAccountNameWidth();
int BankAccountNumberWidth();

// The first save check that fails, as its message (name, NIP, address, postcode, city),
// or nothing when all pass.
std::optional<InfoMessage> CompanyMissingFieldMessage(const CompanyData& data);
// The text of that check for the company window: the message's own text, except that the
// name asked for is the company's ("Podaj nazwę firmy"); empty when all pass.
QString CompanyMissingFieldText(const CompanyData& data);

// Whether `firmy` holds a row. Throws DbError.
bool CompanyRowExists(Database& database);

// What the company data window decides: loading the company row and the default bank
// account, and the save.
class CompanyDataLogic {
public:
    // Works on `database`; a first save takes the numbering of the settings in force,
    // `current`.
    CompanyDataLogic(Database& database, const CompanySettings& current)
        : database_(database)
        , current_(current) {}

    // The default bank account shown, -1 when there is none.
    qint64 bankAccountId() const { return bankAccountId_; }
    CompanyData& data() { return data_; }
    const CompanyData& data() const { return data_; }

    // Fills the data from the company row and the default bank account; without them
    // the fields stay empty and the account id is -1. Throws DbError.
    void load();

    // Writes the company row (appending it with the current numbering defaults when
    // `firmy` is empty) and the bank account in one transaction. Returns whether the
    // row was created by this save. Texts are stored trimmed; one longer than its field
    // takes is refused (TextTooLong names the field). Throws DbError; nothing is written
    // then. The checks of CompanyMissingFieldMessage are the caller's.
    bool save();

private:
    void storeBankAccount(const CompanyData& d);

    Database& database_;
    const CompanySettings& current_;
    qint64 bankAccountId_ = -1;
    CompanyData data_;
};

} // namespace kw
