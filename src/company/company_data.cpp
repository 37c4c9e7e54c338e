/*
 * Reads and writes the company's own details: the first row of "firmy" by ID and its default bank
 * account in "slowniki" of kind "KonBan". kCompanyColumns pairs each company column with a
 * CompanyData member, so load, save and trimming walk one list. CompanyDataLogic::load fills data_
 * and remembers bankAccountId_; save relies on that id, so load must come first. save writes both
 * tables within one transaction and returns whether the company row was first created. Width
 * helpers and the missing-field check serve the company form.
 */
#include "company/company_data.h"

#include "company/company_settings.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"
#include "db/table_write.h"

#include <QSqlQuery>
#include <algorithm>

namespace kw {
namespace {

const QString kCompanyTable = QStringLiteral("firmy");
const QString kDictionaryTable = QStringLiteral("slowniki");
const QString kDocumentTable = QStringLiteral("rachunki");
const QString kBankAccountKind = QStringLiteral("KonBan");

// The company columns and the fields they are written from.
struct CompanyColumn {
    const char* column;
    // A pointer to member, so each loop reads or writes the field through d.*value.
    QString CompanyData::*value;
};

const CompanyColumn kCompanyColumns[] = {
    {"nazwa", &CompanyData::name},    {"nip-prefix", &CompanyData::nipPrefix},
    {"nip", &CompanyData::nip},       {"regon", &CompanyData::regon},
    {"adres", &CompanyData::address}, {"kod", &CompanyData::postcode},
    {"miasto", &CompanyData::city},   {"nrtel", &CompanyData::phone},
    {"nrfax", &CompanyData::fax},     {"mail", &CompanyData::email},
    {"www", &CompanyData::www},       {"miejsceWystawienia", &CompanyData::placeOfIssue},
};

// The company columns with the trimmed fields, each refused when it is longer than its
// field takes.
ColumnValues companyValues(const CompanyData& d) {
    ColumnValues row;
    for (const auto& [column, value] : kCompanyColumns) {
        const QString name = QLatin1String(column);
        const QString text = (d.*value).trimmed();
        // The limit is the input width the schema gives for this company column.
        CheckTextLimit(kCompanyTable, name, CompanyColumnWidth(column), text);
        row.add(name, text);
    }
    return row;
}

} // namespace

int CompanyColumnWidth(const char* column) {
    return schema::inputWidth(kCompanyTable, QLatin1String(column));
}

// The smaller width of the dictionary column and the document column, so a value that fits may be
// written into either one.
int BankAccountNameWidth() {
    return std::min(schema::textWidth(kDictionaryTable, QStringLiteral("nazwa")),
                    schema::textWidth(kDocumentTable, QStringLiteral("konBan_nazwa")));
}

// The same rule as for the name: the narrower of the two columns sets the limit.
int BankAccountNumberWidth() {
    return std::min(schema::textWidth(kDictionaryTable, QStringLiteral("nrkonta")),
                    schema::textWidth(kDocumentTable, QStringLiteral("konBan_nr")));
}

std::optional<InfoMessage> CompanyMissingFieldMessage(const CompanyData& d) {
    // Checks run in this order, so the first empty field decides the message. Example: with the
    // name and NIP both empty, the result is NameMissing. A field of spaces alone counts as empty.
    const std::pair<const QString*, InfoMessage> checks[] = {
        {&d.name, InfoMessage::NameMissing},
        {&d.nip, InfoMessage::NipMissing},
        {&d.address, InfoMessage::AddressMissing},
        {&d.postcode, InfoMessage::PostcodeMissing},
        {&d.city, InfoMessage::CityMissing}};
    for (const auto& [value, message] : checks) {
        if (value->trimmed().isEmpty())
            return message;
    }
    return std::nullopt;
}

// Gives an empty string when nothing is missing. A missing name gets its own wording instead of
// the shared message text.
QString CompanyMissingFieldText(const CompanyData& data) {
    const auto message = CompanyMissingFieldMessage(data);
    if (!message)
        return QString();
    return message == InfoMessage::NameMissing ? QStringLiteral("Podaj nazwę firmy")
                                               : InfoMessageText(*message);
}

bool CompanyRowExists(Database& database) {
    return database.OpenQuery(QStringLiteral("SELECT ID FROM firmy LIMIT 1")).next();
}

void CompanyDataLogic::load() {
    // Both values are reset first, so with no company row or no default account the fields stay
    // empty and the id stays -1.
    data_ = CompanyData();
    bankAccountId_ = -1;
    QSqlQuery company =
        database_.OpenQuery(QStringLiteral("SELECT * FROM firmy ORDER BY ID LIMIT 1"));
    if (company.next())
        for (const auto& [column, value] : kCompanyColumns)
            data_.*value = ColumnText(company, QLatin1String(column));
    QSqlQuery account = database_.OpenQuery(
        QStringLiteral("SELECT ID, nazwa, nrkonta FROM slowniki WHERE typ=? AND domyslny=-1 "
                       "ORDER BY ID LIMIT 1"),
        {kBankAccountKind});
    if (account.next()) {
        bankAccountId_ = ValueToInteger(account.value(0));
        data_.bankName = ValueToText(account.value(1));
        data_.bankNumber = ValueToText(account.value(2));
    }
}

bool CompanyDataLogic::save() {
    CompanyData d = data_;
    // companyValues trims the company fields and checks their lengths before anything is written.
    ColumnValues row = companyValues(d);
    d.bankName = d.bankName.trimmed();
    d.bankNumber = d.bankNumber.trimmed();
    Database& base = database_;
    Database::Transaction transaction(base);
    const QVariant companyId =
        base.scalar(QStringLiteral("SELECT ID FROM firmy ORDER BY ID LIMIT 1"));
    const bool firstSave = !companyId.isValid();
    // The first save also writes the numbering template and period taken from current_.
    if (firstSave) {
        row.add(QStringLiteral("Def_UkladRej"), current_.numberTemplate)
            .add(QStringLiteral("Def_UkladMcRok"), current_.numberingPeriod);
        InsertRow(base, kCompanyTable, row);
    } else {
        UpdateRow(base, kCompanyTable, ValueToInteger(companyId), row);
    }
    storeBankAccount(d);
    // data_ is only updated after this commit has returned.
    transaction.commit();
    // data_ takes the trimmed values, so the caller sees what was stored.
    for (const auto& [column, value] : kCompanyColumns)
        d.*value = (d.*value).trimmed();
    data_ = d;
    return firstSave;
}

// The shown default account is renamed; otherwise an account with the same name and
// number becomes the default, or a new one is added when both are filled in.
void CompanyDataLogic::storeBankAccount(const CompanyData& d) {
    Database& base = database_;
    // Both limits are checked before any write to the dictionary.
    CheckTextLimit(kDictionaryTable, QStringLiteral("nazwa"), BankAccountNameWidth(), d.bankName);
    CheckTextLimit(kDictionaryTable, QStringLiteral("nrkonta"), BankAccountNumberWidth(),
                   d.bankNumber);
    ColumnValues account{{QStringLiteral("nazwa"), d.bankName},
                         {QStringLiteral("nrkonta"), d.bankNumber},
                         {QStringLiteral("domyslny"), -1}};
    // The known default row is updated in place with whatever name and number are given, empty
    // ones included.
    if (bankAccountId_ != -1) {
        UpdateRow(base, kDictionaryTable, bankAccountId_, account);
        return;
    }
    const QVariant sameAccount =
        base.scalar(QStringLiteral("SELECT ID FROM slowniki WHERE typ=? AND nazwa=? AND nrkonta=? "
                                   "ORDER BY ID LIMIT 1"),
                    {kBankAccountKind, d.bankName, d.bankNumber});
    // Every account of this kind loses its default mark before one is chosen. If neither branch
    // below applies, no default remains and bankAccountId_ stays -1.
    base.execute(QStringLiteral("UPDATE slowniki SET domyslny=0 WHERE typ=?"), {kBankAccountKind});
    if (sameAccount.isValid()) {
        base.execute(QStringLiteral("UPDATE slowniki SET domyslny=-1 WHERE ID=?"), {sameAccount});
        bankAccountId_ = ValueToInteger(sameAccount);
    } else if (d.bankName.size() > 1 && d.bankNumber.size() > 1) {
        bankAccountId_ =
            InsertRow(base, kDictionaryTable, account.add(QStringLiteral("typ"), kBankAccountKind));
    }
}

} // namespace kw
