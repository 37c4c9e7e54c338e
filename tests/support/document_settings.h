#pragma once

#include "company/company_settings.h"
#include "documents/document_context.h"
#include "fiscal/fiscal_settings.h"

namespace kw::test {

// The settings a test's documents are saved and printed with: the test's own, never the
// program's; the defaults until the test changes them.
struct DocumentSettings {
    CompanySettings company;
    FiscalSettings fiscal;

    DocumentContext on(Database& database) const { return {database, company, fiscal}; }
};

} // namespace kw::test
