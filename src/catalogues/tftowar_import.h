#pragma once

#include "catalogues/import_window.h"

namespace kw {

// "Import towarów z pliku XLS lub CSV".
class TFtowar_import : public ImportWindow {
    Q_OBJECT
public:
    explicit TFtowar_import(QWidget* parent = nullptr);
};

} // namespace kw
