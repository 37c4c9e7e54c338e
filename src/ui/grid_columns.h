#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class QHeaderView;
class QTableView;

namespace kw {

// The width a grid column needs to show its header whole: the header's text in the
// header's font (bold where the model says so), its margins and the sort arrow when
// the column carries it.
int HeaderWidth(const QTableView* view, int column);
// The width the widest cell of a column needs, in the cell's own font (bold cells
// measured bold); link and HTML cells are measured by their visible text. At most
// `rowLimit` rows are measured (the first ones: a long register is not read twice).
int ContentWidth(const QTableView* view, int column, int rowLimit = 2000);
// Both: what the column needs so that neither its header nor its data is cut.
int NeededColumnWidth(const QTableView* view, int column);

// Widens the grid's window, as far as its screen allows, so that every shown column
// of the grid is in view without scrolling sideways.
void WidenWindowToShowColumns(QTableView* view);

// Grows the shown columns of a grid so that their headers and data show whole, each
// time the grid's rows are loaded again or sorted (its data measured), or its headers
// change (the headers alone measured). A column the user has
// dragged to a width of their own keeps it; columns named as filling the free width
// are left to their owner. Lives as long as the grid (a child of it).
class GridColumnFitter : public QObject {
    Q_OBJECT
public:
    explicit GridColumnFitter(QTableView* view);

    // Columns whose width the grid's owner sets itself (the one that takes the free
    // width of the window); the fitter never changes them.
    void leaveColumn(int column) { left_.insert(column); }
    // Marks a column as sized by the user (its width was read from the layout file
    // after a drag); it is not grown any more.
    void setUserSized(int column) { userSized_.insert(column); }
    bool isUserSized(int column) const { return userSized_.contains(column); }
    // The grid shows other columns now: what the user dragged before no longer counts.
    void forgetUserSizes() { userSized_.clear(); }

    // Whether rows coming or going (inserted, or a layout change) fit the columns again;
    // on by default. A grid that a search narrows key by key turns it off, so its
    // columns are fitted when its rows are loaded or sorted, not on every key.
    void setFitOnRowChanges(bool fit) { fitOnRowChanges_ = fit; }

    // Lets headers break between words onto a second line, so that a column need be
    // no wider than its data and the longest word of its header.
    void setWrapHeaders(bool wrap);

    // Grows every shown column that is neither the user's nor left alone to the width
    // its header and data need; never narrows a column.
    void fitColumns();
    // The same for the headers alone (their text, font or sort arrow changed, the rows
    // did not).
    void fitHeaders();

Q_SIGNALS:
    // Emitted after fitColumns changed a width (owners lay out their fill column again).
    void columnsFitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit(int (*needed)(const QTableView*, int));

    QTableView* view_;
    QPointer<QHeaderView> header_;
    QSet<int> left_;
    QSet<int> userSized_;
    bool dragging_ = false;
    bool fitting_ = false;
    bool fitOnRowChanges_ = true;
};

} // namespace kw
