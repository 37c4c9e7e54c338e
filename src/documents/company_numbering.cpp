#include "documents/company_numbering.h"

#include "company/company_settings.h"

namespace kw {

NumberingRules CompanyNumberingRules() {
    const CompanySettings& company = companySettings();
    return {company.numberTemplate, company.receiptNumberTemplate, company.numbersByMonth()};
}

QString FormatStoredDocumentNumber(const QString& registerSymbol, const QString& number,
                                   const QString& month, const QString& storedTemplate,
                                   const QString& year) {
    return FormatDocumentNumber(registerSymbol, number, month, storedTemplate, year,
                                companySettings().numberTemplate);
}

} // namespace kw
