#pragma once

#include "printing/report/qr_code.h"
#include "printing/report/report_template.h"
#include "printing/report/rich_text.h"

#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

// The result of laying a report out: pages as lists of positioned items, in
// millimetres from the page's top-left corner (margins included). Painters draw
// these; tests read them without painting.
namespace kw::report {

struct PageItem {
    ObjectKind kind = ObjectKind::Text;
    QString objectName; // the template object's name, possibly empty
    BandKind band = BandKind::MasterData;
    QRectF rectMm;

    // Text.
    RichText text;
    FontSpec font;
    QColor color = Qt::black;
    Frame frame;

    // Picture.
    QImage picture;
    PictureFit fit = PictureFit::KeepAspect;

    // Line.
    QLineF lineMm;
    double lineWidthMm = 0.2;

    // QR code: its modules; `text` holds the encoded text.
    QrMatrix qr;

    QString plainText() const { return text.plainText(); }
};

struct Page {
    std::vector<PageItem> items;
};

struct LaidOutReport {
    PageSetup page;
    std::vector<Page> pages;
    // What of the template does not fit on its page (Polish, one message per fault);
    // the pages are laid out all the same, the misfit cut off at the page's edge.
    QStringList problems;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // All texts of a page in item order, one per line (for tests and search).
    QString pageText(int pageIndex) const;
};

} // namespace kw::report
