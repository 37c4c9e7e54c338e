#pragma once

#include "documents/numbering.h"

namespace kw {

// The numbering rules of the loaded company settings.
NumberingRules CompanyNumberingRules();

// A stored document's number, an empty stored template taking the company's current one.
QString FormatStoredDocumentNumber(const QString& registerSymbol, const QString& number,
                                   const QString& month, const QString& storedTemplate,
                                   const QString& year);

} // namespace kw
