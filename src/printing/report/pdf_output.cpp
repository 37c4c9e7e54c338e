/*
 * Renders a laid-out report to PDF bytes with QPdfWriter, then edits those bytes. The pages are
 * painted in turn, and the progress callback may stop the export, which then yields empty bytes.
 * Once the writer has finished, the creation date is overwritten in place from the program's
 * clock. An incremental update is then appended, with a full information dictionary and the font
 * dictionaries renamed with their subset tags. writePdf passes the bytes through a FileSet, so a
 * stopped or failed export leaves no file.
 */
#include "printing/report/output_common.h"
#include "printing/report/report_output.h"

#include "core/clock.h"

#include <QBuffer>
#include <QHash>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace kw::report {

namespace {

// Dots per inch; at 25.4 mm per inch this is about 47.24 device units per millimetre for painting.
constexpr int kPdfResolution = 1200;

// A PDF text string in UTF-16BE, so Polish letters survive.
QByteArray pdfTextString(const QString& text) {
    // FEFF marks the hex string as UTF-16BE, and each QChar becomes four hex digits: "ł" (U+0142)
    // gives "0142". Characters beyond the BMP are already two surrogate QChars, as UTF-16BE needs.
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QString xmlEscaped(const QString& text) {
    // Escapes <, >, & and " so the values stay character data inside the XMP elements they are
    // placed in.
    return text.toHtmlEscaped();
}

QByteArray xmpMetadata(const PdfInfo& info) {
    // The four values fill %1 to %4 in one arg call, so a % sign inside a title is not expanded
    // again.
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
               "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
               "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
               "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt>"
               "</dc:description>"
               "<xmp:CreatorTool>%4</xmp:CreatorTool>"
               "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
        .arg(xmlEscaped(info.title), xmlEscaped(info.author), xmlEscaped(info.subject),
             xmlEscaped(info.creator))
        .toUtf8();
}

// One object of an incremental update: its number and its new body.
struct UpdatedObject {
    int number;
    QByteArray body;
};

// The PDF name that starts after `at` (blanks skipped): "DejaVuSans" for " /DejaVuSans".
QByteArray pdfNameAt(const QByteArray& pdf, qsizetype at, qsizetype* nameStart = nullptr) {
    // Spaces and line breaks before the slash are skipped; anything else there means no name and
    // an empty result.
    while (at < pdf.size() && (pdf[at] == ' ' || pdf[at] == '\n' || pdf[at] == '\r'))
        ++at;
    if (at >= pdf.size() || pdf[at] != '/')
        return {};
    const qsizetype start = ++at;
    // A name ends at whitespace or at a character that begins another token.
    static const QByteArray delimiters(" \t\r\n/<>[]()");
    while (at < pdf.size() && !delimiters.contains(pdf[at]))
        ++at;
    // The offset just past the slash, which the caller uses to replace the name where it stands.
    if (nameStart)
        *nameStart = start;
    return pdf.mid(start, at - start);
}

bool isSubsetTag(const QByteArray& name) {
    // A subset tag is six capital letters and a plus before the name: "ABCDEF+Foo" passes,
    // "abcdef+Foo" and "ABCDE+Foo" do not; the size check also needs at least one character of
    // name.
    if (name.size() < 8 || name[6] != '+')
        return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Qt names an embedded font subset with its subset tag in the font descriptor only
// ("/FontName /AAAAAA+DejaVuSans"); the font dictionaries say "/BaseFont /DejaVuSans",
// so readers take the fonts for whole ones. Returns those dictionaries with the tagged
// name.
std::vector<UpdatedObject> taggedFontDictionaries(const QByteArray& pdf) {
    // Keyed by the name without its 7-character tag, so the /BaseFont lookups below find it.
    QHash<QByteArray, QByteArray> tagged; // name -> tag+name
    for (qsizetype at = pdf.indexOf("/FontName"); at >= 0; at = pdf.indexOf("/FontName", at + 1)) {
        // 9 is the length of "/FontName"; the name is read from just after the key.
        const QByteArray name = pdfNameAt(pdf, at + 9);
        if (isSubsetTag(name))
            tagged.insert(name.mid(7), name);
    }
    std::vector<UpdatedObject> updated;
    // The loop does not run at all when no subset tag was found.
    for (qsizetype at = pdf.indexOf("/BaseFont"); at >= 0 && !tagged.isEmpty();
         at = pdf.indexOf("/BaseFont", at + 1)) {
        qsizetype nameStart = 0;
        const QByteArray name = pdfNameAt(pdf, at + 9, &nameStart);
        // The object holding this key is taken as the nearest " 0 obj" before it, ending at the
        // next "endobj" after it.
        const qsizetype objectKeyword = pdf.lastIndexOf(" 0 obj", at);
        const qsizetype end = pdf.indexOf("endobj", at);
        if (!tagged.contains(name) || objectKeyword < 0 || end < 0)
            continue;
        qsizetype numberStart = objectKeyword;
        // Walks back over the digits before " 0 obj" to find the object number.
        while (numberStart > 0 && pdf[numberStart - 1] >= '0' && pdf[numberStart - 1] <= '9')
            --numberStart;
        // 6 is the length of " 0 obj".
        const qsizetype bodyStart = objectKeyword + 6;
        QByteArray body = pdf.mid(bodyStart, end - bodyStart);
        // Objects with no number before the keyword, and any whose body holds a stream, are left
        // unchanged.
        if (numberStart == objectKeyword || body.contains("stream"))
            continue;
        // nameStart is an offset in the whole file, so subtracting bodyStart gives its place in
        // the body. "DejaVuSans" becomes "AAAAAA+DejaVuSans", 7 bytes longer, which is harmless
        // because the object is written anew in the update.
        body.replace(nameStart - bodyStart, name.size(), tagged.value(name));
        updated.push_back(
            {pdf.mid(numberStart, objectKeyword - numberStart).toInt(), body.trimmed()});
    }
    return updated;
}

// QPdfWriter sets only the title and creator of the document information. This adds
// an incremental update with a complete information dictionary (title, author,
// subject, creator) that replaces the first one, and with the objects in `updated`.
bool appendUpdate(QByteArray& pdf, const PdfInfo& info, const std::vector<UpdatedObject>& updated) {
    // The lazy match takes the last trailer's dictionary and its startxref offset, anchored at the
    // end of the file.
    static const QRegularExpression trailerRe(
        QStringLiteral(R"(trailer\s*<<(.*?)>>\s*startxref\s*(\d+)\s*%%EOF\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    // Only the last 1024 bytes are searched; a trailer not within them means no update is added.
    const auto trailer = trailerRe.match(QString::fromLatin1(pdf.right(1024)));
    if (!trailer.hasMatch())
        return false;
    static const QRegularExpression sizeRe(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression rootRe(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))"));
    const auto size = sizeRe.match(trailer.captured(1));
    const auto root = rootRe.match(trailer.captured(1));
    // Without /Size or /Root nothing is appended, and the file stays as the writer made it.
    if (!size.hasMatch() || !root.hasMatch())
        return false;
    // The new information dictionary takes the next free object number: /Size 42 gives object 42
    // and a new /Size of 43.
    const int infoObject = size.captured(1).toInt();
    const QByteArray created =
        "D:" + clock().now().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();

    // Ensures the first added object starts on its own line, so each recorded offset is where its
    // "N 0 obj" begins.
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    QByteArray xref;
    for (const UpdatedObject& object : updated) {
        // A one-entry subsection per object: a 10-digit byte offset, generation 00000 and "n" for
        // in use, padded to 20 bytes with a space and newline.
        xref += QByteArray::number(object.number) + " 1\n" +
                QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(object.number) + " 0 obj\n" + object.body + "\nendobj\n";
    }
    xref += QByteArray::number(infoObject) + " 1\n" +
            QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(infoObject) + " 0 obj\n<<\n/Title " + pdfTextString(info.title) +
           "\n/Author " + pdfTextString(info.author) + "\n/Subject " + pdfTextString(info.subject) +
           "\n/Creator " + pdfTextString(info.creator) + "\n/Producer " +
           pdfTextString(info.creator) + "\n/CreationDate (" + created + ")\n>>\nendobj\n";
    const qsizetype xrefOffset = pdf.size();
    pdf += "xref\n" + xref;
    // /Prev chains this cross-reference to the earlier one, and /Root is kept. The font objects
    // already exist below /Size, so the new /Size only needs to cover the information object.
    pdf += "trailer\n<<\n/Size " + QByteArray::number(infoObject + 1) + "\n/Root " +
           root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(infoObject) +
           " 0 R\n/Prev " + trailer.captured(2).toLatin1() + "\n>>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return true;
}

// QPdfWriter stamps its information dictionary with the system's time,
// "/CreationDate (D:yyyyMMddhhmmssZ)". The same digits from the program's clock take
// their place (the length stays, so every offset of the file stays right): the same
// pages give the same bytes, the export and an e-mail's attachment alike.
void stampCreationDate(QByteArray& pdf) {
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    // UTC, to match the 'Z' that follows the writer's digits.
    const QByteArray digits =
        clock().now().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    // The digits are replaced only when a 'Z' follows exactly where the writer's 14 digits end;
    // any other form leaves the file unchanged.
    if (at < 0 || pdf.size() < at + key.size() + digits.size() + 1 ||
        pdf.at(at + key.size() + digits.size()) != 'Z')
        return;
    pdf.replace(at + key.size(), digits.size(), digits);
}

} // namespace

QByteArray pdfBytes(const LaidOutReport& report, const PdfInfo& info,
                    const PageProgress& progress) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer before the buffer is closed.
        // That is when the PDF's closing parts are written, and the byte edits below need them.
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageSize(
            QPageSize(QSizeF(report.page.widthMm, report.page.heightMm), QPageSize::Millimeter));
        // Zero margins, because item positions are measured from the page's own corner with the
        // margins already included.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        writer.setDocumentXmpMetadata(xmpMetadata(info));
        QPainter painter(&writer);
        const double ppm = kPdfResolution / 25.4;
        for (int page = 0; page < report.pageCount(); ++page) {
            // The writer opens with a first page, so a new page is started only between pages.
            if (page > 0)
                writer.newPage();
            paintPage(painter, report, page, ppm, false);
            // A stop from the progress callback returns empty bytes, which writePdf takes as the
            // sign to write nothing.
            if (!detail::pageDone(progress, page + 1, report.pageCount()))
                return {};
        }
    }
    buffer.close();
    // Only the first /CreationDate is stamped. It runs before the update is appended, so the
    // search finds the writer's dictionary and not the one added below.
    stampCreationDate(pdf);
    // appendUpdate's result is not checked: when it finds no trailer, the writer's bytes are
    // returned with only their date stamped.
    appendUpdate(pdf, info, taggedFontDictionaries(pdf));
    return pdf;
}

WriteResult writePdf(const LaidOutReport& report, const QString& path, const PdfInfo& info,
                     const PageProgress& progress) {
    detail::FileSet files;
    // When the file cannot be opened, open has already recorded the error and no PDF is made.
    if (QSaveFile* file = files.open(path)) {
        const QByteArray pdf = pdfBytes(report, info, progress);
        // Empty bytes come from a stop by the progress callback; stop makes the set write nothing
        // and report no error.
        if (pdf.isEmpty())
            files.stop();
        else if (file->write(pdf) < 0)
            files.fail(path);
    }
    // commitAll runs in every case; a stopped or failed set renames no file.
    files.commitAll();
    return files.result();
}

} // namespace kw::report
