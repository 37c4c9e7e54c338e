#pragma once

#include "catalogues/catalogue_list_window.h"

#include <functional>

namespace kw {

class TFtowarDodaj;

// The goods register "Kartoteka towarów i usług".
class TFtowary : public CatalogueListWindow {
    Q_OBJECT
public:
    explicit TFtowary(QWidget* parent = nullptr);

    TFtowarDodaj* editor();
    void addGoods();
    void editCurrent();
    void deleteCurrent();
    bool exportXlsx();
    bool exportRtf();

    // Opens the goods import; true after OK. Filled in by the import.
    static std::function<bool(QWidget* parent)>& importHook();

protected:
    QVector<QVector<QVariant>> loadRows() override;
    void activateRow() override { editCurrent(); }
    void linkClicked(bool secondLink) override;
    void deleteKey() override { deleteCurrent(); }
    void showEvent(QShowEvent* event) override;

private:
    bool exportTo(const QString& caption, const QString& fileName, const QString& filter, bool rtf);
    TFtowarDodaj* editor_ = nullptr;
};

// Opens the goods editor in "KARTOTEKA" mode for an entry (-1: a new one); true after OK.
bool EditGoodsEntry(TFtowarDodaj* editor, qint64 id);
// A path in the user's documents folder for a proposed export file name.
QString ProposedExportPath(const QString& fileName);

} // namespace kw
