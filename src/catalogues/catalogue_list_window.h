#pragma once

#include "catalogues/catalogue_search.h"
#include "catalogues/catalogue_settings.h"
#include "catalogues/export_xlsx.h"
#include "core/save_dialog.h"
#include "db/connection_watch.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace kw {

// One grid column of a register or picker.
struct CatalogueColumn {
    QString header;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::function<QString(const QVariant&)> format; // empty: the value's text
    bool link = false;                              // the "Edytuj | Usuń" or "Wybierz" column
    QString linkText;
};

// The grid model over the loaded rows of a search: only the visible rows, the sorted
// column tinted, links drawn in their colours, an optional check box column. A search
// key changes it by removing and inserting rows (or, when the change is too scattered
// for a few runs of rows, by one layout change), so the view keeps its current row,
// selection and scroll position; only rows loaded again or sorted reset it.
class CatalogueGridModel : public QAbstractTableModel {
public:
    CatalogueGridModel(IncrementalSearch* search, QVector<CatalogueColumn> columns,
                       QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const QVector<CatalogueColumn>& columns() const { return columns_; }
    // Brings the rows shown in line with the search's visible rows.
    void refresh();

    // A check box column (picker): whether a row is ticked and what a tick does.
    int checkColumn = -1;
    std::function<bool(int visibleRow)> isTicked;
    std::function<void(int visibleRow, bool ticked)> setTicked;
    // Whether the sorted column's header is bold (registers).
    bool boldSortedHeader = false;

private:
    const QVariant& cell(int row, int column) const;
    void moveRows(const VisibleRowChanges& changes, const QVector<int>& after);
    void relayout(const QVector<int>& after);

    IncrementalSearch* search_;
    QVector<CatalogueColumn> columns_;
    // The search's visible positions as the view knows them; they follow the search
    // step by step while the view is told of each run of rows.
    QVector<int> shown_;
    int shownGeneration_ = -1;
};

// What differs between the client and goods registers and pickers.
struct CatalogueListSetup {
    QString title;
    QString heading;
    QString subheading;
    SearchBehaviour behaviour;
    QVector<CatalogueColumn> columns;
    int nameColumn = 0;
    int idColumn = 0;
    QStringList fieldCaptions; // three search fields
    QVector<int> fieldWidths;  // the most characters each takes (its column's width)
    int nipField = -1;         // a field that accepts only "0123456789- "
    SearchOptionKeys options;
    bool prefixSearchesAgain = false; // switching prefix mode runs the search again
    bool alphabetClearsSearch = false;
    QString widthsSection; // ustawienia_grid.ini section; empty: widths not kept
    QString refreshTable;  // polled every 10 s in server mode; empty: no poll
    QString countPrefix;   // the count label's HTML before the number
    QString countSuffix;
};

// The common window of the registers and pickers: the search fields and options, the
// grid with its alphabet bar, the count label, a side panel for the window's own
// commands and the poll of the refresh mark.
class CatalogueListWindow : public QDialog {
    Q_OBJECT
public:
    explicit CatalogueListWindow(CatalogueListSetup setup, QWidget* parent = nullptr);

    IncrementalSearch& search() { return search_; }
    QTableView* grid() const { return view_; }
    QLineEdit* searchField(int field) const { return fields_[field]; }
    QCheckBox* prefixBox() const { return prefixBox_; }
    QCheckBox* filterBox() const { return filterBox_; }
    QLabel* countLabel() const { return countLabel_; }
    QListWidget* alphabetBar() const { return alphabet_; }

    // Loads the whole table again; the search fields keep their text.
    void reload();
    // The id of the current row, or -1 when the cursor is on no data row.
    qint64 currentId() const;
    QString currentCell(int column) const;
    // Puts the cursor on a visible row and shows it.
    void moveCursor(int visibleRow);
    // Types into a search field as the user would: sets the text and releases a key.
    void typeInField(int field, const QString& text);

protected:
    virtual QVector<QVector<QVariant>> loadRows() = 0;
    // Enter pressed in a search field: what the window does with it besides searching.
    virtual void enterInField() {}
    virtual void activateRow() {} // double click, Enter in the grid
    virtual void linkClicked(bool /*secondLink*/) {}
    virtual void deleteKey() {}

    QVBoxLayout* sidePanel() const { return side_; }
    QPushButton* addSideButton(const QString& caption, const std::function<void()>& action);
    CatalogueGridModel* model() const { return model_; }
    const CatalogueListSetup& setup() const { return setup_; }
    // Called on show before loading: options read, fields cleared.
    void prepareForShow();
    void storeWidths();
    int currentNameWidth() const;
    // Runs an editor on the current row (nothing when there is none); after OK loads the
    // rows again and keeps the cursor on the same row.
    void editCurrentRow(const std::function<bool(qint64 id)>& edit);
    // Asks `question` about the current row and deletes it with `remove`. A refused
    // delete is told to the user with `failure` and the database's reason; the list
    // is loaded again either way, so it shows what is stored.
    void deleteCurrentRow(const QString& question, const std::function<bool(qint64 id)>& remove,
                          const QString& failure);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void afterSearch();
    void fieldKeyReleased(int field, int key);
    void fitNameColumn();
    // The least width that shows a link column's text whole (0 for other columns).
    int linkColumnWidth(int column) const;
    void fillAlphabet();

    CatalogueListSetup setup_;
    IncrementalSearch search_;
    CatalogueGridModel* model_;
    QTableView* view_;
    QVector<QLineEdit*> fields_;
    QStringList lastTexts_;
    QCheckBox* prefixBox_;
    QCheckBox* filterBox_;
    QLabel* countLabel_;
    QListWidget* alphabet_;
    QVBoxLayout* side_;
    RefreshPoller* poller_;
};

// What differs between the client and goods registers' commands.
struct CatalogueRegisterCommands {
    QString add; // side button captions
    QString edit;
    QString remove;
    QString import;
    QString exportName;   // export file name without its extension
    int rtfNameWidth = 0; // the name column's width in the Word export
    std::function<bool(QWidget* parent)>* importHook = nullptr;
};

// The common part of the client and goods registers: maximised, the sorted header bold,
// "Edytuj | Usuń" links, a context menu and Enter/Delete on the grid, side buttons for
// adding, editing, deleting, the exports and the import.
class CatalogueRegisterWindow : public CatalogueListWindow {
    Q_OBJECT
public:
    CatalogueRegisterWindow(CatalogueListSetup setup, CatalogueRegisterCommands commands,
                            QWidget* parent = nullptr);

    virtual void editCurrent() = 0;
    virtual void deleteCurrent() = 0;
    // Export of the rows shown; false when cancelled or the file could not be written.
    bool exportXlsx();
    bool exportRtf();

protected:
    virtual void addEntry() = 0;
    virtual GridExport exportedGrid(int nameWidth) = 0;

    void activateRow() override { editCurrent(); }
    void linkClicked(bool secondLink) override;
    void deleteKey() override { deleteCurrent(); }

private:
    void showContextMenu(const QPoint& pos);
    bool exportTo(const QString& caption, const SavedFileKind& kind, bool rtf);

    CatalogueRegisterCommands commands_;
};

} // namespace kw
