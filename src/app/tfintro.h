#pragma once

#include <QWidget>

namespace kw {

// The splash window shown while the database is opened and upgraded.
class TFintro : public QWidget {
    Q_OBJECT
public:
    explicit TFintro(QWidget* parent = nullptr);
};

} // namespace kw
