#pragma once

#include "catalogues/goods.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kw {

// The goods editor: a catalogue entry ("KARTOTEKA") or one item of a document
// ("POZDODAJ", "POZEDYTUJ").
class TFtowarDodaj : public QDialog {
    Q_OBJECT
public:
    explicit TFtowarDodaj(QWidget* parent = nullptr);

    // Set before showing: the mode, the entry id (-1 for none) and, for "POZEDYTUJ",
    // the item's fields and the quantity's decimals.
    void setMode(const QString& mode) { logic_.setMode(GoodsEditorModeFromText(mode)); }
    QString mode() const { return GoodsEditorModeText(logic_.mode()); }
    void setGoodsId(qint64 id) { logic_.fields().goodsId = id; }
    void setItem(const GoodsItemFields& item, int quantityDecimals);
    // After OK: what the caller reads.
    GoodsItemFields item() const;

    // The save of "Zapisz"/"Dodaj"; true when the window closed with OK.
    bool save();
    // Picks the list item with this entry id (-1: the first item).
    void pickFromList(qint64 goodsId);
    int quantityDecimals() const { return quantityDecimals_; }

    QPlainTextEdit* Mnazwa;
    QLineEdit* Epkwiu;
    QLineEdit* EnrKat;
    QComboBox* CBJedMia;
    QPushButton* BdodajJedMia;
    QLineEdit* Ecena;
    QLineEdit* Eil;
    QComboBox* CBszukaj;
    QCheckBox* CBdopisz;
    QLabel* LBdopisz;
    QPushButton* Bzapisz;
    QWidget* Psearch;
    QWidget* Pquantity;

    // Opens the unit editor for a new "JedMia" entry; filled in by the dictionaries.
    static std::function<bool(QComboBox* unitList)>& addUnitHook();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    void showFields();
    void readFields();
    void setQuantityDecimals(int decimals);
    void focusRefusedField();
    void updateCaption();

    GoodsEditorLogic logic_;
    int quantityDecimals_ = 0;
};

} // namespace kw
