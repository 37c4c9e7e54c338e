#pragma once

#include "catalogues/import_records.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kw {

class ImportTableModel;

// The window shared by the client and the goods import: the file is chosen and shown
// in a grid, each field gets a file column, "Importuj" imports all records at once.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    ImportWindow(ImportKind kind, QWidget* parent);

    // Loads a file as if chosen in the file dialog; false (after a message) when it
    // cannot be read.
    bool loadFile(const QString& path);
    // Checks the mapping and imports; closes with OK when the import completed.
    void startImport();

    QComboBox* mappingList(int field) const { return lists_[field]; }
    QTableView* grid() const { return grid_; }
    ImportTableModel* model() const { return model_; }
    QLineEdit* fileField() const { return Eplik; }
    bool importing() const { return importing_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildMapping();
    void chooseFile();
    void reset();
    void fillLists();
    void setImporting(bool on);
    bool showProgress(int record, int records);

    ImportKind kind_;
    ImportTableModel* model_;
    QTableView* grid_;
    QStackedWidget* gridArea_;
    QLabel* progressLabel_;
    QLineEdit* Eplik;
    QProgressBar* progressBar_;
    QPushButton* Bprzerwij;
    QPushButton* Bimportuj;
    QPushButton* Banuluj;
    QPushButton* Bwybierz;
    QVector<QComboBox*> lists_;
    QWidget* mappingPanel_ = nullptr;
    bool importing_ = false;
    bool cancelRequested_ = false;
    QElapsedTimer progressTimer_;
    qint64 lastProgressMs_ = 0;
};

// Fills the client and goods registers' import hooks with the two import windows,
// created on first use and shown again and again.
void InstallImportWindows();

} // namespace kw
