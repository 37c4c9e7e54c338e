#pragma once

#include "printing/report/print_sink.h"

// Prints on a system printer through QPrinter (CUPS on Linux), without a dialog.
namespace kw::report {

class PrinterOutput : public PrintSink {
public:
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    bool print(const LaidOutReport& report, const PrintJob& job, QString* error) override;
};

} // namespace kw::report
