#pragma once

#include "catalogues/import_window.h"

namespace kw {

// "Import klientów z pliku XLS lub CSV".
class TFklienci_import : public ImportWindow {
    Q_OBJECT
public:
    explicit TFklienci_import(QWidget* parent = nullptr);
};

} // namespace kw
