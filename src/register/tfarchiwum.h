#pragma once

#include "register/archive.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kw {

class Database;

// "Archiwizacja danych": dated copies of the database file in the archive folder,
// made, listed, restored over the working file and deleted.
class TFarchiwum : public QDialog {
    Q_OBJECT
public:
    enum Column { ColDate = 0, ColSize = 1, ColOptions = 2, ColFile = 3 };

    // `afterRestore` runs the main window's activation body again (the restored
    // database is upgraded and everything is reloaded from it).
    TFarchiwum(Database& db, std::function<void()> afterRestore, QWidget* parent = nullptr);

    // Shows the window modally with the current archive folder.
    int showArchive();
    // Takes the current archive folder and fills the list (done by showArchive).
    void prepare();

    // Copies the database file into the archive folder; with `record` the time of the
    // copy goes to "BACKUP"/"DataOstatniejKopi". A failure is told to the user.
    bool MakeCopy(bool record);
    // The commands of the links: "UTWORZKOPIE", "WCZYTAJKOPIE", "USUN" (on the current
    // row); the list is filled again afterwards.
    void runAnchor(const QString& anchor);
    // "Przeglądaj": a folder chosen by the user becomes the archive folder.
    void chooseFolder();
    void fillList();

    QString folder() const { return folder_; }
    QTableWidget* copiesGrid() const { return SGkopie; }
    QLineEdit* folderEdit() const { return EKatalog; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSidePanel();
    void setFolder(const QString& folder);
    void restoreSelected();
    // Notes the moment of the last copy in the settings ("BACKUP" / "DataOstatniejKopi").
    void recordCopyTime(const QDateTime& moment);
    void deleteSelected();
    void fitDateColumn();
    QString selectedFile() const;
    QString selectedDateText() const;

    Database& db_;
    std::function<void()> afterRestore_;
    QString folder_;
    QLineEdit* EKatalog = nullptr;
    QTableWidget* SGkopie = nullptr;
};

} // namespace kw
