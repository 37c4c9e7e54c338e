#pragma once

#include "catalogues/clients.h"
#include "documents/clients_documents.h"

#include <QDialog>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;

namespace kw {

class GridColumnFitter;
class PeriodSelector;

// The client editor: adds or changes a client and, for a saved client, shows its
// documents and the goods sold to it.
class TFklientDodaj : public QDialog {
    Q_OBJECT
public:
    explicit TFklientDodaj(QWidget* parent = nullptr);

    // Set before showing: the client's ID, -1 for a new one. After OK it holds the
    // saved client's ID, and clientData() what was stored.
    qint64 clientId() const { return logic_.id(); }
    void setClientId(qint64 id) { logic_.setId(id); }
    ClientData clientData() const;

    // Runs the save of "Zapisz"; true when the client was saved and the window closed.
    bool save();
    // Shows a tab's panel as a click on the tab does.
    void openTab(int tab);
    int shownPanel() const;
    // The widget that edits a field (null for None).
    QWidget* fieldWidget(ClientField field) const;
    QTabBar* tabBar() const { return tabs_; }

    QPlainTextEdit* Mnazwa;
    QLineEdit* Eprefix;
    QLineEdit* Enip;
    QLineEdit* Eregon;
    QLineEdit* Eadres;
    QLineEdit* Emiasto;
    QLineEdit* Ekod;
    QLineEdit* EimieNazwisko;
    QLineEdit* EnrTel;
    QLineEdit* EnrFax;
    QLineEdit* Email;
    QPlainTextEdit* Mopis;
    QPushButton* Bzapisz;
    // Documents tab
    PeriodSelector* documentsPeriod;
    QComboBox* CBzaplaty;
    QComboBox* CBrejestr;
    QTableWidget* SGrachunki;
    // Goods-sold tab
    PeriodSelector* goodsPeriod;
    QTableWidget* SGtowary;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDataTab();
    QWidget* buildDocumentsTab();
    QWidget* buildGoodsTab();
    void clearAndLoad();
    void fillFields(const ClientData& data);
    // The single-line fields with the client field each shows.
    std::vector<std::pair<QLineEdit*, QString ClientData::*>> lineFields() const;
    void markNip(NipMark mark);
    void focusField(ClientField field);
    void loadDocuments();
    void showDocuments();
    void sortDocuments(int column);
    void openCurrentDocument();
    void loadGoods();

    ClientEditorLogic logic_;
    PostcodeCityHelp postcodeHelp_;
    QTabBar* tabs_;
    QStackedWidget* panels_;
    QVector<ClientDocumentRow> documents_;
    GridColumnFitter* documentsFitter_ = nullptr;
    GridColumnFitter* goodsFitter_ = nullptr;
    int documentsSortColumn_ = 6;
    bool documentsAscending_ = false;
};

} // namespace kw
