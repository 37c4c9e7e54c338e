/*
 * Connects the print preview to corrections: the preview calls back to fill its printout from the
 * application's database and company settings, using the given tables and counts.
 */
#include "corrections/correction_preview.h"

#include "company/company_settings.h"
#include "corrections/correction_print.h"
#include "db/database.h"
#include "printing/tfpodglad.h"

namespace kw {

void ShowCorrectionPrint(TFPodglad& preview, qint64 documentId, DocumentTables tables,
                         const PrintCounts& counts, bool showWindow) {
    preview.ShowPrint(
        [&](DocumentPrintout& printout) {
            return LoadCorrectionPrintout(printout, db(), documentId, tables, companySettings());
        },
        counts, showWindow);
}

} // namespace kw
