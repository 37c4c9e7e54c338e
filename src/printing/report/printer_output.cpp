/*
 * Sends a laid-out report to a system printer through QPrinter, with no dialog. The printer takes
 * the report's page size in millimetres and zero margins, so each page is painted at the report's
 * own coordinates. Pages are drawn one by one with paintPage. After each page the job's progress
 * callback is told, and it may cancel the job.
 */
#include "printing/report/printer_output.h"

#include "printing/report/report_output.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kw::report {

QStringList PrinterOutput::printerNames() const {
    return QPrinterInfo::availablePrinterNames();
}

QString PrinterOutput::defaultPrinterName() const {
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterOutput::print(const LaidOutReport& report, const PrintJob& job, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    if (!job.printerName.isEmpty())
        printer.setPrinterName(job.printerName);
    printer.setDocName(job.jobName);
    // A copy count below 1 is raised to 1; for example, 0 prints one copy.
    printer.setCopyCount(std::max(1, job.copies));
    printer.setDuplex(job.duplex == Duplex::LongSide    ? QPrinter::DuplexLongSide
                      : job.duplex == Duplex::ShortSide ? QPrinter::DuplexShortSide
                                                        : QPrinter::DuplexNone);
    // Full page with zero margins puts the painter's origin at the paper's corner, matching the
    // report's millimetre layout.
    printer.setFullPage(true);
    printer.setPageSize(
        QPageSize(QSizeF(report.page.widthMm, report.page.heightMm), QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    // The message names the printer, using the default printer's name when the job left it empty.
    if (!printer.isValid() || !painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Nie można drukować na drukarce \"%1\".")
                         .arg(job.printerName.isEmpty() ? defaultPrinterName() : job.printerName);
        return false;
    }
    // Pixels per millimetre; for example, 1200 dpi gives 1200 / 25.4 ≈ 47.2.
    const double ppm = printer.resolution() / 25.4;
    for (int page = 0; page < report.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        paintPage(painter, report, page, ppm, false);
        // Progress counts pages from 1. On false the job is aborted and the error is cleared, so
        // the caller sees a failure with no message.
        if (job.progress && !job.progress(page + 1, report.pageCount())) {
            printer.abort();
            painter.end();
            if (error)
                error->clear();
            return false;
        }
    }
    return painter.end();
}

} // namespace kw::report
