#pragma once

#include "documents/bill_draft.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QDialog;
class QModelIndex;
class QPushButton;
class QTableView;

namespace kw {

class BillItemsModel;
class TFtowarDodaj;
class TFtowary_Lista;

// The item grid of the bill and sales document editors with its two buttons: items
// enter from the goods list of the new-item row, the goods editor ("Dodaj pozycję", the
// "Edytuj" link) and the goods picker ("Dodaj pozycję z kartoteki"); the "Usuń" link
// deletes one. Every change goes into the draft's lines; totalsChanged() follows.
class BillItemsPanel : public QWidget {
    Q_OBJECT
public:
    BillItemsPanel(BillDraft& draft, const QString& title, int minimumRows,
                   QWidget* parent = nullptr);

    BillItemsModel* model() const { return model_; }
    // Runs the goods editor and picker modally; the owning editor supplies it.
    std::function<bool(QDialog& dialog)> runDialog;

    void addItem();
    void addItemsFromCatalogue();
    void editItem(int row);
    void deleteItem(int row);
    // True while a cell editor is open; finishEditing() closes it, storing what it holds.
    bool editingCell() const;
    void finishEditing();
    void widenNameColumn();

    TFtowarDodaj* goodsEditor();
    TFtowary_Lista* goodsPicker();

    QTableView* SG;
    QPushButton* AdvGlowButton4;
    QPushButton* AdvGlowButton5;

Q_SIGNALS:
    void totalsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void optionsClicked(const QModelIndex& index);
    BillLine lineFromGoodsEditor() const;

    BillDraft& draft_;
    BillItemsModel* model_;
    TFtowarDodaj* goodsEditor_ = nullptr;
    TFtowary_Lista* goodsPicker_ = nullptr;
    QPoint lastClick_; // where the grid was last pressed, for the "Opcje" links
};

} // namespace kw
