#pragma once

#include <QIcon>
#include <QString>

namespace kw {

// An icon of the set shipped with the program (data/icons, drawn for it): `name` is
// the file name without ".svg". A name the set lacks gives a null icon.
QIcon ProgramIcon(const QString& name);

} // namespace kw
