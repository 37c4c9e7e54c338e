#pragma once

#include "catalogues/import_table.h"

#include <QByteArrayView>
#include <QChar>
#include <QStringView>

// Reading CSV files made by other programs: the encoding and the field delimiter are
// detected, fields may be quoted.
namespace kw {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1250 };

// The encoding of a text file: a byte order mark decides (its length goes to
// `bomLength`); without one, text that is valid UTF-8 is UTF-8 and anything else is
// taken as Windows-1250, the code page Polish Windows programs write.
TextEncoding DetectTextEncoding(QByteArrayView bytes, qsizetype* bomLength = nullptr);

// The field delimiter among ',' ';' '#' TAB '|' '@' '*' '-' '+' '&' (in this order of
// preference), counted outside quotes in the first two lines: the one that occurs
// equally often (and at least once) in both, most often among such; ties go to the
// earlier one. Without such a candidate, the one that occurs most often in either line;
// a comma when none occurs at all.
QChar DetectCsvDelimiter(QStringView firstLine, QStringView secondLine);

// The biggest CSV file the program loads.
constexpr qsizetype kMaxCsvBytes = 64 * 1024 * 1024;

// Splits CSV text into rows of cells. A field that starts with a double quote runs to
// the closing quote: delimiters and line breaks inside it belong to the text and two
// quotes stand for one. Lines end with LF, CRLF or CR; empty lines are left out.
// Throws ImportFileError when the bytes are no text or the table grows too large.
ImportTable ReadCsv(QByteArrayView bytes);

} // namespace kw
