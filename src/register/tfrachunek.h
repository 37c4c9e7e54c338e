#pragma once

#include "db/connection_watch.h"
#include "register/document_register.h"
#include "register/register_commands.h"

#include <QDateTime>
#include <QMainWindow>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTableView;
class QTimer;
class QToolButton;

namespace kw {

class GridColumnFitter;
class PeriodSelector;
class RegisterDelegate;
class RegisterModel;

// The main window: the register of documents filtered by register and issue period,
// with the search, totals, colour marks and the commands that open every other window.
class TFrachunek : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrachunek(QWidget* parent = nullptr);
    ~TFrachunek() override;

    static constexpr int kColumnCount = kRegisterColumnCount;
    static constexpr int kRefreshIntervalMs = 6000;
    // Built-in widths of the register's columns (hidden ones are 0).
    static int builtInColumnWidth(int column);

    // The windows this one opens; filled by whoever creates them.
    RegisterCommands& commands() { return commands_; }

    QTableView* registerGrid() const { return SGrachunki; }
    RegisterModel* registerModel() const { return model_; }
    PeriodSelector* periodSelector() const { return VDDataSelect1; }
    QComboBox* registerFilter() const { return CBRej; }
    QLineEdit* nameSearch() const { return EszNazwa; }
    QLineEdit* nipSearch() const { return EszNip; }
    QLabel* countLabel() const { return Lilosc; }
    QLabel* totalsLabel() const { return Lsuma; }
    // "Zalogowany w firmie: ..." set by the company settings load.
    QLabel* infoLabel() const { return Linfo; }
    // The "Archiwum" tool button (database copies; only for the database file). A
    // widget in a tool bar is shown and hidden through its action.
    QToolButton* archiveButton() const { return btKopia; }
    void setArchiveVisible(bool visible);
    QMenu* gridMenu() const { return PMrachunki; }
    QTimer* refreshTimer() const;
    const RegisterDelegate* gridDelegate() const { return delegate_; }

    // Runs after the database has been opened at activation: fills the register filter,
    // lays out the grid, restores the period and loads the register.
    void afterDatabaseOpened();
    // (Re)reads the list; keeps the current row index where the list still has it.
    void LoadRegister();

    int sortColumn() const;
    bool sortDescending() const { return descending_; }
    // A click on a column header: the same column flips the direction, another one
    // sorts ascending by that column.
    void headerClicked(int column);

    int currentRow() const;
    void selectRow(int row);

    // Commands on the current row (each does nothing without a row).
    void showDocument();
    void editDocument();
    void deleteDocument();
    void markWithColor();
    // "Wyślij e-mailem": the selected document by e-mail.
    void sendEmail();
    void enterPayment();
    void cloneDocument();
    void billFromProForma();
    void billFromReceipt();
    void newCorrection();
    void newDocument(const QString& kind);
    // Runs the command behind a link anchor of the side panels or the options column.
    void runAnchor(const QString& anchor);
    // Shows and hides the context menu's items for the current row.
    void prepareGridMenu();

    // The polling timer's work: reloads when another workstation changed the documents.
    void pollRefreshMark();
    // Sorts the rows shown by a column in the current direction, without reloading.
    void sortRegister(int column);
    // Column 1 takes the free width of the grid.
    void fillClientColumn();

Q_SIGNALS:
    // The window became active (the start-up's activation body decides whether to run).
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    QWidget* buildSidePanels();
    QWidget* buildRegisterArea();
    void setUpGrid();
    void readColumnWidths();
    void storeColumnWidths();
    void limitDraggedWidth(int column, int newWidth);

    void fillRegisterFilter();
    RegisterQuery currentQuery() const;
    const RegisterRow* selectedRow() const;
    void applySelectionStyle();
    void periodPicked();
    void enterSearchBox(int column);
    void searchTyped(int column, const QString& text);
    // Tints the search box of `column` when its text matches no row.
    void showSearchMatch(int column, bool matched);
    void searchNext(int column);
    void afterEditor(bool confirmed);

    RegisterCommands commands_;
    RegisterModel* model_ = nullptr;
    RegisterDelegate* delegate_ = nullptr;
    GridColumnFitter* columnFitter_ = nullptr;

    QTableView* SGrachunki = nullptr;
    QComboBox* CBRej = nullptr;
    PeriodSelector* VDDataSelect1 = nullptr;
    QLineEdit* EszNazwa = nullptr;
    QLineEdit* EszNip = nullptr;
    QLabel* Lilosc = nullptr;
    QLabel* Lsuma = nullptr;
    QLabel* Linfo = nullptr;
    QToolButton* btKopia = nullptr;
    QAction* actKopia = nullptr;
    QMenu* PMrachunki = nullptr;
    QAction* actShow = nullptr;
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actFromProForma = nullptr;
    QAction* actFromReceipt = nullptr;
    QAction* actClone = nullptr;
    QAction* actColor = nullptr;
    QAction* actSendEmail = nullptr;

    RefreshPoller* poller_ = nullptr;
    bool descending_ = false;
    bool layingOut_ = false;
    bool shownOnce_ = false;
};

} // namespace kw
