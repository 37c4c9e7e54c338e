#pragma once

#include "catalogues/catalogue_list_window.h"

#include <functional>

namespace kw {

class TFklientDodaj;

// The client register "Kartoteka klientów".
class TFklienci : public CatalogueListWindow {
    Q_OBJECT
public:
    explicit TFklienci(QWidget* parent = nullptr);

    TFklientDodaj* editor();
    void addClient();
    void editCurrent();
    void deleteCurrent();
    // Export of the rows shown; false when cancelled or the file could not be written.
    bool exportXlsx();
    bool exportRtf();

    // Opens the client import; true after OK. Filled in by the import.
    static std::function<bool(QWidget* parent)>& importHook();

protected:
    QVector<QVector<QVariant>> loadRows() override;
    bool enterInField() override;
    void activateRow() override { editCurrent(); }
    void linkClicked(bool secondLink) override;
    void deleteKey() override { deleteCurrent(); }
    void showEvent(QShowEvent* event) override;

private:
    bool exportTo(const QString& caption, const QString& fileName, const QString& filter, bool rtf);
    TFklientDodaj* editor_ = nullptr;
};

} // namespace kw
