/*
 * Packs a laid-out page's items into compressed bytes and unpacks them again on demand. Packer
 * appends each field in a fixed order and Unpacker reads them back in exactly that order, so
 * writeItem/readItem and writeRichText/readRichText must always change together: the bytes carry
 * no tags or version. Pictures are not put into the bytes. They go into the page's packedPictures
 * vector, and the bytes hold only their index. LaidOutReport keeps one packed page unpacked at a
 * time (unpackedPage_, unpacked_), and texts set after packing live in packedTexts and are laid
 * over the unpacked items.
 */
#include "printing/report/page_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

// Packed pages: the items of a page written field by field into bytes and compressed.
// A laid-out text item takes some hundreds of bytes in memory and a few dozen packed,
// so a report of thousands of pages keeps only the page shown as items.
namespace kw::report {

namespace {

// Which optional parts an item carries.
enum PackedPart : quint8 {
    // The parts are flags ORed into one byte, so each needs its own power of two.
    kHasFrame = 1,
    kHasPicture = 2,
    kHasLine = 4,
    kHasQr = 8,
};

// Bit 1 is bold, 2 italic and 4 underline; the readers test the same bits, and the frame sides
// reuse this helper for left, top and right, adding 8 for bottom.
quint8 styleBits(bool bold, bool italic, bool underline) {
    return quint8((bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0));
}

// Appends values as their bytes in this machine's order; packed pages never leave
// the process.
class Packer {
public:
    explicit Packer(QByteArray& out)
        : out_(out) {}

    // Copies the value's raw bytes; the static_assert keeps out types that own memory or hold
    // pointers, whose bytes would mean nothing when read back.
    template <typename T> void value(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const QString& s) {
        // The length is a count of UTF-16 code units, not bytes: "Zółć" writes 4 and then 8 bytes
        // of text.
        value(qint32(s.size()));
        out_.append(reinterpret_cast<const char*>(s.utf16()),
                    s.size() * qsizetype(sizeof(char16_t)));
    }
    void color(const QColor& c) {
        // A flag byte first, so an invalid colour comes back invalid rather than as some real
        // colour; a valid one adds its 8 bytes of 16-bit channels.
        value(quint8(c.isValid()));
        if (c.isValid())
            value(c.rgba64());
    }
    void rect(const QRectF& r) { four({r.x(), r.y(), r.width(), r.height()}); }
    void line(const QLineF& l) { four({l.x1(), l.y1(), l.x2(), l.y2()}); }
    void four(const std::array<double, 4>& values) {
        for (double v : values)
            value(v);
    }

private:
    QByteArray& out_;
};

// Reads what Packer wrote; past the end every value reads as zero.
class Unpacker {
public:
    explicit Unpacker(const QByteArray& in)
        : at_(in.constData())
        , end_(in.constData() + in.size()) {}

    template <typename T> T value() {
        T v{};
        // With fewer than sizeof v bytes left, v stays zero and the cursor is clamped to the end,
        // so truncated bytes give zeros instead of a read past the buffer.
        if (end_ - at_ >= qsizetype(sizeof v))
            std::memcpy(&v, at_, sizeof v);
        at_ = std::min(end_, at_ + sizeof v);
        return v;
    }
    QString text() {
        // A negative length reads as zero, and the byte count is capped by what remains: a length
        // of 100 with 6 bytes left gives a 3-character string and ends at the buffer's end.
        const qsizetype size = std::max<qint32>(0, value<qint32>());
        const qsizetype bytes = std::min<qsizetype>(size * 2, end_ - at_);
        QString s(reinterpret_cast<const QChar*>(at_), bytes / 2);
        at_ += bytes;
        return s;
    }
    // The flag byte is read first and the colour only when it is set, matching Packer::color.
    QColor color() { return value<quint8>() ? QColor::fromRgba64(value<QRgba64>()) : QColor(); }
    QRectF rect() {
        const auto [x, y, width, height] = four();
        return QRectF(x, y, width, height);
    }
    QLineF line() {
        const auto [x1, y1, x2, y2] = four();
        return QLineF(x1, y1, x2, y2);
    }
    // Four values in the order written (a braced list is read left to right).
    std::array<double, 4> four() {
        return {value<double>(), value<double>(), value<double>(), value<double>()};
    }

private:
    const char* at_;
    const char* end_;
};

void writeRichText(Packer& out, const RichText& text) {
    out.value(quint32(text.paragraphs.size()));
    for (const Paragraph& paragraph : text.paragraphs) {
        out.value(quint8(paragraph.align));
        out.value(quint32(paragraph.runs.size()));
        for (const TextRun& run : paragraph.runs) {
            out.text(run.text);
            out.value(styleBits(run.bold, run.italic, run.underline));
            out.color(run.color);
        }
    }
}

RichText readRichText(Unpacker& in) {
    RichText text;
    // The counts written before each list size it; past the end they read as zero, giving no
    // paragraphs or runs.
    text.paragraphs.resize(in.value<quint32>());
    for (Paragraph& paragraph : text.paragraphs) {
        // Enums travel as one byte of their underlying value and are cast straight back.
        paragraph.align = HAlign(in.value<quint8>());
        paragraph.runs.resize(in.value<quint32>());
        for (TextRun& run : paragraph.runs) {
            run.text = in.text();
            const quint8 style = in.value<quint8>();
            run.bold = style & 1;
            run.italic = style & 2;
            run.underline = style & 4;
            run.color = in.color();
        }
    }
    return text;
}

void writeItem(Packer& out, const PageItem& item, std::vector<QImage>& pictures) {
    // Optional blocks are written only when present, and this byte tells readItem which of them
    // follow, in the order frame, picture, line, QR.
    const quint8 parts =
        quint8((item.frame.any() ? kHasFrame : 0) | (item.picture.isNull() ? 0 : kHasPicture) |
               (item.kind == ObjectKind::Line ? kHasLine : 0) | (item.qr.isNull() ? 0 : kHasQr));
    // Every field from here must match readItem one for one, in the same order and of the same
    // type.
    out.value(quint8(item.kind));
    out.value(parts);
    out.text(item.objectName);
    out.value(quint8(item.band));
    out.rect(item.rectMm);
    writeRichText(out, item.text);
    out.text(item.font.family);
    out.value(item.font.sizePt);
    out.value(styleBits(item.font.bold, item.font.italic, item.font.underline));
    out.color(item.color);
    out.value(item.lineWidthMm);
    out.value(quint8(item.fit));
    if (parts & kHasFrame) {
        // Frame sides as bits: left 1, top 2, right 4, bottom 8.
        out.value(quint8(styleBits(item.frame.left, item.frame.top, item.frame.right) |
                         (item.frame.bottom ? 8 : 0)));
        out.value(item.frame.widthMm);
    }
    if (parts & kHasPicture) {
        // Only the picture's index in the page's vector is written; the vector keeps the image
        // itself, and QImage copies share their pixel data.
        out.value(quint32(pictures.size()));
        pictures.push_back(item.picture);
    }
    // Only line items keep their line; readItem rebuilds the others' line from the box.
    if (parts & kHasLine)
        out.line(item.lineMm);
    if (parts & kHasQr) {
        out.value(qint32(item.qr.size));
        out.value(quint32(item.qr.modules.size()));
        // One byte per module: a 21×21 code takes 441 bytes before compression.
        for (bool dark : item.qr.modules)
            out.value(quint8(dark));
    }
}

PageItem readItem(Unpacker& in, const std::vector<QImage>& pictures) {
    PageItem item;
    item.kind = ObjectKind(in.value<quint8>());
    const quint8 parts = in.value<quint8>();
    item.objectName = in.text();
    item.band = BandKind(in.value<quint8>());
    item.rectMm = in.rect();
    item.text = readRichText(in);
    item.font.family = in.text();
    item.font.sizePt = in.value<double>();
    const quint8 style = in.value<quint8>();
    item.font.bold = style & 1;
    item.font.italic = style & 2;
    item.font.underline = style & 4;
    item.color = in.color();
    item.lineWidthMm = in.value<double>();
    item.fit = PictureFit(in.value<quint8>());
    // Items other than lines are drawn from their box; the line of an unpacked item
    // is the box's diagonal as the layout made it.
    item.lineMm = QLineF(item.rectMm.topLeft(), item.rectMm.bottomRight());
    if (parts & kHasFrame) {
        const quint8 sides = in.value<quint8>();
        item.frame.left = sides & 1;
        item.frame.top = sides & 2;
        item.frame.right = sides & 4;
        item.frame.bottom = sides & 8;
        item.frame.widthMm = in.value<double>();
    }
    if (parts & kHasPicture) {
        const quint32 index = in.value<quint32>();
        // An index outside the vector leaves the item's picture null.
        if (index < pictures.size())
            item.picture = pictures[index];
    }
    if (parts & kHasLine)
        item.lineMm = in.line();
    if (parts & kHasQr) {
        item.qr.size = in.value<qint32>();
        item.qr.modules.resize(in.value<quint32>());
        for (size_t i = 0; i < item.qr.modules.size(); ++i)
            item.qr.modules[i] = in.value<quint8>() != 0;
    }
    return item;
}

std::vector<PageItem> unpack(const Page& page) {
    // Bytes that fail to decompress give an empty buffer, and every item then reads back from
    // zeros; the item count still comes from packedCount.
    const QByteArray bytes = qUncompress(page.packed);
    Unpacker in(bytes);
    std::vector<PageItem> items;
    items.reserve(page.packedCount);
    for (int i = 0; i < page.packedCount; ++i)
        items.push_back(readItem(in, page.packedPictures));
    // Texts set after packing replace the packed ones; an index beyond the items is ignored.
    for (const auto& [index, text] : page.packedTexts)
        if (index < items.size())
            items[index].text = text;
    return items;
}

} // namespace

const std::vector<PageItem>& LaidOutReport::pageItems(int pageIndex) const {
    // Pages out of range get a reference to one shared empty vector, so a reference can be
    // returned in every case.
    static const std::vector<PageItem> none;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return none;
    const Page& stored = pages[pageIndex];
    if (!stored.isPacked())
        return stored.items;
    // Only one packed page is held unpacked; asking for another replaces it, which is why the
    // reference stays valid only until a call for a different page.
    if (unpackedPage_ != pageIndex) {
        unpacked_ = unpack(stored);
        unpackedPage_ = pageIndex;
    }
    return unpacked_;
}

void LaidOutReport::packPage(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    Page& stored = pages[pageIndex];
    // An empty page is not packed: isPacked rests on packedCount > 0, so packing it would give a
    // page with no items that still reads as unpacked.
    if (stored.isPacked() || stored.items.empty())
        return;
    QByteArray bytes;
    // An estimate of bytes per item to cut reallocations; the buffer still grows past it when
    // needed.
    bytes.reserve(256 * static_cast<qsizetype>(stored.items.size()));
    Packer out(bytes);
    for (const PageItem& item : stored.items)
        writeItem(out, item, stored.packedPictures);
    // Level 1 is zlib's fastest compression.
    stored.packed = qCompress(bytes, 1);
    stored.packedCount = static_cast<int>(stored.items.size());
    // Swapping with an empty vector releases the items' memory, where clear() would keep the
    // capacity.
    std::vector<PageItem>().swap(stored.items);
    // Drops the cached copy so the next pageItems call unpacks from the new bytes.
    if (unpackedPage_ == pageIndex)
        unpackedPage_ = -1;
}

// An unpacked page is changed in place. A packed page updates the cached copy when it is this
// page, and records the text in packedTexts so later unpacks see it. A second call for the same
// item replaces the earlier entry rather than adding one.
void LaidOutReport::setItemText(int pageIndex, size_t item, RichText text) {
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    Page& stored = pages[pageIndex];
    if (!stored.isPacked()) {
        // An item index out of range is ignored.
        if (item < stored.items.size())
            stored.items[item].text = std::move(text);
        return;
    }
    if (unpackedPage_ == pageIndex && item < unpacked_.size())
        unpacked_[item].text = text;
    for (auto& [index, kept] : stored.packedTexts) {
        if (index == item) {
            kept = std::move(text);
            return;
        }
    }
    stored.packedTexts.emplace_back(item, std::move(text));
}

} // namespace kw::report
