/*
 * Adapts the company settings to the general numbering functions: the rules take the bill and
 * receipt templates and the by-month flag, and a stored number falls back to the current template.
 */
#include "documents/company_numbering.h"

#include "company/company_settings.h"

namespace kw {

NumberingRules CompanyNumberingRules(const CompanySettings& company) {
    return {company.numberTemplate, company.receiptNumberTemplate, company.numbersByMonth()};
}

QString FormatStoredDocumentNumber(const CompanySettings& company, const QString& registerSymbol,
                                   const QString& number, const QString& month,
                                   const QString& storedTemplate, const QString& year) {
    return FormatDocumentNumber(registerSymbol, number, month, storedTemplate, year,
                                company.numberTemplate);
}

} // namespace kw
