#pragma once

#include <QString>

namespace kw {

// The program's version record: four numbers joined by ".", e.g. "1.0.0.0".
inline QString ProgramVersionText() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(KW_VERSION_MAJOR)
        .arg(KW_VERSION_MINOR)
        .arg(KW_VERSION_PATCH)
        .arg(KW_VERSION_TWEAK);
}

} // namespace kw
