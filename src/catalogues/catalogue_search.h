#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>
#include <Qt>
#include <optional>
#include <utility>

namespace kw {

// Text folded for comparisons that ignore letter case (Polish letters included).
QString FoldForSearch(const QString& text);
// Whether an already folded text matches an already folded pattern in which "*"
// stands for any run of characters, including none. Linear in the text for the
// patterns the search builds.
bool MatchesWildcard(QStringView foldedText, QStringView foldedPattern);

// A folded pattern split at its "*" once, for matching many rows.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString& pattern);
    bool matches(QStringView foldedText) const;
    const QString& folded() const { return folded_; }

private:
    QString folded_;
    QVector<QStringView> pieces_;
};

// The pattern a search field builds from its text: "text*" (prefix) or "*text*".
QString BuildSearchPattern(const QString& text, bool prefix, bool trim, bool blanksAsWildcards);

// The rows that left and came between two lists of visible positions (both ascending),
// as runs of neighbouring rows: `removed` in the rows of `before`, `inserted` in the
// rows of `after`, each run first and last row, in ascending order.
struct VisibleRowChanges {
    QVector<std::pair<int, int>> removed;
    QVector<std::pair<int, int>> inserted;
};
// Empty when the change takes more than `maxRuns` runs in all.
std::optional<VisibleRowChanges> DiffVisibleRows(const QVector<int>& before,
                                                 const QVector<int>& after, int maxRuns);

// How a search field turns its text into a pattern.
enum class MatchRule { FollowPrefixMode, AlwaysPrefix, AlwaysContains };
enum class SearchKey { Other, Enter, Down };

// One search field of a register or picker.
struct SearchFieldSpec {
    QVector<int> filterColumns; // conditions joined by OR in filter mode
    int findColumn = 0;         // the column searched when filter mode is off
    int sortColumn = -1;        // the grid is sorted by it when the field is entered; -1: none
    bool trimmed = true;
    bool blanksAsWildcards = true;
    MatchRule filterRule = MatchRule::FollowPrefixMode;
    MatchRule findRule = MatchRule::FollowPrefixMode;
    bool typingClearsOthers = false;
    bool filtersOnlyWhenOthersEmpty = false;
};

struct SearchBehaviour {
    QVector<SearchFieldSpec> fields;
    // Enter with filter mode off: true moves to the next match after the cursor, false
    // repeats the search from the first row.
    bool enterFindsNext = true;
};

// The folded texts of one column of loaded rows, in the rows' sort order and end to
// end in one buffer, so a scan of the rows reads memory in order. Beside each text a
// 64-bit mask of the characters it holds (one bit for each of the letters, digits and
// Polish letters, the rest sharing a few) lets a search reject most rows without
// reading their text.
class FoldedColumn {
public:
    // Folds `column` of rows[order[0]], rows[order[1]], ...
    void fill(const QVector<QVector<QVariant>>& rows, int column, const QVector<int>& order);
    // Puts the texts in a new order: position p takes the text at position from[p].
    void reorder(const QVector<int>& from);
    bool filled() const { return filled_; }
    QStringView operator[](qsizetype position) const {
        return QStringView(text_).mid(starts_[position], starts_[position + 1] - starts_[position]);
    }
    quint64 mask(qsizetype position) const { return masks_[position]; }

    // Whether a folded character has a mask bit of its own (a bit set then tells that
    // the text holds that very character).
    static bool hasOwnBit(char16_t c);
    // The bits of every character of a folded text except "*".
    static quint64 charactersMask(QStringView folded);

private:
    void append(QStringView folded, quint64 mask);

    QString text_;
    QVector<quint32> starts_; // where each text starts; one more at the end
    QVector<quint64> masks_;
    bool filled_ = false;
};

// Search-as-you-type over a table loaded once: every key works on the loaded rows
// only (no query), and rebuilding a filter is one pass over them. Rows are kept in
// the current sort order (a row's position is its place in that order); the visible
// rows are the positions the filter lets through, ascending. The cursor is an index
// into the visible rows (-1 when there are none); a filter change keeps it on the
// same row while that row stays visible.
class IncrementalSearch {
public:
    struct Condition {
        int column = 0;
        QString pattern; // as typed; folded when applied
    };

    explicit IncrementalSearch(SearchBehaviour behaviour);

    // Replaces the loaded rows. The filter is cleared (the fields keep their text), the
    // sort order re-applied and the cursor put on the first row.
    void setRows(QVector<QVector<QVariant>> rows);
    int loadedCount() const { return int(rows_.size()); }
    const QVector<QVariant>& loadedRow(int index) const { return rows_[index]; }

    int visibleCount() const { return int(visible_.size()); }
    int loadedIndex(int visibleRow) const { return order_[visible_[visibleRow]]; }
    // The positions (places in the sort order) of the visible rows, ascending.
    const QVector<int>& visiblePositions() const { return visible_; }
    // Changes whenever positions stop meaning the same rows (rows loaded or sorted).
    int orderGeneration() const { return orderGeneration_; }
    const QVariant& cell(int visibleRow, int column) const;
    // The cell of the row at a position of the sort order.
    const QVariant& cellAtPosition(int position, int column) const;
    QString cellText(int visibleRow, int column) const;

    int cursor() const { return cursor_; }
    void setCursor(int visibleRow);

    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    bool prefixMode() const { return prefixMode_; }
    bool filterMode() const { return filterMode_; }
    // Sets prefix mode without searching again.
    void setPrefixMode(bool on) { prefixMode_ = on; }
    // Switching on narrows by the text of the field searched last (rows containing it
    // in the column that search ran in); switching off shows every row again.
    void setFilterMode(bool on);
    // Runs the search again for each field that holds text, as after a key.
    void searchAgain(const QVector<int>& fieldsInOrder);

    const QString& text(int field) const { return texts_[field]; }
    void setText(int field, const QString& text) { texts_[field] = text; }
    void clearTexts();

    // The field took the focus: the other fields are cleared and the grid sorted
    // ascending by the field's column unless it already is.
    void enterField(int field);
    // A key was released in a field whose text is already set with setText.
    void keyReleased(int field, SearchKey key);

    bool filtered() const { return filtered_; }
    void setFilter(const QVector<Condition>& anyOf);
    void clearFilter();

    // The distinct initial letters of a column (upper case, sorted) and the first
    // visible row whose cell starts with one of them (-1 when none).
    QStringList initials(int column) const;
    int firstRowWithInitial(int column, const QString& initial) const;

private:
    // The column folded for comparisons: the searched columns are folded when the rows
    // are loaded, any other on first use.
    const FoldedColumn& foldedColumn(int column) const;
    // Puts the rows in the order of a column and the folded columns with them.
    void sortRows(int column, Qt::SortOrder order);
    // Whether every row `anyOf` lets through is also let through by the conditions now
    // applied (the same columns, each pattern the applied one grown at its end).
    bool narrows(const QVector<Condition>& anyOf) const;
    bool usePrefix(MatchRule rule) const;
    // Shows the rows the conditions let through; with `narrowing` only the rows shown
    // now are tried. The cursor stays on its row when `keepCursor` and the row is still
    // shown, otherwise it goes to the first row.
    void applyFilter(bool narrowing = false, bool keepCursor = false);
    QVector<int> matchingPositions(const QVector<int>& candidates) const;
    int findFrom(int visibleStart, int column, const QString& pattern) const;
    void runFilterSearch(int field);
    void runFindSearch(int field, SearchKey key);

    SearchBehaviour behaviour_;
    QVector<QVector<QVariant>> rows_;
    mutable QVector<FoldedColumn> foldedColumns_; // per column, see foldedColumn
    QVector<int> order_;                          // loaded indices in sort order
    QVector<int> allPositions_;                   // 0, 1, ... one per row
    QVector<int> visible_;                        // positions the filter lets through
    int orderGeneration_ = 0;
    QVector<Condition> conditions_;
    bool filtered_ = false;
    QStringList texts_;
    int cursor_ = -1;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool prefixMode_ = false;
    bool filterMode_ = false;
    int lastField_ = 0;
    int lastFindColumn_ = -1;
    QString lastFindPattern_;
};

} // namespace kw
