#pragma once

#include "company/company_settings.h"
#include "db/database.h"
#include "documents/document_context.h"
#include "fiscal/fiscal_settings.h"

namespace kw {

// The program's database and loaded settings, for the windows to hand to the document
// logic.
inline DocumentContext ProgramDocumentContext() {
    return {db(), companySettings(), fiscalSettings()};
}

} // namespace kw
