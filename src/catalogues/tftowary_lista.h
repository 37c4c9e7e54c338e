#pragma once

#include "catalogues/catalogue_list_window.h"
#include "catalogues/goods_register.h"

namespace kw {

class TFtowarDodaj;

// The goods picker "Dodawanie pozycji do dokumentu": the user ticks entries; after OK
// chosenIds() holds their IDs in the order they were ticked.
class TFtowary_Lista : public CatalogueListWindow {
    Q_OBJECT
public:
    explicit TFtowary_Lista(QWidget* parent = nullptr);

    const QList<qint64>& chosenIds() const { return choice_.ids(); }
    // Ticks or unticks a visible row as a click on its check box does.
    void setRowTicked(int visibleRow, bool ticked);
    TFtowarDodaj* editor();
    void addGoods();
    void editCurrent();

protected:
    QVector<QVector<QVariant>> loadRows() override;
    void showEvent(QShowEvent* event) override;

private:
    void reloadAndClearTicks();
    GoodsPickerChoice choice_;
    TFtowarDodaj* editor_ = nullptr;
};

} // namespace kw
