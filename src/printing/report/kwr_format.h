#pragma once

#include "printing/report/report_template.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The .kwr template file: UTF-8 XML, documented in docs/report-templates.md.
namespace kw::report {

// What a template may hold. A file beyond these is refused, with the line of the fault:
// no printout is laid out from it.
inline constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
inline constexpr int kMaxTemplateObjects = 10000;
inline constexpr double kMaxTemplateMm = 10000.0;    // any position, size or thickness
inline constexpr double kMaxTemplateFontPt = 1000.0; // any font size

struct TemplateLoadResult {
    // Empty when the file could not be read at all (missing, too large, not in its
    // encoding, not XML, not a template, a value out of range, a picture that cannot be
    // read); `error` then says why in Polish and the caller falls back.
    std::optional<ReportTemplate> tmpl;
    QString error;
    // What was skipped in a template that was read: unknown elements and values,
    // damaged parts. The rest renders.
    QStringList warnings;
    // False when the XML breaks off with an error (the part before it was read).
    bool wellFormed = true;
};

// A template file's text. The bytes are read in the encoding a byte order mark gives,
// else the one the XML declaration names, else UTF-8.
struct TemplateText {
    QString text;
    QByteArray encoding;
    // Polish, with the line, when the bytes are not valid in that encoding or the
    // encoding is unknown; `text` then holds what could be decoded, to be shown only.
    QString error;
};
TemplateText decodeTemplate(const QByteArray& bytes);
// The bytes of `text` in the encoding its own XML declaration names (UTF-8 without one);
// nothing, with a Polish `error`, when that encoding is unknown or cannot hold every
// character of the text.
std::optional<QByteArray> encodeTemplate(const QString& text, QString* error);

TemplateLoadResult parseTemplate(const QByteArray& xml);
TemplateLoadResult parseTemplateText(const QString& text);
// The file's errors and warnings name the file.
TemplateLoadResult readTemplateFile(const QString& path);

QByteArray writeTemplate(const ReportTemplate& tmpl);
// Writes through a temporary file; false with a Polish `error` when it cannot.
bool saveTemplateFile(const ReportTemplate& tmpl, const QString& path, QString* error);

} // namespace kw::report
