#pragma once

#include "documents/bill_draft.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QDialog;
class QKeyEvent;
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

    // How the keyboard leaves a cell editor: on to the next or back to the previous
    // editable cell, out of the grid, or by picking from the new-item row's goods list.
    enum class CellExit { Next, Previous, LeaveForward, LeaveBackward, Picked };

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
    // The cell editor at `index` stored its value and was closed by the keyboard.
    void cellFinished(const QModelIndex& index, CellExit exit);
    // Puts the keyboard on one cell of the grid.
    void focusCell(int row, int column);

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
    bool keyPressed(const QKeyEvent& key);
    QModelIndex editableCell(const QModelIndex& from, bool forward) const;
    void goOn(const QModelIndex& from, bool forward);
    BillLine lineFromGoodsEditor() const;

    BillDraft& draft_;
    BillItemsModel* model_;
    TFtowarDodaj* goodsEditor_ = nullptr;
    TFtowary_Lista* goodsPicker_ = nullptr;
    QPoint lastClick_; // where the grid was last pressed, for the "Opcje" links
};

} // namespace kw
