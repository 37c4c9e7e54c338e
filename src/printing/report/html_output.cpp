#include "printing/report/output_common.h"
#include "printing/report/report_output.h"
#include "printing/report/text_document.h"

#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <algorithm>

namespace kw::report {

namespace {

QString mm(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

// Items are placed in the printable area, the page without its margins: a browser
// printing the file puts that area where the margins of the @page rule leave it.
QRectF inArea(const QRectF& r, const PageSetup& page) {
    return r.translated(-page.leftMm, -page.topMm);
}

QString boxStyle(const QRectF& r) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
}

// A font family safe inside a style attribute.
QString cssFamily(const QString& family) {
    QString safe;
    for (const QChar c : family)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-'))
            safe += c;
    return safe.isEmpty() ? QStringLiteral("sans-serif") : safe;
}

QString frameStyle(const Frame& frame) {
    const QString line = QStringLiteral("%1 solid #000").arg(mm(frame.widthMm));
    QString style;
    if (frame.left)
        style += QStringLiteral(";border-left:") + line;
    if (frame.top)
        style += QStringLiteral(";border-top:") + line;
    if (frame.right)
        style += QStringLiteral(";border-right:") + line;
    if (frame.bottom)
        style += QStringLiteral(";border-bottom:") + line;
    return style;
}

QString textBlock(const PageItem& item, const PageSetup& page) {
    return QStringLiteral(
               "<div class=\"t\" style=\"%1;font-family:'%2';font-size:%3pt;color:%4%5\">")
               .arg(boxStyle(inArea(item.rectMm, page)), cssFamily(item.font.family),
                    QString::number(item.font.sizePt), item.color.name(), frameStyle(item.frame)) +
           richTextToHtml(item.text, item.font, item.color) + QStringLiteral("</div>\n");
}

// A line as an SVG drawing whose box holds the whole stroke: a horizontal or vertical
// line gets a box as thick as the line, never one of no height or width.
QString lineBlock(const PageItem& item, const PageSetup& page) {
    const QLineF line = item.lineMm.translated(-page.leftMm, -page.topMm);
    const double half = std::max(item.lineWidthMm, 0.1) / 2;
    const QRectF box = QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half);
    return QStringLiteral("<svg class=\"l\" style=\"%1\" viewBox=\"%2 %3 %4 %5\">"
                          "<line x1=\"%6\" y1=\"%7\" x2=\"%8\" y2=\"%9\" stroke=\"%10\" "
                          "stroke-width=\"%11\"/></svg>\n")
        .arg(boxStyle(box), QString::number(box.left()), QString::number(box.top()),
             QString::number(box.width()), QString::number(box.height()),
             QString::number(line.x1()), QString::number(line.y1()), QString::number(line.x2()))
        .arg(QString::number(line.y2()), item.color.name(), QString::number(item.lineWidthMm));
}

// Writes the pictures as PNG files beside the page, each distinct image once.
class PictureFiles {
public:
    PictureFiles(detail::FileSet& files, const QString& htmlPath)
        : files_(files) {
        const QFileInfo info(htmlPath);
        folder_ = info.path() + QLatin1Char('/');
        base_ = info.completeBaseName();
    }

    // The file name relative to the page, or empty when it could not be written.
    QString fileFor(const QImage& image) {
        const auto known = names_.constFind(image.cacheKey());
        if (known != names_.constEnd())
            return *known;
        const QString name =
            base_ + QLatin1Char('_') + QString::number(names_.size() + 1) + QStringLiteral(".png");
        QSaveFile* file = files_.open(folder_ + name);
        if (!file || !image.save(file, "PNG")) {
            if (file)
                files_.fail(folder_ + name);
            return {};
        }
        names_.insert(image.cacheKey(), name);
        return name;
    }

private:
    detail::FileSet& files_;
    QString folder_;
    QString base_;
    QHash<qint64, QString> names_;
};

QString pictureBlock(const PageItem& item, const PageSetup& page, PictureFiles& pictures) {
    const QString name = pictures.fileFor(item.picture);
    if (name.isEmpty())
        return {};
    const QRectF target = detail::pictureTargetMm(item).translated(-item.rectMm.topLeft());
    const QString src = QString::fromLatin1(QUrl::toPercentEncoding(name)).toHtmlEscaped();
    return QStringLiteral("<div class=\"p\" style=\"%1\"><img src=\"%2\" alt=\"\" style=\"%3\">"
                          "</div>\n")
        .arg(boxStyle(inArea(item.rectMm, page)), src, boxStyle(target));
}

// A QR code as a picture item: the modules enlarged to whole pixels, so a browser that
// smooths the scaled picture still shows sharp modules.
PageItem qrPictureItem(const PageItem& item) {
    constexpr int kPixelsPerModule = 8;
    PageItem picture = item;
    picture.kind = ObjectKind::Picture;
    const QImage image = qrImage(item.qr);
    picture.picture = image.scaled(image.size() * kPixelsPerModule);
    picture.fit = PictureFit::KeepAspect;
    const double side = detail::qrModuleMm(item) * image.width();
    picture.rectMm = QRectF(item.rectMm.topLeft(), QSizeF(side, side));
    return picture;
}

// One sheet: on screen the whole page with its margins, in print the printable area
// alone (the @page rule gives the margins).
QString pageBlock(const LaidOutReport& report, int pageIndex, PictureFiles& pictures) {
    const PageSetup& setup = report.page;
    QString html = QStringLiteral("<div class=\"page\">\n<div class=\"area\">\n");
    for (const PageItem& item : report.pageItems(pageIndex)) {
        switch (item.kind) {
        case ObjectKind::Text:
            html += textBlock(item, setup);
            break;
        case ObjectKind::Picture:
            html += pictureBlock(item, setup, pictures);
            break;
        case ObjectKind::Line:
            html += lineBlock(item, setup);
            break;
        case ObjectKind::QrCode:
            html += pictureBlock(qrPictureItem(item), setup, pictures);
            break;
        }
    }
    return html + QStringLiteral("</div>\n</div>\n");
}

// The page size and margins for the browser's printing, and the sheets on screen.
QString pageStyle(const PageSetup& page) {
    const QString margins =
        QStringLiteral("%1 %2 %3 %4")
            .arg(mm(page.topMm), mm(page.rightMm), mm(page.bottomMm), mm(page.leftMm));
    return QStringLiteral("@page{size:%1 %2;margin:%3}\n"
                          "body{margin:0;background:#fff}\n"
                          ".page{box-sizing:border-box;width:%1;height:%2;padding:%3;"
                          "background:#fff;overflow:hidden}\n"
                          ".area{position:relative;width:%4;height:%5}\n"
                          "@media print{.page{width:auto;height:auto;padding:0;overflow:visible;"
                          "break-after:page}.page:last-child{break-after:auto}"
                          ".area{overflow:hidden}}\n"
                          ".t,.p,.l{position:absolute;box-sizing:border-box;overflow:visible}\n"
                          ".t{padding:0 %6}\n"
                          ".p{overflow:hidden}\n.p img{position:absolute}\n"
                          ".t p{margin:0;white-space:pre-wrap}\n")
        .arg(mm(page.widthMm), mm(page.heightMm), margins, mm(page.printableWidthMm()),
             mm(page.printableHeightMm()), mm(detail::kTextInnerMarginMm));
}

} // namespace

WriteResult writeHtml(const LaidOutReport& report, const QString& path, const QString& title,
                      const PageProgress& progress) {
    detail::FileSet files;
    QSaveFile* file = files.open(path);
    if (file) {
        PictureFiles pictures(files, path);
        QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                      "<title>%1</title>\n<style>\n")
                           .arg(title.toHtmlEscaped()) +
                       pageStyle(report.page) + QStringLiteral("</style>\n</head>\n<body>\n");
        bool stopped = false;
        for (int page = 0; page < report.pageCount() && !stopped; ++page) {
            html += pageBlock(report, page, pictures);
            stopped = !detail::pageDone(progress, page + 1, report.pageCount());
        }
        html += QStringLiteral("</body>\n</html>\n");
        if (stopped)
            files.stop();
        else if (file->write(html.toUtf8()) < 0)
            files.fail(path);
    }
    files.commitAll();
    return files.result();
}

} // namespace kw::report
