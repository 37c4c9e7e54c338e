/*
 * Reads XML incrementally: add() appends each piece to pending_, converting a UTF-16 part to UTF-8
 * once its byte order mark is seen, and scan() walks pending_, handing each '<' to scanMarkup and
 * everything else to scanText. Each scanner returns the position after what it read, kMore to wait
 * for more bytes, or kBroken to fail. scan() then drops the consumed bytes, so pending_ keeps only
 * an unfinished construct, which is read again from its start next time. The open_ stack checks
 * end tags and the single root; attributes_ and decoded_ are reused buffers whose views are valid
 * only during the event callback. finish() must follow the last add() to deliver trailing text and
 * check that the document is complete.
 */
#include "catalogues/xml_scanner.h"

#include <QString>

namespace kw {
namespace {

// Both are negative, so they can never be mistaken for a position.
constexpr qsizetype kMore = -1;
constexpr qsizetype kBroken = -2;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A byte that cannot be part of a name.
bool endsName(char c) {
    return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<' || c == '&' || c == '"' ||
           c == '\'' || c == '\0';
}

// "x:Row" gives "Row"; a name without a colon is returned whole.
QByteArrayView localName(QByteArrayView name) {
    const qsizetype colon = name.lastIndexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

// Example: U+00E9 is below 0x800, so it becomes 0xC0|(0xE9>>6) = 0xC3 followed by 0x80|(0xE9&0x3F)
// = 0xA9.
void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// "&...;" at the start of `written` appended to `out` as UTF-8; the length of the
// reference, or 0 when it is not one this reader knows.
qsizetype appendReference(QByteArrayView written, QByteArray& out) {
    const qsizetype semicolon = written.indexOf(';');
    // The semicolon must leave a name of at least one byte ("&lt;" has it at 3), and names longer
    // than eleven bytes are refused.
    if (semicolon < 2 || semicolon > 12)
        return 0;
    const QByteArrayView name = written.sliced(1, semicolon - 1);
    static const struct {
        const char* name;
        char c;
    } predefined[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : predefined)
        if (name == entity.name) {
            out.append(entity.c);
            return semicolon + 1;
        }
    // The name is never empty here, because the semicolon stands at 2 or later.
    if (name.front() != '#')
        return 0;
    // Only a lowercase 'x' marks hexadecimal: "&#x41;" gives digits "41" in base 16, which is 'A',
    // and returns 6. "&#X41;" leaves "X41", which fails to parse and is refused.
    const bool hex = name.size() > 1 && name[1] == 'x';
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    bool ok = false;
    const uint code = digits.isEmpty() ? 0 : digits.toUInt(&ok, hex ? 16 : 10);
    // Characters XML allows: no NUL, no surrogate halves, nothing past U+10FFFF.
    if (!ok || code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
        digits.front() == '+' || digits.front() == '-')
        return 0;
    appendUtf8(out, char32_t(code));
    return semicolon + 1;
}

// `written` with its references replaced and its line ends made "\n" (in an attribute
// value every line end and tab counts as a space); false on an unknown reference.
bool decode(QByteArrayView written, QByteArray& out, bool attribute) {
    // "a\r\nb" becomes "a\nb", or "a b" in an attribute. A lone '\r' also counts as one line end.
    out.clear();
    for (qsizetype i = 0; i < written.size();) {
        const char c = written[i];
        if (c == '&') {
            const qsizetype length = appendReference(written.sliced(i), out);
            if (length == 0)
                return false;
            i += length;
        } else if (c == '\r') {
            out.append(attribute ? ' ' : '\n');
            i += i + 1 < written.size() && written[i + 1] == '\n' ? 2 : 1;
        } else {
            out.append(attribute && (c == '\n' || c == '\t') ? ' ' : c);
            ++i;
        }
    }
    return true;
}

// When this is false, callers pass the written bytes on as they are, with no copy into decoded_.
bool needsDecoding(QByteArrayView written, bool attribute) {
    for (const char c : written)
        if (c == '&' || c == '\r' || (attribute && (c == '\n' || c == '\t')))
            return true;
    return false;
}

} // namespace

QByteArrayView XmlAttributes::writtenValue(QByteArrayView localName) const {
    // The first attribute with this local name wins; an absent one gives an empty view.
    for (const Written& attribute : written_)
        if (attribute.localName == localName)
            return attribute.value;
    return {};
}

// The decode result is not checked here because scanStartTag already refused any tag whose values
// fail to decode.
QByteArray XmlAttributes::value(QByteArrayView localName) const {
    const QByteArrayView written = writtenValue(localName);
    if (!needsDecoding(written, true))
        return written.toByteArray();
    QByteArray out;
    decode(written, out, true); // checked when the tag was read
    return out;
}

bool XmlScanner::add(QByteArrayView piece) {
    if (failed_)
        return false;
    // Nothing is scanned until at least 3 bytes have come, so a 3-byte UTF-8 byte order mark can
    // be recognised even when it is split across pieces.
    if (!begun_ && pending_.size() + piece.size() < 3) {
        pending_.append(piece); // too little to tell the encoding yet
        return true;
    }
    if (!begun_) {
        // The first bytes are moved into pending_ here, and piece is emptied so the append below
        // does not add them a second time.
        pending_.append(piece);
        piece = {};
        begun_ = true;
        const QByteArrayView start(pending_);
        if (start.startsWith("\xEF\xBB\xBF")) {
            pending_.remove(0, 3);
        } else if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
            // The decoder keeps its state between calls, so a character split between two pieces
            // is completed by the next one.
            utf16_.emplace(QStringDecoder::Utf16);
            const QByteArray bytes = std::exchange(pending_, {});
            pending_ = QString(utf16_->decode(bytes)).toUtf8();
        }
    }
    if (utf16_)
        pending_.append(QString(utf16_->decode(piece)).toUtf8());
    else
        pending_.append(piece);
    return scan(false);
}

bool XmlScanner::finish() {
    // A document with no bytes at all still fails below, because no root element was seen.
    if (!begun_)
        begun_ = true;
    // Failure is sticky: any later add() returns false at once. Bytes left in pending_ mean
    // unfinished markup, such as a tag cut short.
    if (failed_ || !scan(true) || !pending_.isEmpty() || !open_.empty() || !rootSeen_)
        failed_ = true;
    return !failed_;
}

bool XmlScanner::scan(bool last) {
    qsizetype at = 0;
    while (at < pending_.size()) {
        // Example: with "<a>te" and last false, scanMarkup returns 3, scanText finds no '<' and
        // returns kMore, and pending_ keeps only "te".
        const qsizetype next = pending_[at] == '<' ? scanMarkup(at) : scanText(at, last);
        if (next == kBroken) {
            failed_ = true;
            return false;
        }
        if (next == kMore)
            break;
        at = next;
    }
    pending_.remove(0, at);
    return true;
}

qsizetype XmlScanner::scanText(qsizetype from, bool last) {
    qsizetype to = pending_.indexOf('<', from);
    // Without last, text that runs to the end of the buffer waits, since its end is not yet known;
    // with last, the rest is text.
    if (to < 0) {
        if (!last)
            return kMore;
        to = pending_.size();
    }
    const QByteArrayView written = QByteArrayView(pending_).sliced(from, to - from);
    if (open_.empty()) {
        // Outside the root element only white space may stand.
        for (const char c : written)
            if (!isSpace(c))
                return kBroken;
        return to;
    }
    return deliverText(written) ? to : kBroken;
}

bool XmlScanner::deliverText(QByteArrayView written) {
    // Plain text is delivered as a view into pending_, and decoded text as one into decoded_, so
    // neither may be kept after the callback returns.
    if (!needsDecoding(written, false)) {
        if (events_.text)
            events_.text(written);
        return true;
    }
    if (!decode(written, decoded_, false))
        return false;
    if (events_.text)
        events_.text(decoded_);
    return true;
}

qsizetype XmlScanner::skipPast(qsizetype from, QByteArrayView terminator) {
    const qsizetype found = pending_.indexOf(terminator, from);
    return found < 0 ? kMore : found + terminator.size();
}

qsizetype XmlScanner::scanMarkup(qsizetype from) {
    const QByteArrayView rest = QByteArrayView(pending_).sliced(from);
    static constexpr QByteArrayView cdata = "<![CDATA[";
    // One byte after '<' is not enough to tell what kind of markup follows. A processing
    // instruction is skipped wherever it stands, inside the root element or outside it.
    if (rest.size() < 2)
        return kMore;
    if (rest[1] == '?')
        return skipPast(from + 2, "?>");
    if (rest[1] == '/')
        return scanEndTag(from);
    if (rest[1] != '!')
        return scanStartTag(from);
    // Waits while rest is still a prefix of "<![CDATA[", or when fewer than 4 bytes are present,
    // as in "<!-" before "<!--" is complete.
    if (rest.size() < 4 || (rest.size() < cdata.size() && cdata.startsWith(rest)))
        return kMore;
    if (rest.startsWith("<!--"))
        return skipPast(from + 4, "-->");
    if (!rest.startsWith(cdata) || open_.empty())
        return kBroken; // a document type, or CDATA outside the root element
    const qsizetype end = pending_.indexOf("]]>", from + cdata.size());
    if (end < 0)
        return kMore;
    const qsizetype start = from + cdata.size();
    // CDATA is delivered as written, with no reference decoding, and always in one piece.
    if (events_.text)
        events_.text(QByteArrayView(pending_).sliced(start, end - start));
    return end + 3;
}

qsizetype XmlScanner::scanStartTag(qsizetype from) {
    const QByteArrayView data(pending_);
    qsizetype i = from + 1;
    while (i < data.size() && !endsName(data[i]))
        ++i;
    const QByteArrayView name = data.sliced(from + 1, i - from - 1);
    // An empty name ("<>", "< a") is refused. A name that runs to the end of the buffer falls
    // through to the loop, which waits for more bytes.
    if (i < data.size() && name.isEmpty())
        return kBroken;
    // A tag that waited is scanned again from its '<', so the attributes are gathered afresh each
    // time.
    attributes_.clear();
    for (;;) {
        const qsizetype beforeSpace = i;
        while (i < data.size() && isSpace(data[i]))
            ++i;
        if (i >= data.size())
            return kMore;
        if (data[i] == '>' || data[i] == '/')
            break;
        // Example: in <a b="1"c="2"> the second attribute follows the quote directly and is
        // refused.
        if (i == beforeSpace)
            return kBroken; // attributes are set apart by white space
        const qsizetype nameStart = i;
        while (i < data.size() && !endsName(data[i]))
            ++i;
        const QByteArrayView attribute = data.sliced(nameStart, i - nameStart);
        while (i < data.size() && isSpace(data[i]))
            ++i;
        // Waits until the byte after the name and its spaces is present, so that '=' can be
        // checked.
        if (i + 1 >= data.size())
            return kMore;
        if (attribute.isEmpty() || data[i] != '=')
            return kBroken;
        ++i;
        while (i < data.size() && isSpace(data[i]))
            ++i;
        if (i >= data.size())
            return kMore;
        const char quote = data[i];
        if (quote != '"' && quote != '\'')
            return kBroken;
        // The value ends at the next matching quote, so the other quote may appear inside it.
        const qsizetype valueEnd = pending_.indexOf(quote, i + 1);
        if (valueEnd < 0)
            return kMore;
        const QByteArrayView value = data.sliced(i + 1, valueEnd - i - 1);
        // References are checked here, and any that fails refuses the whole tag.
        if (value.contains('<') || (needsDecoding(value, true) && !decode(value, decoded_, true)))
            return kBroken;
        // Namespace declarations are dropped. Each attribute is kept as views into pending_, which
        // stay valid only until the consumed bytes are removed.
        if (attribute != "xmlns" && !attribute.startsWith("xmlns:"))
            attributes_.push_back({localName(attribute), value});
        i = valueEnd + 1;
    }
    const bool empty = data[i] == '/';
    // For "<a/>" the element gets its start and end events at once, and scanning resumes after
    // "/>".
    if (empty && i + 1 >= data.size())
        return kMore;
    if (empty && data[i + 1] != '>')
        return kBroken;
    // rootSeen_ is set only after this check, so the second top-level element is the one refused.
    if (open_.empty() && rootSeen_)
        return kBroken; // a second root element
    rootSeen_ = true;
    const QByteArrayView local = localName(name);
    if (events_.start)
        events_.start(local, XmlAttributes(attributes_));
    if (empty) {
        if (events_.end)
            events_.end(local);
        return i + 2;
    }
    // The full prefixed name is copied, because pending_ shrinks; an end tag must repeat the same
    // prefix to match.
    open_.push_back(name.toByteArray());
    return i + 1;
}

qsizetype XmlScanner::scanEndTag(qsizetype from) {
    const qsizetype close = pending_.indexOf('>', from);
    if (close < 0)
        return kMore;
    // Spaces around the name are dropped, so "</a >" closes "a".
    const QByteArrayView name =
        QByteArrayView(pending_).sliced(from + 2, close - from - 2).trimmed();
    if (open_.empty() || name != open_.back())
        return kBroken;
    open_.pop_back();
    if (events_.end)
        events_.end(localName(name));
    return close + 1;
}

} // namespace kw
