#include "fiscal/fiscal_log.h"

#include "core/app_context.h"

#include <QFile>
#include <QFileInfo>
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
QString keptLogPath(const QString& log, int index) {
    return log + QLatin1Char('.') + QString::number(index);
}

// Moves log.txt to log.txt.1, log.txt.1 to log.txt.2 ... dropping the oldest.
void rotateLog(const QString& log) {
    QFile::remove(keptLogPath(log, kFiscalLogKeptFiles));
    for (int i = kFiscalLogKeptFiles - 1; i >= 1; --i)
        QFile::rename(keptLogPath(log, i), keptLogPath(log, i + 1));
    QFile::rename(log, keptLogPath(log, 1));
}
} // namespace

QString FiscalLogPath() {
    return app().dataDir() + QStringLiteral("log.txt");
}

void WriteFiscalLog(const QByteArray& text) {
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString path = FiscalLogPath();
    // An entry larger than the cap is cut to it; a log it would push past the cap is
    // moved aside first.
    const QByteArray entryText = text.left(kFiscalLogMaxBytes / 2 - 4);
    if (QFileInfo(path).size() + 2 * entryText.size() + 4 > kFiscalLogMaxBytes)
        rotateLog(path);
    QFile file(path);
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray entry;
    if (isNew || !endsWithLineBreak(file))
        entry = kLineBreak;
    entry += withWindowsLineBreaks(entryText) + kLineBreak;
    file.seek(file.size());
    file.write(entry);
}

} // namespace kw
