#pragma once

#include <QFrame>

class QComboBox;
class QDate;
class QDateEdit;
class QGridLayout;
class QLabel;
class QSpinBox;

namespace kw {

struct BillDraft;

// The register and number block of the bill and sales document editors: the heading
// line, the register list, the number field with the number as it will print, and the
// issue date. It edits the draft's register, number and issue date: for a new document
// another register or issue date proposes the next free number, and a typed number that
// is taken already is refused with a message and replaced by the next free one. A stored
// document keeps its register and number.
class DocumentNumberBlock : public QFrame {
    Q_OBJECT
public:
    explicit DocumentNumberBlock(BillDraft& draft, QWidget* parent = nullptr);

    // The block's grid; an editor adds its own rows from firstFreeRow() on, in the
    // block's four columns (label, field, label, field).
    QGridLayout* grid() const { return grid_; }
    static constexpr int firstFreeRow() { return 4; }

    // Shows the draft: the registers of its kind with its register chosen, the number
    // and the issue date; the register and number can be changed only for a new document.
    void showDraft();
    void showNumber();

    QLabel* Lnaglowek;
    QLabel* LRej;
    QComboBox* CBRej;
    QSpinBox* EnrRej;
    QLabel* Lrej;
    QDateEdit* DatWys;

Q_SIGNALS:
    // The user changed the issue date; the draft's dates that follow it have followed.
    void issueDateChanged();

private:
    void registerChosen();
    void numberChanged(int value);
    void issueDateEdited(const QDate& date);
    // Proposes the next free number of a new document; a database error is shown.
    void proposeNumber();

    BillDraft& draft_;
    QGridLayout* grid_;
};

} // namespace kw
