#pragma once

#include "printing/print_data.h"
#include "printing/report/report_template.h"

#include <optional>

namespace kw {

class Database;
class DocumentPrintout;
struct CompanySettings;

// The texts that say what the buyer does about the difference.
inline constexpr char kPayMoreText[] = "Razem do zapłaty:";
inline constexpr char kMoneyBackText[] = "Razem do zwrotu:";

// The built-in correction layout (always used for corrections).
report::ReportTemplate BuiltInCorrectionTemplate();

// The print data of a correction: per line its state before, after and the difference,
// the three totals and whether the buyer pays more or gets money back. Nothing when
// the correction is not there. Throws DbError.
std::optional<PrintData> BuildCorrectionPrintData(Database& db, qint64 documentId,
                                                  DocumentTables tables,
                                                  const CompanySettings& company);

// Reads the correction into a printout with the built-in layout; false when it is not
// there. Throws DbError.
bool LoadCorrectionPrintout(DocumentPrintout& printout, Database& db, qint64 documentId,
                            DocumentTables tables, const CompanySettings& company);

} // namespace kw
