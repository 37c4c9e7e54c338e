#pragma once

#include "printing/print_data.h"
#include "printing/print_data_preview.h"

namespace kw {

class TFPodglad;

// Shows a correction in the print preview with the built-in correction layout, or
// prints the counts at once when `showWindow` is off. A correction that is not there
// shows nothing.
void ShowCorrectionPrint(TFPodglad& preview, qint64 documentId, DocumentTables tables,
                         const PrintCounts& counts = {}, bool showWindow = true);

} // namespace kw
