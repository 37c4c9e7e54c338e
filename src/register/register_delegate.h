#pragma once

#include "register/document_register.h"
#include "ui/grid_text_delegate.h"

namespace kw {

// Draws the register's cells: the selection in the current row's colour (with a focus
// rectangle when the row carries a colour mark), the cells' own text colours kept on
// the selection, and the "Edytuj" / "Usuń" links of the options column. Text cells are
// drawn from kept layouts (a header click repaints the whole grid).
class RegisterDelegate : public GridTextDelegate {
    Q_OBJECT
public:
    explicit RegisterDelegate(QObject* parent = nullptr);

    void setSelectionStyle(const RegisterSelectionStyle& style) { selection_ = style; }
    const RegisterSelectionStyle& selectionStyle() const { return selection_; }

    // The link anchor ("EDYTUJ" or "USUN") under a point of an options cell; empty elsewhere.
    static QString anchorAt(const QStyleOptionViewItem& option, const QPoint& pos);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    void linkActivated(int row, const QString& anchor);

private:
    void paintLinks(QPainter* painter, const QStyleOptionViewItem& option) const;

    RegisterSelectionStyle selection_ = DocumentRegister::selectionStyle(0);
};

} // namespace kw
