/*
 * A client import window: an ImportWindow of kind Clients.
 */
#include "catalogues/tfklienci_import.h"

namespace kw {

TFklienci_import::TFklienci_import(QWidget* parent)
    : ImportWindow(ImportKind::Clients, parent) {
    setObjectName(QStringLiteral("TFklienci_import"));
}

} // namespace kw
