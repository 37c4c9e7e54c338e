#pragma once

#include "printing/report/qr_code.h"
#include "printing/report/report_template.h"
#include "printing/report/rich_text.h"

#include <QByteArray>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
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

// A page's items. A page of a long report may be kept packed: its items as compact
// bytes (pictures beside them, shared), unpacked only while it is shown or written;
// `items` is then empty. Read pages through LaidOutReport::pageItems.
struct Page {
    std::vector<PageItem> items;
    QByteArray packed;
    std::vector<QImage> packedPictures;
    // Texts set after packing (the page count), by item index.
    std::vector<std::pair<size_t, RichText>> packedTexts;
    int packedCount = 0;

    bool isPacked() const { return packedCount > 0; }
    int itemCount() const { return isPacked() ? packedCount : static_cast<int>(items.size()); }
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

    // The items of a page, packed or not. The reference to a packed page's items stays
    // valid until the next call for another page.
    const std::vector<PageItem>& pageItems(int pageIndex) const;
    // Keeps a page packed from now on (a long report keeps only its shown page whole).
    void packPage(int pageIndex);
    // Replaces the text of an item of a page, packed or not.
    void setItemText(int pageIndex, size_t item, RichText text);

private:
    mutable int unpackedPage_ = -1;
    mutable std::vector<PageItem> unpacked_;
};

// Told after each page printed or written (pages done, page count); answering false
// stops the work, and nothing of it is kept.
using PageProgress = std::function<bool(int done, int count)>;

} // namespace kw::report
