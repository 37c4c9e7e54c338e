/*
 * Searches the loaded rows of a register or picker in three index spaces. A row index points into
 * rows_, a sorted position is an index into order_, and a visible row is an index into visible_,
 * which holds the sorted positions that pass the filter in ascending order. The cursor is a
 * visible row. The searched columns are cached case-folded in sort order, each cell with a 64-bit
 * character mask, so a cell is screened by bits before its wildcard match. A key release either
 * filters (conditions joined by "any of") or moves the cursor to the next match. Sorting moves the
 * cached texts instead of folding again. setRows must run first, since the other lookups index
 * visible_ and order_.
 */
#include "catalogues/catalogue_search.h"

#include "db/polish_collation.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <utility>

namespace kw {

// Case folding only: accents stay, so "ą" does not match "a".
QString FoldForSearch(const QString& text) {
    return text.toCaseFolded();
}

// The pieces are views into folded_; for example "*ab*c" splits into "", "ab" and "c".
WildcardPattern::WildcardPattern(const QString& pattern)
    : folded_(FoldForSearch(pattern)) {
    for (const QStringView piece : QStringView(folded_).split(u'*'))
        pieces_.append(piece);
}

bool WildcardPattern::matches(QStringView text) const {
    // A single piece means the pattern holds no "*", so only an equal text matches.
    if (pieces_.size() == 1)
        return text == pieces_.first();
    // The first piece is anchored at the start, the last at the end; those between
    // are found left to right, which is enough when "*" is the only wildcard.
    const QStringView first = pieces_.first();
    const QStringView last = pieces_.last();
    if (!text.startsWith(first))
        return false;
    qsizetype pos = first.size();
    for (qsizetype i = 1; i + 1 < pieces_.size(); ++i) {
        const QStringView piece = pieces_[i];
        if (piece.isEmpty())
            continue;
        // The standard library's search avoids the per-call set-up of QStringView's.
        const std::u16string_view haystack(text.utf16(), size_t(text.size()));
        const size_t found =
            haystack.find(std::u16string_view(piece.utf16(), size_t(piece.size())), size_t(pos));
        if (found == std::u16string_view::npos)
            return false;
        pos = found + piece.size();
    }
    // The length test stops the last piece from reusing characters already matched: "ab*b" against
    // "ab" reaches pos 2 with nothing left, so it fails even though "ab" ends with "b".
    return text.size() - pos >= last.size() && text.endsWith(last);
}

bool MatchesWildcard(QStringView foldedText, QStringView foldedPattern) {
    // Compiles the pattern on every call; the loops below keep one WildcardPattern instead.
    return WildcardPattern(foldedPattern.toString()).matches(foldedText);
}

// Example: " ab c" with prefix, trim and blanks as wildcards gives "ab c*" and then "ab*c*";
// without prefix it gives "*ab*c*".
QString BuildSearchPattern(const QString& text, bool prefix, bool trim, bool blanksAsWildcards) {
    const QString core = trim ? text.trimmed() : text;
    QString pattern = prefix ? core + u'*' : u'*' + core + u'*';
    if (blanksAsWildcards)
        pattern.replace(u' ', u'*');
    return pattern;
}

IncrementalSearch::IncrementalSearch(SearchBehaviour behaviour)
    : behaviour_(std::move(behaviour)) {
    // One empty text per search field, so texts_[field] is always valid.
    for (qsizetype i = 0; i < behaviour_.fields.size(); ++i)
        texts_.append(QString());
}

const QVariant& IncrementalSearch::cell(int visibleRow, int column) const {
    // Maps visible row to sorted position, and then to row index.
    return cellAtPosition(visible_[visibleRow], column);
}

const QVariant& IncrementalSearch::cellAtPosition(int position, int column) const {
    // Rows shorter than the column read as an empty QVariant, held static so a reference can be
    // returned.
    static const QVariant none;
    const auto& row = rows_[order_[position]];
    return column < row.size() ? row[column] : none;
}

QString IncrementalSearch::cellText(int visibleRow, int column) const {
    return cell(visibleRow, column).toString();
}

void IncrementalSearch::setRows(QVector<QVector<QVariant>> rows) {
    rows_ = std::move(rows);
    // The cache is dropped before sorting, so sortRows has no folded texts to move here.
    foldedColumns_.clear();
    allPositions_.resize(rows_.size());
    std::iota(allPositions_.begin(), allPositions_.end(), 0);
    order_ = allPositions_;
    if (sortColumn_ >= 0)
        sortRows(sortColumn_, sortOrder_);
    // Folded now, in the sort order, so the first key costs no more than the others.
    for (const SearchFieldSpec& field : behaviour_.fields) {
        for (int column : field.filterColumns)
            foldedColumn(column);
        foldedColumn(field.findColumn);
    }
    // Positions now stand for other rows, so anyone keeping positions must start again.
    ++orderGeneration_;
    // Any filter is dropped: after loading, every row is visible.
    conditions_.clear();
    filtered_ = false;
    applyFilter();
}

void IncrementalSearch::setCursor(int visibleRow) {
    // -1 when nothing is visible; any other request is clamped into the visible rows.
    cursor_ = visible_.isEmpty() ? -1 : std::clamp(visibleRow, 0, int(visible_.size()) - 1);
}

namespace {
// The bit of each character below U+0180 (ASCII, Latin-1 and the Polish letters):
// letters, digits, the Polish letters, blank, full stop and hyphen have bits of their
// own (0 to 47); every other character shares one of bits 48 to 63.
struct CharacterBits {
    std::array<quint8, 0x180> bit{};
    std::array<bool, 0x180> own{};

    CharacterBits() {
        // Every character first takes a shared bit by its code modulo 16; give then overrides it
        // for the characters with bits of their own.
        for (char16_t c = 0; c < 0x180; ++c)
            bit[c] = quint8(48 + c % 16);
        int next = 0;
        const auto give = [&](char16_t c) {
            bit[c] = quint8(next++);
            own[c] = true;
        };
        // Only lower-case letters need bits of their own, since both texts and patterns are
        // case-folded before masking.
        for (char16_t c = u'a'; c <= u'z'; ++c)
            give(c);
        for (char16_t c = u'0'; c <= u'9'; ++c)
            give(c);
        // Nine Polish letters plus blank, full stop and hyphen are 12 characters; with 26 letters
        // and 10 digits they use bits 0 to 47 exactly.
        for (char16_t c : std::u16string_view(u"ąćęłńóśźż .-"))
            give(c);
    }
};

const CharacterBits& characterBits() {
    // Built once on first use.
    static const CharacterBits bits;
    return bits;
}
} // namespace

// A set bit proves the character is present only when the bit is its own, so only then can a
// one-character pattern be decided by the mask alone.
bool FoldedColumn::hasOwnBit(char16_t c) {
    return c < 0x180 && characterBits().own[c];
}

// Wildcards are skipped so they demand nothing. Characters from U+0180 up share bits 48 to 63 like
// the rest. Example: "ab*" gives bits 0 and 1.
quint64 FoldedColumn::charactersMask(QStringView folded) {
    const CharacterBits& bits = characterBits();
    quint64 mask = 0;
    for (const QChar c : folded) {
        const char16_t u = c.unicode();
        if (u != u'*')
            mask |= quint64(1) << (u < 0x180 ? bits.bit[u] : 48 + u % 16);
    }
    return mask;
}

void FoldedColumn::append(QStringView folded, quint64 mask) {
    // All cells share one buffer: the cell at position p spans starts_[p] up to starts_[p + 1].
    starts_.append(quint32(text_.size()));
    text_ += folded;
    masks_.append(mask);
}

void FoldedColumn::fill(const QVector<QVector<QVariant>>& rows, int column,
                        const QVector<int>& order) {
    text_.clear();
    starts_.clear();
    masks_.clear();
    starts_.reserve(order.size() + 1);
    masks_.reserve(order.size());
    // Filled in sort order, so entry p belongs to sorted position p.
    for (int r : order) {
        const QString folded =
            column < rows[r].size() ? FoldForSearch(rows[r][column].toString()) : QString();
        append(folded, charactersMask(folded));
    }
    // A closing offset lets the last cell's end be read like any other.
    starts_.append(quint32(text_.size()));
    text_.squeeze();
    filled_ = true;
}

// from[p] is the position, in the current cache, of the row that now stands at p. The total length
// does not change, so the new buffer is sized once.
void FoldedColumn::reorder(const QVector<int>& from) {
    // One buffer of the same size, filled slice by slice: no growing, no per-row checks.
    QString text(text_.size(), Qt::Uninitialized);
    QVector<quint32> starts(starts_.size());
    QVector<quint64> masks(masks_.size());
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text_.constData());
    // The rows are read in a new order, so each read would wait on memory: the starts
    // and texts of rows a little ahead are asked for early, so the reads overlap.
    constexpr qsizetype kStartsAhead = 16;
    constexpr qsizetype kTextAhead = 8;
    const qsizetype count = from.size();
    quint32 at = 0;
    for (qsizetype p = 0; p < count; ++p) {
        if (p + kStartsAhead < count) {
            // A compiler builtin that is only a hint; the copy below is the same without it.
            __builtin_prefetch(&starts_[from[p + kStartsAhead]]);
            __builtin_prefetch(&masks_[from[p + kStartsAhead]]);
        }
        if (p + kTextAhead < count)
            __builtin_prefetch(in + starts_[from[p + kTextAhead]]);
        const quint32 start = starts_[from[p]];
        const quint32 length = starts_[from[p] + 1] - start;
        std::copy_n(in + start, length, out + at);
        starts[p] = at;
        masks[p] = masks_[from[p]];
        at += length;
    }
    // The closing offset, as in fill.
    starts[from.size()] = at;
    text_ = std::move(text);
    starts_ = std::move(starts);
    masks_ = std::move(masks);
}

const FoldedColumn& IncrementalSearch::foldedColumn(int column) const {
    // Filled lazily from const methods. Growing the vector may move the cached columns, so a
    // reference taken before another column is folded can go stale.
    if (foldedColumns_.size() <= column)
        foldedColumns_.resize(column + 1);
    FoldedColumn& cache = foldedColumns_[column];
    if (!cache.filled())
        cache.fill(rows_, column, order_);
    return cache;
}

namespace {
bool isNumeric(const QVariant& v) {
    // Only these types sort as numbers; a string of digits sorts as text.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

void IncrementalSearch::sortBy(int column, Qt::SortOrder order) {
    sortRows(column, order);
    // Positions now stand for other rows: the generation is bumped and the filter runs again over
    // the new positions.
    ++orderGeneration_;
    applyFilter();
}

void IncrementalSearch::sortRows(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    // before keeps the old order for moving the folded texts. order_ restarts from row order so
    // that ties in the stable sort keep their loaded order.
    const QVector<int> before = std::exchange(order_, allPositions_);
    const auto value = [&](int r) -> const QVariant& {
        static const QVariant none;
        return column < rows_[r].size() ? rows_[r][column] : none;
    };
    const bool numeric = std::any_of(rows_.cbegin(), rows_.cend(), [&](const auto& row) {
        return column < row.size() && isNumeric(row[column]);
    });
    if (numeric) {
        QVector<double> keys(rows_.size());
        for (qsizetype r = 0; r < rows_.size(); ++r)
            keys[r] = value(int(r)).toDouble();
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return keys[a] < keys[b]; });
    } else {
        // Sort keys are computed once per row, so sorting stays n log n comparisons of
        // plain byte strings.
        const QCollator& collator = PolishCollator();
        QVector<QCollatorSortKey> keys;
        keys.reserve(rows_.size());
        for (qsizetype r = 0; r < rows_.size(); ++r)
            keys.append(collator.sortKey(value(int(r)).toString()));
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    }
    // Reversing after the stable sort also reverses the order of equal rows.
    if (order == Qt::DescendingOrder)
        std::reverse(order_.begin(), order_.end());
    // The folded texts follow their rows: position p takes the text that stood at the
    // position its row had before.
    QVector<int> positionBefore(rows_.size());
    for (qsizetype p = 0; p < before.size(); ++p)
        positionBefore[before[p]] = int(p);
    QVector<int> from(order_.size());
    for (qsizetype p = 0; p < order_.size(); ++p)
        from[p] = positionBefore[order_[p]];
    for (FoldedColumn& folded : foldedColumns_)
        if (folded.filled())
            folded.reorder(from);
}

void IncrementalSearch::setFilter(const QVector<Condition>& anyOf) {
    // Computed before conditions_ is overwritten, since it compares the new conditions with the
    // applied ones.
    const bool narrowing = narrows(anyOf);
    conditions_ = anyOf;
    filtered_ = true;
    applyFilter(narrowing, true);
}

bool IncrementalSearch::narrows(const QVector<Condition>& anyOf) const {
    // The conditions must pair up by column, one to one. An empty applied pattern let every row
    // through, so its result is no narrower.
    if (!filtered_ || conditions_.isEmpty() || conditions_.size() != anyOf.size())
        return false;
    for (qsizetype i = 0; i < anyOf.size(); ++i) {
        const Condition& applied = conditions_[i];
        if (applied.column != anyOf[i].column || applied.pattern.isEmpty())
            return false;
        // "a*b*" lets through every text "a*bc*" or "a*b*c*" does: the grown pattern
        // starts with the applied one short of its closing "*".
        const QString before = FoldForSearch(applied.pattern);
        // An applied pattern without a closing "*" (an exact one) cannot be grown this way.
        if (!before.endsWith(u'*') ||
            !FoldForSearch(anyOf[i].pattern).startsWith(before.chopped(1)))
            return false;
    }
    return true;
}

void IncrementalSearch::clearFilter() {
    conditions_.clear();
    filtered_ = false;
    applyFilter(false, true);
}

void IncrementalSearch::applyFilter(bool narrowing, bool keepCursor) {
    // kept is the sorted position under the cursor. visible_ stays ascending, so lower_bound finds
    // it if it is still visible; otherwise the cursor goes to the first row.
    const int kept =
        keepCursor && cursor_ >= 0 && cursor_ < visible_.size() ? visible_[cursor_] : -1;
    // No filter, or an empty condition, lets every row through.
    const bool everyRow = !filtered_ || conditions_.isEmpty() ||
                          std::any_of(conditions_.cbegin(), conditions_.cend(),
                                      [](const Condition& c) { return c.pattern.isEmpty(); });
    // The rows tried, in sort order: every row, or those the narrower filter showed.
    if (everyRow)
        visible_ = allPositions_;
    else
        visible_ = matchingPositions(narrowing ? visible_ : allPositions_);
    const auto at = std::lower_bound(visible_.cbegin(), visible_.cend(), kept);
    setCursor(kept >= 0 && at != visible_.cend() && *at == kept ? int(at - visible_.cbegin()) : 0);
}

// A row passes when any condition matches it. A condition is skipped as soon as its mask shows the
// cell lacks a needed character; its pattern is matched only after that test.
QVector<int> IncrementalSearch::matchingPositions(const QVector<int>& candidates) const {
    // Every column folded first: folding one may move the others in memory.
    for (const auto& c : conditions_)
        foldedColumn(c.column);
    struct Active {
        const FoldedColumn* cells;
        WildcardPattern pattern;
        quint64 needed;   // the bits of every character the pattern holds
        bool maskDecides; // the bits alone tell a match ("*a*", "**")
    };
    QVector<Active> active;
    for (const auto& c : conditions_) {
        WildcardPattern pattern(c.pattern);
        const QString& folded = pattern.folded();
        const QString characters = QString(folded).remove(u'*');
        // Example: "*ł*" holds one character with its own bit, so a set bit is a match. "*ab*"
        // needs a real match, because bits do not say the two characters are adjacent.
        const bool decides =
            characters.isEmpty() ||
            (characters.size() == 1 && folded.startsWith(u'*') && folded.endsWith(u'*') &&
             FoldedColumn::hasOwnBit(characters[0].unicode()));
        if (decides && characters.isEmpty())
            return candidates; // a pattern of "*" alone lets every row through
        active.append(
            {&foldedColumn(c.column), pattern, FoldedColumn::charactersMask(folded), decides});
    }
    const auto matches = [&](int p) {
        for (const Active& a : active) {
            if ((a.cells->mask(p) & a.needed) != a.needed)
                continue;
            if (a.maskDecides || a.pattern.matches((*a.cells)[p]))
                return true;
        }
        return false;
    };
    QVector<int> shown;
    shown.reserve(candidates.size());
    for (int p : candidates)
        if (matches(p))
            shown.append(p);
    return shown;
}

int IncrementalSearch::findFrom(int visibleStart, int column, const QString& pattern) const {
    // Returns the first visible row at or after visibleStart (a negative start counts as 0) whose
    // cell matches, or -1. It does not wrap around.
    if (visible_.isEmpty())
        return -1;
    const WildcardPattern compiled(pattern);
    const FoldedColumn& cells = foldedColumn(column);
    const quint64 needed = FoldedColumn::charactersMask(compiled.folded());
    for (int v = std::max(0, visibleStart); v < visible_.size(); ++v)
        if ((cells.mask(visible_[v]) & needed) == needed && compiled.matches(cells[visible_[v]]))
            return v;
    return -1;
}

void IncrementalSearch::clearTexts() {
    // Only the texts are cleared; the filter and cursor stay as they are.
    for (auto& t : texts_)
        t.clear();
}

void IncrementalSearch::enterField(int field) {
    // Entering a field clears the other fields and sorts ascending by the field's own column. The
    // sort is skipped when the rows are already sorted that way.
    for (qsizetype i = 0; i < texts_.size(); ++i)
        if (i != field)
            texts_[i].clear();
    const int column = behaviour_.fields[field].sortColumn;
    if (column >= 0 && (sortColumn_ != column || sortOrder_ != Qt::AscendingOrder))
        sortBy(column, Qt::AscendingOrder);
}

bool IncrementalSearch::usePrefix(MatchRule rule) const {
    switch (rule) {
    case MatchRule::AlwaysPrefix:
        return true;
    case MatchRule::AlwaysContains:
        return false;
    case MatchRule::FollowPrefixMode:
        break;
    }
    // FollowPrefixMode takes the prefix option's current state.
    return prefixMode_;
}

void IncrementalSearch::keyReleased(int field, SearchKey key) {
    if (key == SearchKey::Down) {
        // Down moves the cursor one row and stops on the last.
        if (cursor_ + 1 < visible_.size())
            setCursor(cursor_ + 1);
        return;
    }
    const SearchFieldSpec& spec = behaviour_.fields[field];
    // The other fields are cleared only when this field holds text.
    if (spec.typingClearsOthers && !texts_[field].isEmpty())
        for (qsizetype i = 0; i < texts_.size(); ++i)
            if (i != field)
                texts_[i].clear();
    lastField_ = field;
    if (filterMode_)
        runFilterSearch(field);
    else
        runFindSearch(field, key);
}

void IncrementalSearch::runFilterSearch(int field) {
    const SearchFieldSpec& spec = behaviour_.fields[field];
    // While another field holds text, this field leaves the filter as it stands.
    if (spec.filtersOnlyWhenOthersEmpty) {
        for (qsizetype i = 0; i < texts_.size(); ++i)
            if (i != field && !texts_[i].isEmpty())
                return;
    }
    const QString pattern = BuildSearchPattern(texts_[field], usePrefix(spec.filterRule),
                                               spec.trimmed, spec.blanksAsWildcards);
    QVector<Condition> conditions;
    // Each filter column gets the same pattern. Since conditions are joined by "any of", typing
    // "ko" without prefix shows rows with "*ko*" in any of those columns.
    for (int column : spec.filterColumns)
        conditions.append({column, pattern});
    lastFindColumn_ = spec.findColumn;
    setFilter(conditions);
}

void IncrementalSearch::runFindSearch(int field, SearchKey key) {
    const SearchFieldSpec& spec = behaviour_.fields[field];
    // Enter repeats the last find from the row after the cursor; with no further match the cursor
    // stays.
    if (key == SearchKey::Enter && behaviour_.enterFindsNext) {
        if (lastFindColumn_ >= 0 && !lastFindPattern_.isEmpty()) {
            const int next = findFrom(cursor_ + 1, lastFindColumn_, lastFindPattern_);
            if (next >= 0)
                setCursor(next);
        }
        return;
    }
    lastFindColumn_ = spec.findColumn;
    const QString typed = spec.trimmed ? texts_[field].trimmed() : texts_[field];
    // An empty field forgets the last pattern, so Enter finds nothing, and the cursor goes back to
    // the first row.
    if (typed.isEmpty()) {
        lastFindPattern_.clear();
        setCursor(0);
        return;
    }
    // The text is already trimmed, so trim is passed as false.
    lastFindPattern_ =
        BuildSearchPattern(typed, usePrefix(spec.findRule), false, spec.blanksAsWildcards);
    // A new text always searches from the top; without a match the cursor stays where it was.
    const int found = findFrom(0, spec.findColumn, lastFindPattern_);
    if (found >= 0)
        setCursor(found);
}

void IncrementalSearch::setFilterMode(bool on) {
    filterMode_ = on;
    if (!on) {
        clearFilter();
        return;
    }
    // The filter uses the last field's untrimmed text as a contains pattern on the last find
    // column, ignoring the prefix option and the blanks rule.
    const QString& typed = texts_[lastField_];
    if (lastFindColumn_ >= 0 && !typed.isEmpty())
        setFilter({{lastFindColumn_, u'*' + typed + u'*'}});
}

void IncrementalSearch::searchAgain(const QVector<int>& fieldsInOrder) {
    // Replays each non-empty field, in the order given, as a plain key release.
    for (int field : fieldsInOrder)
        if (!texts_[field].isEmpty())
            keyReleased(field, SearchKey::Other);
}

// Merges two ascending position lists. removed holds indexes into before and inserted holds
// indexes into after, as inclusive runs. Example: before [1, 2, 3, 5] and after [2, 3, 4, 5] give
// removed [(0, 0)] and inserted [(2, 2)]. It returns nullopt as soon as there are more than
// maxRuns runs.
std::optional<VisibleRowChanges> DiffVisibleRows(const QVector<int>& before,
                                                 const QVector<int>& after, int maxRuns) {
    VisibleRowChanges changes;
    const auto add = [](QVector<std::pair<int, int>>& runs, int row) {
        if (!runs.isEmpty() && runs.last().second == row - 1)
            runs.last().second = row;
        else
            runs.append({row, row});
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i] < after[j]))
            add(changes.removed, int(i++));
        else if (i == before.size() || after[j] < before[i])
            add(changes.inserted, int(j++));
        else
            ++i, ++j;
        if (changes.removed.size() + changes.inserted.size() > maxRuns)
            return std::nullopt;
    }
    return changes;
}

QStringList IncrementalSearch::initials(int column) const {
    QSet<QString> seen;
    // Reads every row in sort order, filtered out or not, using the raw text and not the folded
    // one.
    for (int r : order_) {
        const QString text =
            column < rows_[r].size() ? rows_[r][column].toString().trimmed() : QString();
        // Each distinct first character, upper-cased, is kept once and then sorted by Polish
        // collation.
        if (!text.isEmpty())
            seen.insert(text.left(1).toUpper());
    }
    QStringList list(seen.cbegin(), seen.cend());
    std::sort(list.begin(), list.end(), PolishCollator());
    return list;
}

int IncrementalSearch::firstRowWithInitial(int column, const QString& initial) const {
    // The pattern is folded, so "K*" finds "kot". The result is a visible row, or -1 when every
    // row with that initial is filtered out.
    return findFrom(0, column, initial + u'*');
}

} // namespace kw
