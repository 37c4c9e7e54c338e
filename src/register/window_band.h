#pragma once

#include <QString>

class QWidget;

namespace kw {

// The white title band at the top of the wizard and archive windows: a bold title,
// a line of explanation below it and a button on the right.
QWidget* TitleBand(const QString& title, const QString& subtitle, QWidget* button, QWidget* parent);

} // namespace kw
