#pragma once

#include <QByteArray>
#include <QString>

namespace kw {

// The byte a character that Windows-1250 cannot hold becomes, unless it is an accented
// Latin letter whose plain letter can stand for it ("ñ" is sent as "n").
inline constexpr char kUnmappableByte = '?';

// Windows-1250 bytes of the text, one byte per character.
QByteArray ToWindows1250(const QString& text);
QString FromWindows1250(const QByteArray& bytes);

// Translates the Polish letters of Windows-1250 bytes into the Mazovia code page the
// printers use for item names and footer lines; every other byte is left as it is.
QByteArray ToMazovia(const QByteArray& windows1250);

} // namespace kw
