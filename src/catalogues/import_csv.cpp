/*
 * Reads the bytes of a CSV file into an ImportTable. ReadCsv detects the encoding from a byte
 * order mark or a UTF-8 check. It rejects files whose first 64 KiB decode to mostly control
 * characters and takes the delimiter from the first two lines of that preview. It then decodes the
 * rest in 1 MiB chunks and feeds each chunk to CsvParser. The decoder and the parser both keep
 * their state between chunks, so a multi-byte character, a quoted field or a CR LF pair split
 * across a chunk boundary is read as if it were whole.
 */
#include "catalogues/import_csv.h"

#include <QStringDecoder>
#include <array>

namespace kw {

namespace {

constexpr QChar kQuote = u'"';
constexpr qsizetype kChunkBytes = 1024 * 1024;
// The start of the file that the delimiter and the binary check look at.
constexpr qsizetype kPreviewBytes = 64 * 1024;

constexpr std::array<char16_t, 10> kDelimiterCandidates = {u',', u';', u'#', u'\t', u'|',
                                                           u'@', u'*', u'-', u'+',  u'&'};

// `length` bytes from `at` on, fewer at the end.
QByteArrayView piece(QByteArrayView bytes, qsizetype at, qsizetype length) {
    return bytes.sliced(at, std::min(length, bytes.size() - at));
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

// The whole input is decoded in chunks, so no single huge string is built. Empty input counts as
// valid.
bool isValidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < bytes.size(); at += kChunkBytes) {
        (void)QString(decoder.decode(piece(bytes, at, kChunkBytes)));
        if (decoder.hasError())
            return false;
    }
    (void)QString(decoder.decode(QByteArrayView())); // an incomplete sequence at the end
    return !decoder.hasError();
}

// The Windows-1250 decoder is made by name and throws ImportFileError when the Qt build cannot
// provide it.
QStringDecoder decoderFor(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8);
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE);
    case TextEncoding::Windows1250:
        break;
    }
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid())
        throw ImportFileError(
            QStringLiteral("Ta instalacja nie potrafi odczytać plików w kodowaniu Windows-1250."));
    return decoder;
}

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

// The first `count` lines of `text`; a line break inside quotes does not end a line.
QVector<QStringView> firstLines(QStringView text, int count) {
    // A doubled quote toggles twice, so it leaves the quoted state as it was. Empty lines are
    // skipped, which also makes CR LF a single break, because the LF comes right after `start`.
    // The result is padded with empty views, so callers can always read `count` lines.
    QVector<QStringView> lines;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && lines.size() < count; ++i) {
        const QChar c = text[i];
        if (c == kQuote) {
            quoted = !quoted;
        } else if (!quoted && isLineEnd(c)) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (lines.size() < count && start < text.size())
        lines.append(text.mid(start));
    while (lines.size() < count)
        lines.append(QStringView());
    return lines;
}

// Delimiters inside quoted fields are not counted: a,"b,c",d has two commas outside quotes.
int countOutsideQuotes(QStringView line, QChar wanted) {
    int count = 0;
    bool quoted = false;
    for (QChar c : line) {
        if (c == kQuote)
            quoted = !quoted;
        else if (!quoted && c == wanted)
            ++count;
    }
    return count;
}

// Text made by a program has few control characters; a binary file decoded as text has
// many (and replacement characters where its bytes are no text at all).
bool looksBinary(QStringView preview) {
    // More than a tenth of the characters must be odd: 101 odd characters in 1000 mark the text as
    // binary, while 100 do not. An empty preview counts as text.
    qsizetype odd = 0;
    for (QChar c : preview) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFD)
            ++odd;
    }
    return odd * 10 > preview.size();
}

// Splits decoded text fed in pieces into the table.
class CsvParser {
public:
    // The first row is begun here, so the table always has a row open while text is fed.
    CsvParser(ImportTable& table, QChar delimiter)
        : table_(table)
        , delimiter_(delimiter) {
        table_.beginRow();
    }

    void feed(QStringView text) {
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            // A CR at the end of one chunk sets skipLineFeed_, so an LF that starts the next chunk
            // is dropped instead of making an empty line.
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (c == u'\n') {
                    ++i;
                    continue;
                }
            }
            switch (state_) {
            case State::FieldStart:
                // A delimiter at the start of a field falls through to Unquoted. There takeRun
                // stops at once and unquotedSpecial ends an empty cell.
                if (c == kQuote || isLineEnd(c)) {
                    ++i;
                    if (c == kQuote)
                        state_ = State::Quoted;
                    else
                        endLine(c);
                    break;
                }
                state_ = State::Unquoted;
                [[fallthrough]];
            case State::Unquoted:
                i = takeRun(text, i, false);
                if (i < text.size())
                    unquotedSpecial(text[i++]);
                break;
            case State::Quoted:
                i = takeRun(text, i, true);
                if (i < text.size())
                    quotedSpecial(text[i++]);
                break;
            // After a quote inside a quoted field, a second quote is a literal quote, and a
            // delimiter or line end closes the field. Anything else continues the field unquoted,
            // so "ab"c gives abc.
            case State::QuoteInQuoted:
                ++i;
                if (c == kQuote) {
                    table_.appendToCell(kQuote);
                    state_ = State::Quoted;
                } else if (c == delimiter_ || isLineEnd(c)) {
                    unquotedSpecial(c);
                } else {
                    // Text after the closing quote belongs to the same field.
                    table_.appendToCell(c);
                    state_ = State::Unquoted;
                }
                break;
            }
        }
    }

    // A last line without a line break still gets its final cell; for example, "a,b" at the end of
    // the file ends the cell "b". After a final line break the state is FieldStart with no cells,
    // so no empty cell is added before the row is ended.
    void finish() {
        if (state_ != State::FieldStart || cells_ > 0)
            endCell();
        table_.endRow();
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    // Appends the plain characters from `i` on; returns where a special one stands.
    qsizetype takeRun(QStringView text, qsizetype i, bool quoted) {
        const qsizetype start = i;
        while (i < text.size()) {
            const QChar c = text[i];
            // Quotes inside an unquoted field are plain text, and only the delimiter ends that
            // field; in a quoted field only a quote does. A line end stops both kinds.
            if (isLineEnd(c) || (quoted ? c == kQuote : c == delimiter_))
                break;
            ++i;
        }
        if (i > start)
            table_.appendToCell(text.mid(start, i - start));
        return i;
    }

    void unquotedSpecial(QChar c) {
        if (c == delimiter_) {
            endCell();
            state_ = State::FieldStart;
            return;
        }
        endLine(c);
    }

    // In a quoted field, a CR, an LF or a CR LF pair each becomes one LF in the cell.
    void quotedSpecial(QChar c) {
        if (c == kQuote) {
            state_ = State::QuoteInQuoted;
            return;
        }
        // A line break inside quotes is kept as one LF, whatever the file used.
        table_.appendToCell(QChar(u'\n'));
        skipLineFeed_ = c == u'\r';
    }

    // An empty line adds no row but still sets skipLineFeed_ for its CR. After a trailing
    // delimiter, as in "a,\n", cells_ is 1, so the line ends with an empty last cell.
    void endLine(QChar lineEnd) {
        skipLineFeed_ = lineEnd == u'\r';
        if (state_ == State::FieldStart && cells_ == 0)
            return; // an empty line
        endCell();
        table_.endRow();
        table_.beginRow();
        cells_ = 0;
        state_ = State::FieldStart;
    }

    void endCell() {
        table_.endCell();
        ++cells_;
    }

    ImportTable& table_;
    QChar delimiter_;
    State state_ = State::FieldStart;
    bool skipLineFeed_ = false;
    // The number of cells ended in the current row. Together with state_, it tells an empty line
    // from a line holding one empty field.
    int cells_ = 0;
};

} // namespace

// The byte order marks are checked in the order UTF-8, UTF-16 LE, UTF-16 BE. Without one, bytes
// that decode as UTF-8 are taken as UTF-8 and anything else as Windows-1250, so pure ASCII counts
// as UTF-8.
TextEncoding DetectTextEncoding(QByteArrayView bytes, qsizetype* bomLength) {
    qsizetype bom = 0;
    TextEncoding encoding = TextEncoding::Windows1250;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        bom = 3;
        encoding = TextEncoding::Utf8;
    } else if (startsWith(bytes, {0xFF, 0xFE})) {
        bom = 2;
        encoding = TextEncoding::Utf16LE;
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        bom = 2;
        encoding = TextEncoding::Utf16BE;
    } else if (isValidUtf8(bytes)) {
        encoding = TextEncoding::Utf8;
    }
    if (bomLength)
        *bomLength = bom;
    return encoding;
}

// The first pass takes a candidate that appears equally often, and at least once, in both lines.
// The highest count wins, and a tie goes to the earlier candidate. For example, "a;b;c" and
// "1;2,5;3" give ';' counts of 2 and 2, while ',' has 0 and 1, so ';' wins. A one-line file never
// passes this pass, because its second line is empty.
QChar DetectCsvDelimiter(QStringView firstLine, QStringView secondLine) {
    int best = -1;
    int bestCount = 0;
    for (int i = 0; i < int(kDelimiterCandidates.size()); ++i) {
        const QChar c = kDelimiterCandidates[i];
        const int first = countOutsideQuotes(firstLine, c);
        if (first > bestCount && first == countOutsideQuotes(secondLine, c)) {
            best = i;
            bestCount = first;
        }
    }
    if (best >= 0)
        return kDelimiterCandidates[best];
    // The second pass, used when no candidate is consistent, takes the highest count in either
    // line. When no candidate appears at all, best stays -1 and the comma, first in the list, is
    // returned.
    for (int i = 0; i < int(kDelimiterCandidates.size()); ++i) {
        const QChar c = kDelimiterCandidates[i];
        const int count =
            std::max(countOutsideQuotes(firstLine, c), countOutsideQuotes(secondLine, c));
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return kDelimiterCandidates[std::max(best, 0)];
}

ImportTable ReadCsv(QByteArrayView bytes) {
    qsizetype bom = 0;
    const TextEncoding encoding = DetectTextEncoding(bytes, &bom);
    // The BOM is cut off so that neither decoder sees it.
    bytes = bytes.sliced(bom);

    // The preview has its own decoder, so the main decoder starts fresh from the first byte.
    QStringDecoder previewDecoder = decoderFor(encoding);
    const QString preview = previewDecoder.decode(piece(bytes, 0, kPreviewBytes));
    if (looksBinary(preview))
        throw ImportFileError(QStringLiteral("Plik nie jest plikiem tekstowym CSV."));
    const QVector<QStringView> lines = firstLines(preview, 2);

    ImportTable table;
    table.setDelimited(true);
    // The reserve estimates the number of characters: about one per byte for UTF-8 and
    // Windows-1250, one per two bytes for UTF-16.
    table.reserveText(encoding == TextEncoding::Utf8 || encoding == TextEncoding::Windows1250
                          ? bytes.size()
                          : bytes.size() / 2);
    CsvParser parser(table, DetectCsvDelimiter(lines[0], lines[1]));
    QStringDecoder decoder = decoderFor(encoding);
    for (qsizetype at = 0; at < bytes.size(); at += kChunkBytes)
        parser.feed(QString(decoder.decode(piece(bytes, at, kChunkBytes))));
    // The empty decode flushes what the decoder still holds, and then the parser's finish closes
    // the last row.
    parser.feed(QString(decoder.decode(QByteArrayView())));
    parser.finish();
    return table;
}

} // namespace kw
