#pragma once

#include "catalogues/catalogue_list_window.h"

#include <functional>

namespace kw {

class TFtowarDodaj;

// The goods register "Kartoteka towarów i usług".
class TFtowary : public CatalogueRegisterWindow {
    Q_OBJECT
public:
    explicit TFtowary(QWidget* parent = nullptr);

    TFtowarDodaj* editor();
    void addGoods();
    void editCurrent() override;
    void deleteCurrent() override;

    // Opens the goods import; true after OK. Filled in by the import.
    static std::function<bool(QWidget* parent)>& importHook();

protected:
    QVector<QVector<QVariant>> loadRows() override;
    void addEntry() override { addGoods(); }
    GridExport exportedGrid(int nameWidth) override;
    void showEvent(QShowEvent* event) override;

private:
    TFtowarDodaj* editor_ = nullptr;
};

// Opens the goods editor in "KARTOTEKA" mode for an entry (-1: a new one); true after OK.
bool EditGoodsEntry(TFtowarDodaj* editor, qint64 id);

} // namespace kw
