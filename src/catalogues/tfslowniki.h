#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kw {

class GridColumnFitter;

class TFKonBan_Add;
class TFslownikAdd;

// The dictionaries window: four views (registers, units, payment methods, bank
// accounts) with add, edit, delete and the default mark.
class TFslowniki : public QDialog {
    Q_OBJECT
public:
    explicit TFslowniki(QWidget* parent = nullptr);

    const QString& currentKind() const { return kind_; }
    void showView(const QString& kind);
    QTableWidget* grid() const { return grid_; }
    TFslownikAdd* entryEditor() const { return entryEditor_; }
    TFKonBan_Add* accountEditor() const { return accountEditor_; }

    void addEntry();
    void editEntry();
    void deleteEntry();
    // A click on a cell: the default-mark column toggles the row's default mark.
    void cellClicked(int row, int column);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload(qint64 currentId);
    qint64 currentRowId() const;
    void openEditor(qint64 id);

    QString kind_;
    QLabel* heading_;
    QTableWidget* grid_;
    GridColumnFitter* fitter_ = nullptr;
    QWidget* linksPanel_;
    TFslownikAdd* entryEditor_;
    TFKonBan_Add* accountEditor_;
};

} // namespace kw
