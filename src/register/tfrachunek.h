#pragma once

#include <QMainWindow>

class QTableView;
class QStandardItemModel;

namespace kw {

// The main window with the register of documents.
class TFrachunek : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrachunek(QWidget* parent = nullptr);

    static constexpr int kColumnCount = 20;
    // Built-in widths of the register's columns 0 to 14 (the rest start hidden).
    static int builtInColumnWidth(int column);

    QTableView* registerGrid() const { return SGrachunki; }

    // Runs after the database has been opened at activation: loads what the register shows.
    void afterDatabaseOpened();

Q_SIGNALS:
    // The window became active (the start-up's activation body decides whether to run).
    void activated();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readColumnWidths();
    void storeColumnWidths();

    QTableView* SGrachunki = nullptr;
    QStandardItemModel* model_ = nullptr;
    bool shownOnce_ = false;
};

} // namespace kw
