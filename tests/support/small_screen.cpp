/*
 * Writes a JSON screen description for Qt's offscreen platform into KW_TEST_TMP, or the system
 * temp folder: one screen of the given size at 96 dpi with window frames, under a file name that
 * carries the size, e.g. kw-screen-800x600.json.
 */
#include "support/small_screen.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kw::test {

void UseOffscreenScreen(QSize size) {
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
    // The file is written in any case, but the platform variable is pointed at it only when it is
    // unset or already plain offscreen, so an xcb run keeps its own screen.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) ==
        QLatin1String("offscreen"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toUtf8());
}

} // namespace kw::test
