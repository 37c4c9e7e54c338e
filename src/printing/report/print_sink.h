#pragma once

#include "printing/report/page_layout.h"

#include <QString>
#include <QStringList>

// Where printed pages go. The window library supplies the real printer
// (printer_output.h); tests use a stand-in that records the jobs.
namespace kw::report {

enum class Duplex { None, LongSide, ShortSide };

struct PrintJob {
    QString printerName; // empty: the system's default printer
    QString jobName;
    int copies = 1;
    Duplex duplex = Duplex::None;
    // Told of each page sent; false cancels the job (print() then fails with no error).
    PageProgress progress;
};

class PrintSink {
public:
    virtual ~PrintSink() = default;
    // Names of the installed printers, in the system's order.
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinterName() const = 0;
    // Prints all pages as one job; false with a Polish `error` when it failed.
    virtual bool print(const LaidOutReport& report, const PrintJob& job, QString* error) = 0;
};

} // namespace kw::report
