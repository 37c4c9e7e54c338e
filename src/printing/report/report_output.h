#pragma once

#include "printing/report/page_layout.h"

#include <QPainter>
#include <QString>
#include <QStringList>

// Painting laid-out pages and writing them to files. Every file is written through a
// temporary file and renamed at the end, so a failed export leaves nothing under the
// chosen name; errors come back as Polish messages.
namespace kw::report {

// Paints one page with its top-left corner at the painter's origin, at
// `pixelsPerMm` device pixels per millimetre; a white sheet first when `background`.
void paintPage(QPainter& painter, const LaidOutReport& report, int pageIndex, double pixelsPerMm,
               bool background = true);

// A page rendered to an image (white background).
QImage renderPageImage(const LaidOutReport& report, int pageIndex, double dpi);

struct PdfInfo {
    QString title;
    QString subject;
    QString author = QStringLiteral("VELO-DATA");
    QString creator = QStringLiteral("Kwitolan Biuro Plus");
};

struct WriteResult {
    bool ok = false;
    bool stopped = false; // stopped through the progress: no file written, no error
    QString error;        // Polish, for the user
    QStringList files;    // every file written
};

// All pages as the bytes of one PDF; fonts embedded, texts searchable. writePdf writes
// exactly these bytes. Empty when `progress` stopped it.
QByteArray pdfBytes(const LaidOutReport& report, const PdfInfo& info,
                    const PageProgress& progress = {});
// All pages to one PDF file.
WriteResult writePdf(const LaidOutReport& report, const QString& path, const PdfInfo& info,
                     const PageProgress& progress = {});

// One JPEG per page: the first at `path`, page n (from 2) at "<name>_n.<ext>" beside it.
WriteResult writeJpeg(const LaidOutReport& report, const QString& path, double dpi = 150.0,
                      int quality = 90, const PageProgress& progress = {});
// The file names writeJpeg uses for `pageCount` pages.
QStringList jpegPageFiles(const QString& path, int pageCount);

// One HTML file with one absolutely positioned block per page; pictures as PNG files
// "<name>_<n>.png" beside it. Every text is escaped.
WriteResult writeHtml(const LaidOutReport& report, const QString& path,
                      const QString& title = QString(), const PageProgress& progress = {});

namespace detail {
// Tells `progress` of a page done; true to go on.
inline bool pageDone(const PageProgress& progress, int done, int count) {
    return !progress || progress(done, count);
}
} // namespace detail

} // namespace kw::report
