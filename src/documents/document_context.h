#pragma once

// What the document logic reads besides the document itself: the database it works on,
// the seller's settings (company data, numbering, print options, price precision) and
// the fiscal printer's settings. The windows hand in the program's own
// (ProgramDocumentContext in documents/program_document_context.h); tests build theirs.
namespace kw {

class Database;
struct CompanySettings;
struct FiscalSettings;

struct DocumentContext {
    Database& database;
    const CompanySettings& company;
    const FiscalSettings& fiscal;
};

} // namespace kw
