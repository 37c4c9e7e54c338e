#pragma once

#include "catalogues/catalogue_list_window.h"

#include <functional>

namespace kw {

class TFklientDodaj;

// The client register "Kartoteka klientów".
class TFklienci : public CatalogueRegisterWindow {
    Q_OBJECT
public:
    explicit TFklienci(QWidget* parent = nullptr);

    TFklientDodaj* editor();
    void addClient();
    void editCurrent() override;
    void deleteCurrent() override;

    // Opens the client import; true after OK. Filled in by the import.
    static std::function<bool(QWidget* parent)>& importHook();

protected:
    QVector<QVector<QVariant>> loadRows() override;
    void enterInField() override;
    void addEntry() override { addClient(); }
    GridExport exportedGrid(int nameWidth) override;
    void showEvent(QShowEvent* event) override;

private:
    TFklientDodaj* editor_ = nullptr;
};

// Opens the client editor for a client (-1: a new one); true after OK.
bool EditClientEntry(TFklientDodaj* editor, qint64 id);

} // namespace kw
