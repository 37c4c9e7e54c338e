#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>
#include <functional>
#include <optional>
#include <vector>

namespace kw {

// The attributes of one start tag, looked up by their local names (any prefix); the
// namespace declarations are not among them. Valid during the start event only.
class XmlAttributes {
public:
    struct Written {
        QByteArrayView localName;
        QByteArrayView value; // as written, between the quotes
    };
    explicit XmlAttributes(const std::vector<Written>& written)
        : written_(written) {}
    // The value with its references replaced; empty when the attribute is absent.
    QByteArray value(QByteArrayView localName) const;
    // The value as written: for values that hold no references (numbers, cell names).
    QByteArrayView writtenValue(QByteArrayView localName) const;

private:
    const std::vector<Written>& written_;
};

// A streaming reader of the XML parts of a workbook, byte by byte in UTF-8 (a part in
// UTF-16 with its byte order mark is converted first): elements by their local names,
// texts with their references replaced and line ends as "\n", CDATA as text; comments and
// processing instructions are passed over. Anything else makes the document not
// well-formed: a document type, an end tag that does not close the open element, a
// reference it does not know, text outside the root element, a document cut short.
// No entity is ever expanded beyond the five predefined ones and character references.
class XmlScanner {
public:
    struct Events {
        std::function<void(QByteArrayView name, const XmlAttributes& attributes)> start;
        std::function<void(QByteArrayView name)> end;
        // UTF-8; one text may come in several pieces.
        std::function<void(QByteArrayView text)> text;
    };
    explicit XmlScanner(Events events)
        : events_(std::move(events)) {}

    // Reads the next piece of the document; false once it is found not well-formed.
    bool add(QByteArrayView piece);
    // Whether the whole document has been read and is well-formed.
    bool finish();

private:
    bool scan(bool last);
    // Each returns the position after what it read, -1 when the piece ends first (more
    // is needed) and -2 when the document is not well-formed.
    qsizetype scanText(qsizetype from, bool last);
    qsizetype scanMarkup(qsizetype from);
    qsizetype scanStartTag(qsizetype from);
    qsizetype scanEndTag(qsizetype from);
    qsizetype skipPast(qsizetype from, QByteArrayView terminator);
    bool deliverText(QByteArrayView written);

    Events events_;
    QByteArray pending_; // the part of the document not yet read
    std::vector<QByteArray> open_;
    std::vector<XmlAttributes::Written> attributes_;
    QByteArray decoded_;
    std::optional<QStringDecoder> utf16_;
    bool begun_ = false;
    bool rootSeen_ = false;
    bool failed_ = false;
};

} // namespace kw
