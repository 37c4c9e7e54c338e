#pragma once

#include "documents/numbering.h"

namespace kw {

struct CompanySettings;

// The numbering rules of the company's settings.
NumberingRules CompanyNumberingRules(const CompanySettings& company);

// A stored document's number, an empty stored template taking the company's current one.
QString FormatStoredDocumentNumber(const CompanySettings& company, const QString& registerSymbol,
                                   const QString& number, const QString& month,
                                   const QString& storedTemplate, const QString& year);

} // namespace kw
