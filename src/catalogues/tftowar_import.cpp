/*
 * Goods import window: the shared import window set to goods.
 */
#include "catalogues/tftowar_import.h"

namespace kw {

TFtowar_import::TFtowar_import(QWidget* parent)
    : ImportWindow(ImportKind::Goods, parent) {
    setObjectName(QStringLiteral("TFtowar_import"));
}

} // namespace kw
