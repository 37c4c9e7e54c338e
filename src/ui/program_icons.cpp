/*
 * Loads the SVG named `name` from the program's icon resources, or a null icon when that file is
 * absent.
 */
#include "ui/program_icons.h"

#include <QFile>

namespace kw {

QIcon ProgramIcon(const QString& name) {
    const QString path = QStringLiteral(":/kwitolan/icons/") + name + QStringLiteral(".svg");
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace kw
