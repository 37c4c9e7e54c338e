#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// The model of a report template: a page and its bands, each band holding text
// objects, pictures and lines placed in millimetres. Read from and written to .kwr
// files by kwr_format.h; turned into pages by Report::layout().
namespace kw::report {

// Screen units of 1/96 inch, as some callers give heights, to millimetres.
constexpr double mmFromScreenPixels(double pixels) {
    return pixels * 25.4 / 96.0;
}

struct PageSetup {
    double widthMm = 210.0; // A4 portrait
    double heightMm = 297.0;
    double leftMm = 10.0;
    double topMm = 10.0;
    double rightMm = 10.0;
    double bottomMm = 10.0;

    double printableWidthMm() const { return widthMm - leftMm - rightMm; }
    double printableHeightMm() const { return heightMm - topMm - bottomMm; }
};

enum class HAlign { Left, Center, Right };
// "left", "center" or "right": the word used in templates and in HTML.
QString alignName(HAlign align);

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double sizePt = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Which sides of a text object get a frame line.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double widthMm = 0.2;
    bool any() const { return left || top || right || bottom; }
};

// QrCode: a QR code of the object's text (expressions resolved, sent as UTF-8 bytes),
// drawn in the top-left of its box with its quiet zone; empty text draws nothing.
enum class ObjectKind { Text, Picture, Line, QrCode };

// How a picture fills its box: at its own size (clipped), stretched, or scaled to fit
// with its proportions kept.
enum class PictureFit { None, Stretch, KeepAspect };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;  // optional; matched case-insensitively
    QRectF rectMm; // relative to the band's top-left corner, as designed
    bool visible = true;
    // A height the program set; the objects below move by the difference to the design.
    std::optional<double> heightOverrideMm;

    // Text (and the data of a QR code): fixed text with [expressions]; markup objects render b, i,
    // u, br, p align and font color; in the others every character prints as written.
    QString text;
    bool markup = false;
    bool literal = false; // set by the program: the text prints exactly as written
    bool canGrow = true;  // the object grows downwards to fit its text
    HAlign align = HAlign::Left;
    FontSpec font;
    QColor color = Qt::black; // font colour; line colour for lines
    Frame frame;

    // Picture.
    QImage picture;
    PictureFit fit = PictureFit::KeepAspect;

    // Line: from the rectangle's top-left to its bottom-right corner.
    double lineWidthMm = 0.2;
};

enum class BandKind { ReportTitle, PageHeader, MasterData, Footer, Summary, PageFooter };

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double heightMm = 10.0;
    bool canGrow = false; // the band grows with its content
    bool visible = true;
    std::vector<ReportObject> objects;
};

struct ReportTemplate {
    QString name;
    PageSetup page;
    FontSpec defaultFont;
    std::vector<Band> bands; // in template order; each kind's bands print in this order

    // Case-insensitive look-ups; nullptr when there is no such object or band.
    ReportObject* findObject(const QString& wanted);
    const ReportObject* findObject(const QString& wanted) const;
    Band* findBand(const QString& wanted);
    const Band* findBand(const QString& wanted) const;
};

// The kind names used in .kwr files ("title", "pageheader", "data", "footer",
// "summary", "pagefooter").
QString bandKindName(BandKind kind);
bool bandKindFromName(const QString& name, BandKind* kind);

} // namespace kw::report
