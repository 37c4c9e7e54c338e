#pragma once

#include <QByteArray>
#include <QString>

namespace kw {

// log.txt in the data folder: every receipt frame sent and every block received.
QString FiscalLogPath();

// The log is kept below kFiscalLogMaxBytes: a full log.txt becomes log.txt.1 (the older
// ones move up to log.txt.<kFiscalLogKeptFiles>, the oldest dropped) before an entry
// would pass the cap, so a noisy line cannot fill the disk.
inline constexpr qint64 kFiscalLogMaxBytes = 4 * 1024 * 1024;
inline constexpr int kFiscalLogKeptFiles = 3;

// Appends `text` to the fiscal log as one more line (line breaks inside it start new
// lines, written as CR LF). A new log starts with one empty line. Bytes are written as
// they are. Safe to call from any thread.
void WriteFiscalLog(const QByteArray& text);

} // namespace kw
