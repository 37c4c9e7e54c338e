/*
 * Paints laid-out pages onto a QPainter, renders a page to an image and writes one JPEG file per
 * page. paintPage sends each PageItem of a page, by kind, to a helper that multiplies its
 * millimetre geometry by the pixels-per-millimetre factor. renderPageImage makes a white image at
 * a given dpi and has paintPage draw on it without its own background. writeJpeg renders the pages
 * one by one into the QSaveFiles of a FileSet. That set cancels every file on the first failure or
 * stop, and commits only when none failed.
 */
#include "printing/report/output_common.h"
#include "printing/report/report_output.h"
#include "printing/report/text_document.h"

#include <QFileInfo>
#include <QImage>
#include <QPainterPath>

#include <algorithm>

namespace kw::report {

namespace detail {

// The rectangle, in millimetres, that the picture is drawn into. A null image or Stretch fills the
// box. None uses the image's physical size from its dots per metre, falling back to 96 dpi, so 96
// px at 96 dpi gives 25.4 mm. Any other fit is scaled into the box and anchored at its top-left
// corner.
QRectF pictureTargetMm(const PageItem& item) {
    const QRectF box = item.rectMm;
    const QImage& image = item.picture;
    if (image.isNull() || item.fit == PictureFit::Stretch)
        return box;
    if (item.fit == PictureFit::None) {
        const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
        const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
        return QRectF(box.topLeft(),
                      QSizeF(image.width() * 1000.0 / dpmX, image.height() * 1000.0 / dpmY));
    }
    // Example: a 400×200 px image in a 50×40 mm box becomes 50×25 mm.
    QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.topLeft(), size);
}

// The absolute path shows the user which folder failed, even when a relative name was given.
QString cannotWriteMessage(const QString& path) {
    return QStringLiteral("Nie można zapisać pliku \"%1\".\nSprawdź, czy folder istnieje i czy "
                          "można w nim zapisywać.")
        .arg(QFileInfo(path).absoluteFilePath());
}

// On failure the error is recorded and every file already open is cancelled, and null is returned,
// so the caller must stop. The set owns the files, so the pointer lives as long as the set.
QSaveFile* FileSet::open(const QString& path) {
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        fail(path);
        return nullptr;
    }
    files_.push_back(std::move(file));
    paths_ << path;
    return files_.back().get();
}

// The first error is kept as the message. Cancelling every file means a later commit writes none
// of them under its final name.
void FileSet::fail(const QString& path) {
    if (error_.isEmpty())
        error_ = cannotWriteMessage(path);
    for (auto& file : files_)
        file->cancelWriting();
}

// Same as a failure but with no message, so result() reports stopped rather than an error.
void FileSet::stop() {
    stopped_ = true;
    for (auto& file : files_)
        file->cancelWriting();
}

// Every file's error state is checked before any commit, so a write error already known leaves no
// file committed. A set with no files returns true.
bool FileSet::commitAll() {
    if (!error_.isEmpty() || stopped_)
        return false;
    for (auto& file : files_)
        if (file->error() != QFileDevice::NoError) {
            fail(file->fileName());
            return false;
        }
    for (auto& file : files_)
        if (!file->commit()) {
            fail(file->fileName());
            return false;
        }
    return true;
}

// The file list is given only when the export succeeded.
WriteResult FileSet::result() const {
    WriteResult result;
    result.ok = error_.isEmpty() && !stopped_;
    result.stopped = stopped_;
    result.error = error_;
    if (result.ok)
        result.files = paths_;
    return result;
}

} // namespace detail

namespace {

// Millimetres to device pixels, by the same factor on both axes.
QRectF scaled(const QRectF& mm, double ppm) {
    return QRectF(mm.left() * ppm, mm.top() * ppm, mm.width() * ppm, mm.height() * ppm);
}

// Each framed side is its own line. The square cap stretches each end by half the pen width, so
// the corners meet closed.
void paintFrame(QPainter& painter, const PageItem& item, double ppm) {
    if (!item.frame.any())
        return;
    painter.setPen(QPen(Qt::black, item.frame.widthMm * ppm, Qt::SolidLine, Qt::SquareCap));
    const QRectF r = scaled(item.rectMm, ppm);
    if (item.frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (item.frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

// The frame is drawn even when the text is empty. The text is then drawn with the painter moved to
// the box and scaled from layout units, so drawText works in layout units whatever the device
// resolution.
void paintText(QPainter& painter, const PageItem& item, double ppm) {
    paintFrame(painter, item, ppm);
    if (item.plainText().isEmpty())
        return;
    painter.save();
    painter.translate(item.rectMm.left() * ppm, item.rectMm.top() * ppm);
    const double scale = ppm / detail::kLayoutUnitsPerMm;
    painter.scale(scale, scale);
    detail::drawText(painter, item.text, item.font, item.color, item.rectMm.width());
    painter.restore();
}

// The clip keeps a picture at its own size (fit None) from spilling past its box.
void paintPicture(QPainter& painter, const PageItem& item, double ppm) {
    painter.save();
    painter.setClipRect(scaled(item.rectMm, ppm));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled(detail::pictureTargetMm(item), ppm), item.picture);
    painter.restore();
}

// A line uses its own end points (lineMm), not the item's rectangle.
void paintLine(QPainter& painter, const PageItem& item, double ppm) {
    painter.setPen(QPen(item.color, item.lineWidthMm * ppm, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QLineF(item.lineMm.p1() * ppm, item.lineMm.p2() * ppm));
}

// The dark modules as one filled path of horizontal runs: neighbouring modules share
// their edges, so no hairline seam shows between them at any resolution.
void paintQrCode(QPainter& painter, const PageItem& item, double ppm) {
    // The first module starts after the quiet zone, counted in modules, from the box's top-left
    // corner.
    const QrMatrix& qr = item.qr;
    const double moduleMm = detail::qrModuleMm(item);
    const QPointF origin = item.rectMm.topLeft() + QPointF(kQrQuietZone, kQrQuietZone) * moduleMm;
    QPainterPath path;
    // Each horizontal stretch of dark modules becomes one rectangle. A row dark, dark, light, dark
    // gives two rectangles: columns 0–1 and column 3.
    for (int row = 0; row < qr.size; ++row) {
        int column = 0;
        while (column < qr.size) {
            if (!qr.dark(row, column)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < qr.size && qr.dark(row, column))
                ++column;
            path.addRect(QRectF((origin.x() + start * moduleMm) * ppm,
                                (origin.y() + row * moduleMm) * ppm,
                                (column - start) * moduleMm * ppm, moduleMm * ppm));
        }
    }
    // Winding fill paints every added rectangle, whatever the direction of its edges.
    path.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, item.color);
    painter.restore();
}

} // namespace

namespace detail {

// The square's side in modules includes the quiet zone on both sides, and the box's shorter side
// is divided by it. For 21 modules and a quiet zone of q, a 30×40 mm box gives modules of
// 30/(21+2q) mm.
double qrModuleMm(const PageItem& item) {
    const int side = item.qr.size + 2 * kQrQuietZone;
    return std::min(item.rectMm.width(), item.rectMm.height()) / side;
}

} // namespace detail

// A page index out of range draws nothing. save and restore leave the caller's painter state as it
// was.
void paintPage(QPainter& painter, const LaidOutReport& report, int pageIndex, double pixelsPerMm,
               bool background) {
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (background)
        painter.fillRect(
            QRectF(0, 0, report.page.widthMm * pixelsPerMm, report.page.heightMm * pixelsPerMm),
            Qt::white);
    for (const PageItem& item : report.pageItems(pageIndex)) {
        switch (item.kind) {
        case ObjectKind::Text:
            paintText(painter, item, pixelsPerMm);
            break;
        case ObjectKind::Picture:
            paintPicture(painter, item, pixelsPerMm);
            break;
        case ObjectKind::Line:
            paintLine(painter, item, pixelsPerMm);
            break;
        case ObjectKind::QrCode:
            paintQrCode(painter, item, pixelsPerMm);
            break;
        }
    }
    painter.restore();
}

// Example: at 150 dpi, ppm is about 5.906, so an A4 page of 210×297 mm gives 1240×1754 px. The
// dots per metre carry the dpi into the saved file. The image is filled here, so paintPage skips
// its background.
QImage renderPageImage(const LaidOutReport& report, int pageIndex, double dpi) {
    const double ppm = dpi / 25.4;
    QImage image(qRound(report.page.widthMm * ppm), qRound(report.page.heightMm * ppm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, report, pageIndex, ppm, false);
    painter.end();
    return image;
}

// Example: "/x/f.jpg" with 3 pages gives "/x/f.jpg", "/x/f_2.jpg" and "/x/f_3.jpg".
// completeBaseName keeps the inner dots, and a path with no suffix gets none.
QStringList jpegPageFiles(const QString& path, int pageCount) {
    QStringList files{path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (int page = 2; page <= pageCount; ++page)
        files << base + QLatin1Char('_') + QString::number(page) + suffix;
    return files;
}

// The loop ends on the first file that cannot open, a failed save or a stop through progress. With
// zero pages nothing is written and the result is ok with no files.
WriteResult writeJpeg(const LaidOutReport& report, const QString& path, double dpi, int quality,
                      const PageProgress& progress) {
    detail::FileSet files;
    const QStringList names = jpegPageFiles(path, std::max(1, report.pageCount()));
    for (int page = 0; page < report.pageCount(); ++page) {
        QSaveFile* file = files.open(names.at(page));
        if (!file)
            break;
        if (!renderPageImage(report, page, dpi).save(file, "JPG", quality)) {
            files.fail(names.at(page));
            break;
        }
        if (!detail::pageDone(progress, page + 1, report.pageCount())) {
            files.stop();
            break;
        }
    }
    // The return value is not needed, because result() reads the same state; after a failure or a
    // stop, commitAll commits nothing.
    files.commitAll();
    return files.result();
}

} // namespace kw::report
