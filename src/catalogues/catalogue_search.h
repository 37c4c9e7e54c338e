#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>
#include <Qt>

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

private:
    QString folded_;
    QVector<QStringView> pieces_;
};

// The pattern a search field builds from its text: "text*" (prefix) or "*text*".
QString BuildSearchPattern(const QString& text, bool prefix, bool trim, bool blanksAsWildcards);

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

// The folded texts of one column of loaded rows, end to end in one buffer, so a scan
// of every row reads memory in order.
class FoldedColumn {
public:
    void fill(const QVector<QVector<QVariant>>& rows, int column);
    bool filled() const { return filled_; }
    QStringView operator[](qsizetype row) const {
        return QStringView(text_).mid(starts_[row], starts_[row + 1] - starts_[row]);
    }

private:
    QString text_;
    QVector<qsizetype> starts_; // where each row's text starts; one more at the end
    bool filled_ = false;
};

// Search-as-you-type over a table loaded once: every key works on the loaded rows
// only (no query), and rebuilding a filter is one pass over them. Rows are kept in
// the current sort order; the visible rows are those the filter lets through. The
// cursor is an index into the visible rows (-1 when there are none).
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
    int loadedIndex(int visibleRow) const { return visible_[visibleRow]; }
    const QVariant& cell(int visibleRow, int column) const;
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
    // Whether every row `anyOf` lets through is also let through by the conditions now
    // applied (the same columns, each pattern the applied one grown at its end).
    bool narrows(const QVector<Condition>& anyOf) const;
    bool usePrefix(MatchRule rule) const;
    // Shows the rows the conditions let through; with `narrowing` only the rows shown
    // now are tried.
    void applyFilter(bool narrowing = false);
    int findFrom(int visibleStart, int column, const QString& pattern) const;
    void runFilterSearch(int field);
    void runFindSearch(int field, SearchKey key);

    SearchBehaviour behaviour_;
    QVector<QVector<QVariant>> rows_;
    mutable QVector<FoldedColumn> foldedColumns_; // per column, see foldedColumn
    QVector<int> order_;                          // loaded indices in sort order
    QVector<int> visible_;                        // the subset of order_ the filter lets through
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
