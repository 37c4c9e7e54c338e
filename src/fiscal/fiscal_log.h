#pragma once

#include <QByteArray>
#include <QString>

namespace kw {

// log.txt in the data folder: every receipt frame sent and every block received.
QString FiscalLogPath();

// Appends `text` to the fiscal log as one more line (line breaks inside it start new
// lines, written as CR LF). A new log starts with one empty line. Bytes are written as
// they are. Safe to call from any thread.
void WriteFiscalLog(const QByteArray& text);

} // namespace kw
