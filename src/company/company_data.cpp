#include "company/company_data.h"

#include "company/company_settings.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {
namespace {

const QString kCompanyTable = QStringLiteral("firmy");
const QString kDictionaryTable = QStringLiteral("slowniki");
const QString kBankAccountKind = QStringLiteral("KonBan");

// The company columns in the order of companyValues().
const char* const kCompanyColumns[] = {"nazwa", "nip-prefix", "nip",    "regon",
                                       "adres", "kod",        "miasto", "nrtel",
                                       "nrfax", "mail",       "www",    "miejsceWystawienia"};

QString fitted(const QString& text, int width) {
    return width > 0 ? CutToWidth(text.trimmed(), width) : text.trimmed();
}

QVariantList companyValues(const CompanyData& d) {
    return {d.name, d.nipPrefix, d.nip, d.regon, d.address, d.postcode,
            d.city, d.phone,     d.fax, d.email, d.www,     d.placeOfIssue};
}

QString text(const QSqlQuery& q, const char* column) {
    return ValueToText(q.value(q.record().indexOf(QLatin1String(column))));
}

void executeOrThrow(Database& base, const QString& sql, const QVariantList& params = {}) {
    if (!base.ExecuteSql(sql, params))
        throw base.lastFailure();
}

// "a=?, b=?, ..." or "a, b, ..." over the company columns, names quoted as needed.
QString companyColumnList(const SqlDialect& dialect, const QString& suffix) {
    QStringList parts;
    for (const char* column : kCompanyColumns)
        parts << dialect.quoteName(QLatin1String(column)) + suffix;
    return parts.join(QStringLiteral(", "));
}

} // namespace

int CompanyColumnWidth(const char* column) {
    return schema::textWidth(kCompanyTable, QLatin1String(column));
}

int BankAccountNameWidth() {
    return schema::textWidth(kDictionaryTable, QStringLiteral("nazwa"));
}

int BankAccountNumberWidth() {
    return schema::textWidth(kDictionaryTable, QStringLiteral("nrkonta"));
}

CompanyData CompanyFittedToColumns(const CompanyData& d) {
    CompanyData f;
    f.name = fitted(d.name, CompanyColumnWidth("nazwa"));
    f.nipPrefix = fitted(d.nipPrefix, CompanyColumnWidth("nip-prefix"));
    f.nip = fitted(d.nip, CompanyColumnWidth("nip"));
    f.regon = fitted(d.regon, CompanyColumnWidth("regon"));
    f.address = fitted(d.address, CompanyColumnWidth("adres"));
    f.postcode = fitted(d.postcode, CompanyColumnWidth("kod"));
    f.city = fitted(d.city, CompanyColumnWidth("miasto"));
    f.phone = fitted(d.phone, CompanyColumnWidth("nrtel"));
    f.fax = fitted(d.fax, CompanyColumnWidth("nrfax"));
    f.email = fitted(d.email, CompanyColumnWidth("mail"));
    f.www = fitted(d.www, CompanyColumnWidth("www"));
    f.placeOfIssue = fitted(d.placeOfIssue, CompanyColumnWidth("miejsceWystawienia"));
    f.bankName = fitted(d.bankName, BankAccountNameWidth());
    f.bankNumber = fitted(d.bankNumber, BankAccountNumberWidth());
    return f;
}

int CompanyMissingFieldMessage(const CompanyData& d) {
    const std::pair<const QString*, int> checks[] = {
        {&d.name, 4}, {&d.nip, 9}, {&d.address, 5}, {&d.postcode, 6}, {&d.city, 7}};
    for (const auto& [value, message] : checks) {
        if (value->trimmed().isEmpty())
            return message;
    }
    return 0;
}

bool CompanyRowExists() {
    return db().OpenQuery(QStringLiteral("SELECT ID FROM firmy LIMIT 1")).next();
}

void CompanyDataLogic::load() {
    data_ = CompanyData();
    bankAccountId_ = -1;
    QSqlQuery company = db().OpenQuery(QStringLiteral("SELECT * FROM firmy ORDER BY ID LIMIT 1"));
    if (company.next()) {
        data_.name = text(company, "nazwa");
        data_.nipPrefix = text(company, "nip-prefix");
        data_.nip = text(company, "nip");
        data_.regon = text(company, "regon");
        data_.address = text(company, "adres");
        data_.postcode = text(company, "kod");
        data_.city = text(company, "miasto");
        data_.phone = text(company, "nrtel");
        data_.fax = text(company, "nrfax");
        data_.email = text(company, "mail");
        data_.www = text(company, "www");
        data_.placeOfIssue = text(company, "miejsceWystawienia");
    }
    QSqlQuery account = db().OpenQuery(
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
    const CompanyData d = CompanyFittedToColumns(data_);
    Database& base = db();
    const SqlDialect& dialect = base.dialect();
    Database::Transaction transaction(base);
    const QVariant companyId =
        base.scalar(QStringLiteral("SELECT ID FROM firmy ORDER BY ID LIMIT 1"));
    const bool firstSave = !companyId.isValid();
    QVariantList values = companyValues(d);
    if (firstSave) {
        const CompanySettings& current = companySettings();
        values << current.numberTemplate << current.numberingPeriod;
        base.insert(QStringLiteral("INSERT INTO firmy (%1, Def_UkladRej, Def_UkladMcRok) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                        .arg(companyColumnList(dialect, QString())),
                    values);
    } else {
        values << companyId;
        executeOrThrow(base,
                       QStringLiteral("UPDATE firmy SET %1 WHERE ID=?")
                           .arg(companyColumnList(dialect, QStringLiteral("=?"))),
                       values);
    }
    storeBankAccount(d);
    transaction.commit();
    data_ = d;
    return firstSave;
}

// The shown default account is renamed; otherwise an account with the same name and
// number becomes the default, or a new one is added when both are filled in.
void CompanyDataLogic::storeBankAccount(const CompanyData& d) {
    Database& base = db();
    if (bankAccountId_ != -1) {
        executeOrThrow(base,
                       QStringLiteral("UPDATE slowniki SET nazwa=?, nrkonta=?, domyslny=-1 "
                                      "WHERE ID=?"),
                       {d.bankName, d.bankNumber, bankAccountId_});
        return;
    }
    const QVariant sameAccount =
        base.scalar(QStringLiteral("SELECT ID FROM slowniki WHERE typ=? AND nazwa=? AND nrkonta=? "
                                   "ORDER BY ID LIMIT 1"),
                    {kBankAccountKind, d.bankName, d.bankNumber});
    executeOrThrow(base, QStringLiteral("UPDATE slowniki SET domyslny=0 WHERE typ=?"),
                   {kBankAccountKind});
    if (sameAccount.isValid()) {
        executeOrThrow(base, QStringLiteral("UPDATE slowniki SET domyslny=-1 WHERE ID=?"),
                       {sameAccount});
        bankAccountId_ = ValueToInteger(sameAccount);
    } else if (d.bankName.size() > 1 && d.bankNumber.size() > 1) {
        bankAccountId_ =
            base.insert(QStringLiteral("INSERT INTO slowniki (typ, nazwa, nrkonta, domyslny) "
                                       "VALUES (?,?,?,-1)"),
                        {kBankAccountKind, d.bankName, d.bankNumber});
    }
}

} // namespace kw
