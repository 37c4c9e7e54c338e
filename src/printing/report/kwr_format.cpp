/*
 * Reads and writes report templates in the kwreport XML format. Loading runs readTemplateFile,
 * then parseTemplate, decodeTemplate, parseTemplateText and TemplateReader::read. Each step can
 * stop with a Polish error and no template. Once the reader starts, content it can skip becomes
 * warnings, and only faults that raise a custom XML error reject the whole file. Saving goes the
 * other way: writeTemplate serialises a ReportTemplate, mostly omitting attributes that match the
 * reader's fallbacks, and saveTemplateFile stores it through QSaveFile. encodeTemplate turns
 * edited template text back into bytes in the encoding its own header names.
 */
#include "printing/report/kwr_format.h"

#include "core/values.h"
#include "printing/report/rich_text.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace kw::report {

namespace {

// The reader checks that the first element has this name, and writeTemplate writes it, so both
// sides must change together.
const QString kRootElement = QStringLiteral("kwreport");

// Sizes are rounded up to whole kilobytes, so a file one byte over a kilobyte counts as the next
// one: 1025 bytes gives (1025+1023)/1024 = 2 KB. The limit itself is shown rounded down by integer
// division.
QString tooLargeMessage(qint64 bytes) {
    return QStringLiteral("Plik szablonu jest za duży (%1 KB); szablon może mieć najwyżej %2 KB.")
        .arg((bytes + 1023) / 1024)
        .arg(kMaxTemplateBytes / 1024);
}

// "10 000": a whole number in Polish digit groups, with a plain space.
QString limitText(double value) {
    // Limits may be fractional doubles, so they are rounded before being shown in Polish digit
    // groups.
    return FormatQuantity(std::round(value));
}

// Reads one template document, collecting what it had to skip. A fault that makes the
// whole template untrustworthy (a value out of range, too many objects, a picture that
// cannot be read) ends the reading as a custom XML error.
class TemplateReader {
public:
    // The reader works on already decoded text, so encoding problems are handled before it, by
    // decodeTemplate.
    explicit TemplateReader(const QString& xml)
        : xml_(xml) {}

    // Nothing is stored in the result until parsing ends. The template is set only on success, and
    // readTemplateFile tests that field to tell failure apart.
    TemplateLoadResult read() {
        TemplateLoadResult result;
        // A missing or wrong root gives a syntax message when the XML parser failed, otherwise a
        // "not a template" message.
        if (!xml_.readNextStartElement() || xml_.name() != kRootElement) {
            result.error =
                xml_.hasError()
                    ? QStringLiteral("Plik nie jest poprawnym plikiem XML (wiersz %1: %2).")
                          .arg(xml_.lineNumber())
                          .arg(xml_.errorString())
                    : QStringLiteral("Plik nie jest szablonem wydruku Kwitolan (.kwr).");
            return result;
        }
        ReportTemplate tmpl;
        tmpl.name = attributeText(QStringLiteral("name"));
        // Top-level elements are handled in file order. A <font> read after a <band> does not
        // reach that band's objects, because readBand copies the default font when each object is
        // read.
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("page"))
                readPage(tmpl.page);
            else if (name == QLatin1String("font"))
                readFont(tmpl.defaultFont), xml_.skipCurrentElement();
            else if (name == QLatin1String("band"))
                readBand(tmpl);
            else
                skipUnknown();
        }
        // A custom error can only come from refuse or readPicture, and it rejects the whole
        // template even though parts were read.
        if (xml_.error() == QXmlStreamReader::CustomError) {
            result.error = xml_.errorString();
            return result;
        }
        // A plain syntax error keeps everything read before it, returning a partial template
        // marked not well-formed with a warning.
        if (xml_.hasError()) {
            result.wellFormed = false;
            warn(QStringLiteral("Szablon jest uszkodzony od wiersza %1 (%2); wczytano część "
                                "przed tym miejscem.")
                     .arg(xml_.lineNumber())
                     .arg(xml_.errorString()));
        }
        result.tmpl = std::move(tmpl);
        result.warnings = warnings_;
        return result;
    }

private:
    void warn(const QString& text) { warnings_ << text; }

    // Consumes the unknown element with all its children, so the caller's readNextStartElement
    // loop continues at the next sibling.
    void skipUnknown() {
        warn(QStringLiteral("Wiersz %1: nieznany element <%2> pominięto.")
                 .arg(xml_.lineNumber())
                 .arg(xml_.name().toString()));
        xml_.skipCurrentElement();
    }

    QString attributeText(const QString& name) const {
        return xml_.attributes().value(name).toString();
    }

    bool has(const QString& name) const { return xml_.attributes().hasAttribute(name); }

    // Only the first refusal is kept, so the message names the earliest fault. The raised error
    // also makes every readNextStartElement loop return false, ending the reading.
    void refuse(const QString& text) {
        if (!xml_.hasError())
            xml_.raiseError(QStringLiteral("Wiersz %1: ").arg(xml_.lineNumber()) + text);
    }

    // A size or position in millimetres (a font size in points with `max`
    // kMaxTemplateFontPt). Text that is no number, or a negative one, gets the fallback
    // with a warning; an infinite number, "nan" or one above `max` refuses the template.
    double number(const QString& name, double fallback, double max = kMaxTemplateMm) {
        // A missing attribute quietly gets the fallback.
        if (!has(name))
            return fallback;
        QString text = attributeText(name).trimmed();
        // A decimal comma is accepted: "12,5" becomes 12.5 and is returned.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && value >= 0 && value <= max)
            return value;
        // A value that parsed but is NaN, infinite or above `max` rejects the template. With `max`
        // kMaxTemplateMm, "1e9" is refused, while "-3" is finite and within `max`, so it falls
        // through to a warning and the fallback.
        if (ok && !(std::isfinite(value) && value <= max)) {
            refuse(QStringLiteral("wartość %1=\"%2\" jest poza zakresem od 0 do %3.")
                       .arg(name, attributeText(name), limitText(max)));
            return fallback;
        }
        // Text that is not a number, such as "abc", only warns and keeps the fallback.
        warn(QStringLiteral("Wiersz %1: niepoprawna wartość %2=\"%3\".")
                 .arg(xml_.lineNumber())
                 .arg(name, attributeText(name)));
        return fallback;
    }

    // Only "1", "true" or "tak", case-insensitive and trimmed, mean true. Any other present value,
    // even "yes" or an empty one, gives false rather than the fallback.
    bool flag(const QString& name, bool fallback) const {
        if (!has(name))
            return fallback;
        const QString value = attributeText(name).trimmed().toLower();
        return value == QLatin1String("1") || value == QLatin1String("true") ||
               value == QLatin1String("tak");
    }

    // An unknown colour is not fatal: it warns and keeps the fallback.
    QColor color(const QString& name, const QColor& fallback) {
        if (!has(name))
            return fallback;
        const QColor value = markupColor(attributeText(name));
        if (value.isValid())
            return value;
        warn(QStringLiteral("Wiersz %1: nieznany kolor \"%2\".")
                 .arg(xml_.lineNumber())
                 .arg(attributeText(name)));
        return fallback;
    }

    // Each side starts from the current page value, so omitted attributes keep it.
    void readPage(PageSetup& page) {
        page.widthMm = number(QStringLiteral("width"), page.widthMm);
        page.heightMm = number(QStringLiteral("height"), page.heightMm);
        page.leftMm = number(QStringLiteral("left"), page.leftMm);
        page.topMm = number(QStringLiteral("top"), page.topMm);
        page.rightMm = number(QStringLiteral("right"), page.rightMm);
        page.bottomMm = number(QStringLiteral("bottom"), page.bottomMm);
        // If the margins leave no printable width or height, the whole page is reset to
        // PageSetup's default, discarding the valid values read just above.
        if (page.printableWidthMm() <= 0 || page.printableHeightMm() <= 0) {
            warn(QStringLiteral("Marginesy większe niż strona; użyto strony A4."));
            page = PageSetup();
        }
        // The page element has no content of interest, so it is consumed here to keep the caller's
        // loop in step.
        xml_.skipCurrentElement();
    }

    // Both "font" and "family" name the family. "family" is read second, so it wins when both are
    // present. writeFont writes "font", and writeTemplate writes "family" for the default font.
    // This only reads attributes and leaves the element open, so each caller must consume it.
    void readFont(FontSpec& font) {
        if (has(QStringLiteral("font")))
            font.family = attributeText(QStringLiteral("font"));
        if (has(QStringLiteral("family")))
            font.family = attributeText(QStringLiteral("family"));
        font.sizePt = number(QStringLiteral("size"), font.sizePt, kMaxTemplateFontPt);
        font.bold = flag(QStringLiteral("bold"), font.bold);
        font.italic = flag(QStringLiteral("italic"), font.italic);
        font.underline = flag(QStringLiteral("underline"), font.underline);
    }

    void readBand(ReportTemplate& tmpl) {
        Band band;
        // A band of unknown kind is dropped with all its objects, not read with some fallback
        // kind.
        if (!bandKindFromName(attributeText(QStringLiteral("kind")), &band.kind)) {
            warn(QStringLiteral("Wiersz %1: pasmo nieznanego rodzaju \"%2\" pominięto.")
                     .arg(xml_.lineNumber())
                     .arg(attributeText(QStringLiteral("kind"))));
            xml_.skipCurrentElement();
            return;
        }
        band.name = attributeText(QStringLiteral("name"));
        band.heightMm = number(QStringLiteral("height"), band.heightMm);
        // Bands default to not growing and visible, so writeTemplate writes only the opposite
        // values.
        band.canGrow = flag(QStringLiteral("grow"), false);
        band.visible = flag(QStringLiteral("visible"), true);
        while (xml_.readNextStartElement()) {
            // The count runs over the whole template and is incremented before the name check, so
            // unknown child elements count too. On refusal the current band is not added.
            if (++objectCount_ > kMaxTemplateObjects) {
                refuse(QStringLiteral("szablon ma więcej niż %1 obiektów.")
                           .arg(limitText(kMaxTemplateObjects)));
                return;
            }
            ReportObject object;
            // Each object starts from the template's default font as read so far. Font attributes
            // on the object then override single fields.
            object.font = tmpl.defaultFont;
            const auto name = xml_.name();
            if (name == QLatin1String("text"))
                object.kind = ObjectKind::Text;
            else if (name == QLatin1String("picture"))
                object.kind = ObjectKind::Picture;
            else if (name == QLatin1String("line"))
                object.kind = ObjectKind::Line;
            else if (name == QLatin1String("qrcode"))
                object.kind = ObjectKind::QrCode;
            else {
                skipUnknown();
                continue;
            }
            // Every branch of readObject consumes the object's element up to its end tag, which
            // the enclosing loop relies on.
            readObject(object);
            band.objects.push_back(std::move(object));
        }
        tmpl.bands.push_back(std::move(band));
    }

    void readObject(ReportObject& object) {
        object.name = attributeText(QStringLiteral("name"));
        // Missing geometry defaults to 0. Negative or non-numeric values also become 0 with a
        // warning.
        object.rectMm =
            QRectF(number(QStringLiteral("left"), 0), number(QStringLiteral("top"), 0),
                   number(QStringLiteral("width"), 0), number(QStringLiteral("height"), 0));
        object.visible = flag(QStringLiteral("visible"), true);
        object.color = color(QStringLiteral("color"), object.color);
        switch (object.kind) {
        case ObjectKind::Text:
            readText(object);
            break;
        case ObjectKind::Picture:
            readPicture(object);
            break;
        case ObjectKind::Line:
            // A line has no content, so its element is skipped after the thickness is read.
            object.lineWidthMm = number(QStringLiteral("thickness"), object.lineWidthMm);
            xml_.skipCurrentElement();
            break;
        case ObjectKind::QrCode:
            // QR codes keep their text like text objects, including any child elements written
            // back as tags.
            object.text = readMixedText();
            break;
        }
    }

    void readText(ReportObject& object) {
        readFont(object.font);
        object.markup = flag(QStringLiteral("markup"), false);
        // Text objects grow by default, unlike bands, and writeObject writes "grow" only when it
        // is false.
        object.canGrow = flag(QStringLiteral("grow"), true);
        const QString align = attributeText(QStringLiteral("align")).toLower();
        // Any alignment other than "right" or "center", including none, reads as left.
        object.align = align == QLatin1String("right")    ? HAlign::Right
                       : align == QLatin1String("center") ? HAlign::Center
                                                          : HAlign::Left;
        const QString frame = attributeText(QStringLiteral("frame")).toLower();
        // Each side is set when its letter appears anywhere in the value, so "lb" frames left and
        // bottom, and the order of letters does not matter.
        object.frame.left = frame.contains(QLatin1Char('l'));
        object.frame.top = frame.contains(QLatin1Char('t'));
        object.frame.right = frame.contains(QLatin1Char('r'));
        object.frame.bottom = frame.contains(QLatin1Char('b'));
        object.frame.widthMm = number(QStringLiteral("framewidth"), object.frame.widthMm);
        object.text = readMixedText();
    }

    // The text of an element, with child elements written back as markup tags, so
    // that a template may hold <b>, <br/> ... unescaped.
    QString readMixedText() {
        // `depth` counts open child elements. The end tag at depth 0 is the object's own, and
        // returning there leaves the reader just past it. For "Suma <b>x</b><br/>" the result is
        // "Suma <b>x</b><br>": the br end tag is dropped because the tag is empty.
        QString text;
        int depth = 0;
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::Characters:
                text += xml_.text();
                break;
            case QXmlStreamReader::StartElement:
                ++depth;
                text += QLatin1Char('<') + xml_.name().toString();
                // Attribute values are copied into the tag between double quotes as read.
                for (const QXmlStreamAttribute& a : xml_.attributes())
                    text +=
                        QStringLiteral(" %1=\"%2\"").arg(a.name().toString(), a.value().toString());
                text += QLatin1Char('>');
                break;
            case QXmlStreamReader::EndElement:
                if (depth-- == 0)
                    return text;
                if (xml_.name() != QLatin1String("br"))
                    text += QStringLiteral("</") + xml_.name().toString() + QLatin1Char('>');
                break;
            default:
                break;
            }
        }
        return text;
    }

    // Any fit other than "none" or "stretch", including "keep" or none, reads as keeping the
    // aspect ratio.
    void readPicture(ReportObject& object) {
        const QString fit = attributeText(QStringLiteral("fit")).toLower();
        object.fit = fit == QLatin1String("none")      ? PictureFit::None
                     : fit == QLatin1String("stretch") ? PictureFit::Stretch
                                                       : PictureFit::KeepAspect;
        // The line is taken before readElementText, which moves the reader to the element's end.
        const qint64 line = xml_.lineNumber();
        const QByteArray data = QByteArray::fromBase64(xml_.readElementText().trimmed().toLatin1());
        // Empty content leaves the picture null without a message. Content that decodes to bytes
        // no image loader accepts rejects the whole template.
        if (!data.isEmpty() && !object.picture.loadFromData(data) && !xml_.hasError())
            xml_.raiseError(QStringLiteral("Wiersz %1: obrazka \"%2\" nie da się odczytać.")
                                .arg(line)
                                .arg(object.name));
    }

    QXmlStreamReader xml_;
    QStringList warnings_;
    // Counts objects across all bands, against kMaxTemplateObjects.
    int objectCount_ = 0;
};

// The encoding a byte order mark gives, else the one the XML declaration names, else
// UTF-8.
QByteArray declaredEncoding(const QByteArray& bytes) {
    // A byte order mark wins over the declaration. The declaration is looked for only at the start
    // of the first 256 bytes, read as Latin-1, so `<?xml version="1.0" encoding="windows-1250"?>`
    // yields "windows-1250".
    if (const auto bom = QStringConverter::encodingForData(bytes); bom)
        return QStringConverter::nameForEncoding(*bom);
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*?\bencoding\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(bytes.left(256)));
    return match.hasMatch() ? match.captured(1).trimmed().toLatin1() : QByteArray("UTF-8");
}

// The first line (1-based) whose bytes are not valid in `encoding`; 0 when none is
// found line by line.
int firstUndecodableLine(const QByteArray& bytes, const QByteArray& encoding) {
    // Each line is decoded on its own with a new stateless decoder, so the first failing line is
    // the one reported. For encodings where a line break is not one '\n' byte, no line may fail,
    // hence the 0 result.
    int line = 1;
    for (const QByteArray& text : bytes.split('\n')) {
        QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(text); // decoding happens on conversion
        Q_UNUSED(decoded);
        if (decoder.hasError())
            return line;
        ++line;
    }
    return 0;
}

// Eight significant digits without trailing zeros: 210.0 is written "210" and 12.345678912 is
// written "12.345679", so finer digits do not survive a save.
QString numberText(double value) {
    return QString::number(value, 'g', 8);
}

// KeepAspect is written as "keep". The reader maps every value other than "none" and "stretch" to
// KeepAspect, so it reads back unchanged.
QString fitText(PictureFit fit) {
    switch (fit) {
    case PictureFit::None:
        return QStringLiteral("none");
    case PictureFit::Stretch:
        return QStringLiteral("stretch");
    case PictureFit::KeepAspect:
        break;
    }
    return QStringLiteral("keep");
}

// The inverse of readText's letter test, always in the order l, t, r, b.
QString frameText(const Frame& frame) {
    QString text;
    if (frame.left)
        text += QLatin1Char('l');
    if (frame.top)
        text += QLatin1Char('t');
    if (frame.right)
        text += QLatin1Char('r');
    if (frame.bottom)
        text += QLatin1Char('b');
    return text;
}

// Name, visibility and colour are written only when they differ from a default. A missing visible
// attribute reads back as true.
void writeGeometry(QXmlStreamWriter& xml, const ReportObject& object) {
    if (!object.name.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), object.name);
    xml.writeAttribute(QStringLiteral("left"), numberText(object.rectMm.left()));
    xml.writeAttribute(QStringLiteral("top"), numberText(object.rectMm.top()));
    xml.writeAttribute(QStringLiteral("width"), numberText(object.rectMm.width()));
    xml.writeAttribute(QStringLiteral("height"), numberText(object.rectMm.height()));
    if (!object.visible)
        xml.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    if (object.color != QColor(Qt::black))
        xml.writeAttribute(QStringLiteral("color"), object.color.name());
}

// Only fields differing from `base` are written, and the reader starts each object from the
// template's default font, so object fonts are stored as differences from it.
void writeFont(QXmlStreamWriter& xml, const FontSpec& font, const FontSpec& base) {
    if (font.family != base.family)
        xml.writeAttribute(QStringLiteral("font"), font.family);
    if (font.sizePt != base.sizePt)
        xml.writeAttribute(QStringLiteral("size"), numberText(font.sizePt));
    if (font.bold != base.bold)
        xml.writeAttribute(QStringLiteral("bold"),
                           font.bold ? QStringLiteral("1") : QStringLiteral("0"));
    if (font.italic != base.italic)
        xml.writeAttribute(QStringLiteral("italic"),
                           font.italic ? QStringLiteral("1") : QStringLiteral("0"));
    if (font.underline != base.underline)
        xml.writeAttribute(QStringLiteral("underline"),
                           font.underline ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeObject(QXmlStreamWriter& xml, const ReportObject& object, const FontSpec& baseFont) {
    switch (object.kind) {
    case ObjectKind::Text:
        xml.writeStartElement(QStringLiteral("text"));
        writeGeometry(xml, object);
        writeFont(xml, object.font, baseFont);
        // Left alignment, markup off and growing are the reader's defaults, so they are omitted.
        if (object.align != HAlign::Left)
            xml.writeAttribute(QStringLiteral("align"), alignName(object.align));
        if (object.markup)
            xml.writeAttribute(QStringLiteral("markup"), QStringLiteral("1"));
        if (!object.canGrow)
            xml.writeAttribute(QStringLiteral("grow"), QStringLiteral("0"));
        // The frame width is written only with at least one side, because the reader uses it only
        // for drawing a frame.
        if (object.frame.any()) {
            xml.writeAttribute(QStringLiteral("frame"), frameText(object.frame));
            xml.writeAttribute(QStringLiteral("framewidth"), numberText(object.frame.widthMm));
        }
        // The text goes out escaped as character data, so markup in the text reads back as
        // characters, not child elements.
        xml.writeCharacters(object.text);
        xml.writeEndElement();
        break;
    case ObjectKind::Picture: {
        xml.writeStartElement(QStringLiteral("picture"));
        writeGeometry(xml, object);
        xml.writeAttribute(QStringLiteral("fit"), fitText(object.fit));
        // A null picture leaves the element empty, which readPicture reads back as no picture.
        if (!object.picture.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            object.picture.save(&buffer, "PNG");
            xml.writeCharacters(QString::fromLatin1(png.toBase64()));
        }
        xml.writeEndElement();
        break;
    }
    case ObjectKind::Line:
        xml.writeStartElement(QStringLiteral("line"));
        writeGeometry(xml, object);
        xml.writeAttribute(QStringLiteral("thickness"), numberText(object.lineWidthMm));
        xml.writeEndElement();
        break;
    case ObjectKind::QrCode:
        xml.writeStartElement(QStringLiteral("qrcode"));
        writeGeometry(xml, object);
        xml.writeCharacters(object.text);
        xml.writeEndElement();
        break;
    }
}

} // namespace

// An unknown encoding name still yields the bytes decoded as UTF-8 alongside the error, so a
// caller can show the text.
TemplateText decodeTemplate(const QByteArray& bytes) {
    TemplateText result;
    result.encoding = declaredEncoding(bytes);
    QStringDecoder decoder(result.encoding.constData());
    if (!decoder.isValid()) {
        result.text = QString::fromUtf8(bytes);
        result.error = QStringLiteral("Wiersz 1: nieznane kodowanie znaków \"%1\".")
                           .arg(QString::fromLatin1(result.encoding));
        return result;
    }
    result.text = decoder.decode(bytes);
    if (decoder.hasError()) {
        const int line = firstUndecodableLine(bytes, result.encoding);
        result.error = QStringLiteral("Wiersz %1: plik nie jest zapisany w kodowaniu %2, które "
                                      "podaje jego nagłówek (albo UTF-8).")
                           .arg(line > 0 ? line : 1)
                           .arg(QString::fromLatin1(result.encoding));
    }
    return result;
}

// The encoding comes from the declaration inside the edited text, so changing the header changes
// how the file is saved. Characters outside that encoding are refused rather than replaced.
std::optional<QByteArray> encodeTemplate(const QString& text, QString* error) {
    const QByteArray encoding = declaredEncoding(text.left(256).toLatin1());
    QStringEncoder encoder(encoding.constData());
    if (!encoder.isValid()) {
        if (error)
            *error = QStringLiteral("Nieznane kodowanie znaków \"%1\" w nagłówku szablonu.")
                         .arg(QString::fromLatin1(encoding));
        return std::nullopt;
    }
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        if (error)
            *error = QStringLiteral("Tekstu szablonu nie da się zapisać w kodowaniu %1, które "
                                    "podaje jego nagłówek: zawiera znaki spoza tego kodowania.")
                         .arg(QString::fromLatin1(encoding));
        return std::nullopt;
    }
    return bytes;
}

TemplateLoadResult parseTemplateText(const QString& text) {
    // The same limit is applied to the text's character count as to the file's byte count.
    if (text.size() > kMaxTemplateBytes) {
        TemplateLoadResult result;
        result.error = tooLargeMessage(text.size());
        return result;
    }
    return TemplateReader(text).read();
}

TemplateLoadResult parseTemplate(const QByteArray& xml) {
    TemplateLoadResult result;
    // The size is checked before decoding, so an oversized file is never decoded.
    if (xml.size() > kMaxTemplateBytes) {
        result.error = tooLargeMessage(xml.size());
        return result;
    }
    const TemplateText decoded = decodeTemplate(xml);
    // A decoding fault is final: no partial template is built from a wrongly decoded text.
    if (!decoded.error.isEmpty()) {
        result.error = decoded.error;
        return result;
    }
    return parseTemplateText(decoded.text);
}

TemplateLoadResult readTemplateFile(const QString& path) {
    QFile file(path);
    TemplateLoadResult result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Nie można odczytać pliku szablonu \"%1\".").arg(path);
        return result;
    }
    // Never more than the limit is read: the file may be a device without an end.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.size() > kMaxTemplateBytes)
        result.error = tooLargeMessage(std::max(file.size(), qint64(bytes.size())));
    else
        result = parseTemplate(bytes);
    // Every failure after opening gets the path as a prefix. Warnings of a template that did load
    // are returned unchanged.
    if (!result.tmpl)
        result.error =
            QStringLiteral("Szablon \"%1\" nie daje się wczytać. %2").arg(path, result.error);
    return result;
}

QByteArray writeTemplate(const ReportTemplate& tmpl) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRootElement);
    // Version 1 is written, but the reader does not check any version attribute.
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!tmpl.name.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), tmpl.name);

    // The page is always written in full, even when it equals the default.
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("width"), numberText(tmpl.page.widthMm));
    xml.writeAttribute(QStringLiteral("height"), numberText(tmpl.page.heightMm));
    xml.writeAttribute(QStringLiteral("left"), numberText(tmpl.page.leftMm));
    xml.writeAttribute(QStringLiteral("top"), numberText(tmpl.page.topMm));
    xml.writeAttribute(QStringLiteral("right"), numberText(tmpl.page.rightMm));
    xml.writeAttribute(QStringLiteral("bottom"), numberText(tmpl.page.bottomMm));

    xml.writeEmptyElement(QStringLiteral("font"));
    xml.writeAttribute(QStringLiteral("family"), tmpl.defaultFont.family);
    xml.writeAttribute(QStringLiteral("size"), numberText(tmpl.defaultFont.sizePt));
    // Family and size are already written just above. Against a base of the same family and size,
    // only style flags that differ from FontSpec's own defaults are added.
    writeFont(xml, tmpl.defaultFont, FontSpec{tmpl.defaultFont.family, tmpl.defaultFont.sizePt});

    // Bands and their objects are written in order, and the reader appends them in file order, so
    // the order survives a round trip.
    for (const Band& band : tmpl.bands) {
        xml.writeStartElement(QStringLiteral("band"));
        xml.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind));
        if (!band.name.isEmpty())
            xml.writeAttribute(QStringLiteral("name"), band.name);
        xml.writeAttribute(QStringLiteral("height"), numberText(band.heightMm));
        if (band.canGrow)
            xml.writeAttribute(QStringLiteral("grow"), QStringLiteral("1"));
        if (!band.visible)
            xml.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
        for (const ReportObject& object : band.objects)
            writeObject(xml, object, tmpl.defaultFont);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool saveTemplateFile(const ReportTemplate& tmpl, const QString& path, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the existing template untouched.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(writeTemplate(tmpl)) >= 0 && file.commit())
        return true;
    // The same message is given whether opening, writing or committing failed.
    if (error)
        *error = QStringLiteral("Nie można zapisać szablonu \"%1\". Sprawdź, czy folder istnieje "
                                "i czy można w nim zapisywać.")
                     .arg(path);
    return false;
}

} // namespace kw::report
