/*
 * Picks the window tests' screen size from KW_TEST_SCREEN. On Qt's offscreen platform, it writes a
 * one-screen JSON config of that size and points QT_QPA_PLATFORM at it. PrepareTestScreen chains
 * the two steps and must run before the QApplication is built.
 */
#include "support/test_screen.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kw::test {

QSize TestScreenPixels() {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(qEnvironmentVariable("KW_TEST_SCREEN"));
    // Only an exact WIDTHxHEIGHT of digits matches, so an unset variable, "1366X768" or "1366 x
    // 768" all fall back to 1024x768.
    if (!match.hasMatch())
        return {1024, 768};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

void UseOffscreenScreen(QSize size) {
    // An unset variable counts as offscreen; any other platform returns before a file is written.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) !=
        QLatin1String("offscreen"))
        return;
    const QString config =
        QDir(qEnvironmentVariable("KW_TEST_TMP", QDir::tempPath()))
            .filePath(QStringLiteral("kw-screen-%1x%2.json").arg(size.width()).arg(size.height()));
    QDir().mkpath(QFileInfo(config).path());
    QFile file(config);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "small",
                   "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96,
                   "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toUtf8());
}

void PrepareTestScreen() {
    UseOffscreenScreen(TestScreenPixels());
}

} // namespace kw::test
