#include "fiscal/fiscal_log.h"

#include "core/app_context.h"

#include <QFile>
#include <QMutex>

namespace kw {
namespace {
const QByteArray kLineBreak = QByteArrayLiteral("\r\n");

// Every CR LF, lone CR and lone LF becomes CR LF.
QByteArray withWindowsLineBreaks(const QByteArray& text) {
    QByteArray result;
    result.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r' || c == '\n') {
            result.append(kLineBreak);
            if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else {
            result.append(c);
        }
    }
    return result;
}

bool endsWithLineBreak(QFile& file) {
    if (file.size() == 0)
        return true;
    char last = 0;
    return file.seek(file.size() - 1) && file.getChar(&last) && (last == '\n' || last == '\r');
}
} // namespace

QString FiscalLogPath() {
    return app().dataDir() + QStringLiteral("log.txt");
}

void WriteFiscalLog(const QByteArray& text) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QFile file(FiscalLogPath());
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray entry;
    if (isNew || !endsWithLineBreak(file))
        entry = kLineBreak;
    entry += withWindowsLineBreaks(text) + kLineBreak;
    file.seek(file.size());
    file.write(entry);
}

} // namespace kw
