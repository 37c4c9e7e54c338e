#pragma once

#include "catalogues/catalogue_list_window.h"

namespace kw {

class TFklientDodaj;

// The client picker "Wyszukiwanie i dodawanie klienta": after OK, chosenId() is the
// chosen client's ID.
class TFklienciLista : public CatalogueListWindow {
    Q_OBJECT
public:
    explicit TFklienciLista(QWidget* parent = nullptr);

    qint64 chosenId() const { return chosenId_; }
    TFklientDodaj* editor();
    // "Wczytaj wybranego klienta": closes with OK when the cursor is on a client.
    bool choose();
    void addClient();
    void editCurrent();

protected:
    QVector<QVector<QVariant>> loadRows() override;
    void enterInField() override;
    void activateRow() override { choose(); }
    void linkClicked(bool) override { choose(); }
    void showEvent(QShowEvent* event) override;

private:
    TFklientDodaj* editor_ = nullptr;
    qint64 chosenId_ = -1;
};

} // namespace kw
