#include "catalogues/catalogue_search.h"

#include "db/polish_collation.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

namespace kw {

QString FoldForSearch(const QString& text) {
    return text.toCaseFolded();
}

WildcardPattern::WildcardPattern(const QString& pattern)
    : folded_(FoldForSearch(pattern)) {
    for (const QStringView piece : QStringView(folded_).split(u'*'))
        pieces_.append(piece);
}

bool WildcardPattern::matches(QStringView text) const {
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
    return text.size() - pos >= last.size() && text.endsWith(last);
}

bool MatchesWildcard(QStringView foldedText, QStringView foldedPattern) {
    return WildcardPattern(foldedPattern.toString()).matches(foldedText);
}

QString BuildSearchPattern(const QString& text, bool prefix, bool trim, bool blanksAsWildcards) {
    const QString core = trim ? text.trimmed() : text;
    QString pattern = prefix ? core + u'*' : u'*' + core + u'*';
    if (blanksAsWildcards)
        pattern.replace(u' ', u'*');
    return pattern;
}

IncrementalSearch::IncrementalSearch(SearchBehaviour behaviour)
    : behaviour_(std::move(behaviour)) {
    for (qsizetype i = 0; i < behaviour_.fields.size(); ++i)
        texts_.append(QString());
}

const QVariant& IncrementalSearch::cell(int visibleRow, int column) const {
    static const QVariant none;
    const auto& row = rows_[visible_[visibleRow]];
    return column < row.size() ? row[column] : none;
}

QString IncrementalSearch::cellText(int visibleRow, int column) const {
    return cell(visibleRow, column).toString();
}

void IncrementalSearch::setRows(QVector<QVector<QVariant>> rows) {
    rows_ = std::move(rows);
    foldedColumns_.clear();
    // Folded now, so the first key costs no more than the others.
    for (const SearchFieldSpec& field : behaviour_.fields) {
        for (int column : field.filterColumns)
            foldedColumn(column);
        foldedColumn(field.findColumn);
    }
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    conditions_.clear();
    filtered_ = false;
    if (sortColumn_ >= 0)
        sortBy(sortColumn_, sortOrder_);
    else
        applyFilter();
}

void IncrementalSearch::setCursor(int visibleRow) {
    cursor_ = visible_.isEmpty() ? -1 : std::clamp(visibleRow, 0, int(visible_.size()) - 1);
}

void FoldedColumn::fill(const QVector<QVector<QVariant>>& rows, int column) {
    text_.clear();
    starts_.clear();
    starts_.reserve(rows.size() + 1);
    for (const QVector<QVariant>& row : rows) {
        starts_.append(text_.size());
        if (column < row.size())
            text_ += FoldForSearch(row[column].toString());
    }
    starts_.append(text_.size());
    text_.squeeze();
    filled_ = true;
}

const FoldedColumn& IncrementalSearch::foldedColumn(int column) const {
    if (foldedColumns_.size() <= column)
        foldedColumns_.resize(column + 1);
    FoldedColumn& cache = foldedColumns_[column];
    if (!cache.filled())
        cache.fill(rows_, column);
    return cache;
}

namespace {
bool isNumeric(const QVariant& v) {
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
    sortColumn_ = column;
    sortOrder_ = order;
    std::iota(order_.begin(), order_.end(), 0);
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
    if (order == Qt::DescendingOrder)
        std::reverse(order_.begin(), order_.end());
    applyFilter();
}

void IncrementalSearch::setFilter(const QVector<Condition>& anyOf) {
    const bool narrowing = narrows(anyOf);
    conditions_ = anyOf;
    filtered_ = true;
    applyFilter(narrowing);
}

bool IncrementalSearch::narrows(const QVector<Condition>& anyOf) const {
    if (!filtered_ || conditions_.isEmpty() || conditions_.size() != anyOf.size())
        return false;
    for (qsizetype i = 0; i < anyOf.size(); ++i) {
        const Condition& applied = conditions_[i];
        if (applied.column != anyOf[i].column || applied.pattern.isEmpty())
            return false;
        // "a*b*" lets through every text "a*bc*" or "a*b*c*" does: the grown pattern
        // starts with the applied one short of its closing "*".
        const QString before = FoldForSearch(applied.pattern);
        if (!before.endsWith(u'*') ||
            !FoldForSearch(anyOf[i].pattern).startsWith(before.chopped(1)))
            return false;
    }
    return true;
}

void IncrementalSearch::clearFilter() {
    conditions_.clear();
    filtered_ = false;
    applyFilter();
}

void IncrementalSearch::applyFilter(bool narrowing) {
    // The rows tried, in sort order: every row, or those the narrower filter showed.
    const QVector<int> candidates = narrowing ? std::exchange(visible_, {}) : order_;
    visible_.clear();
    // No filter, or an empty condition, lets every row through.
    const bool everyRow = !filtered_ || conditions_.isEmpty() ||
                          std::any_of(conditions_.cbegin(), conditions_.cend(),
                                      [](const Condition& c) { return c.pattern.isEmpty(); });
    if (everyRow) {
        visible_ = order_;
        setCursor(0);
        return;
    }
    // Every column folded first: folding one may move the others in memory.
    for (const auto& c : conditions_)
        foldedColumn(c.column);
    struct Active {
        const FoldedColumn* cells;
        WildcardPattern pattern;
    };
    QVector<Active> active;
    for (const auto& c : conditions_)
        active.append({&foldedColumn(c.column), WildcardPattern(c.pattern)});
    visible_.reserve(candidates.size());
    for (int r : candidates) {
        const bool match = std::any_of(active.cbegin(), active.cend(), [&](const Active& a) {
            return a.pattern.matches((*a.cells)[r]);
        });
        if (match)
            visible_.append(r);
    }
    setCursor(0);
}

int IncrementalSearch::findFrom(int visibleStart, int column, const QString& pattern) const {
    if (visible_.isEmpty())
        return -1;
    const WildcardPattern compiled(pattern);
    const FoldedColumn& cells = foldedColumn(column);
    for (int v = std::max(0, visibleStart); v < visible_.size(); ++v)
        if (compiled.matches(cells[visible_[v]]))
            return v;
    return -1;
}

void IncrementalSearch::clearTexts() {
    for (auto& t : texts_)
        t.clear();
}

void IncrementalSearch::enterField(int field) {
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
    return prefixMode_;
}

void IncrementalSearch::keyReleased(int field, SearchKey key) {
    if (key == SearchKey::Down) {
        if (cursor_ + 1 < visible_.size())
            setCursor(cursor_ + 1);
        return;
    }
    const SearchFieldSpec& spec = behaviour_.fields[field];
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
    if (spec.filtersOnlyWhenOthersEmpty) {
        for (qsizetype i = 0; i < texts_.size(); ++i)
            if (i != field && !texts_[i].isEmpty())
                return;
    }
    const QString pattern = BuildSearchPattern(texts_[field], usePrefix(spec.filterRule),
                                               spec.trimmed, spec.blanksAsWildcards);
    QVector<Condition> conditions;
    for (int column : spec.filterColumns)
        conditions.append({column, pattern});
    lastFindColumn_ = spec.findColumn;
    setFilter(conditions);
}

void IncrementalSearch::runFindSearch(int field, SearchKey key) {
    const SearchFieldSpec& spec = behaviour_.fields[field];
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
    if (typed.isEmpty()) {
        lastFindPattern_.clear();
        setCursor(0);
        return;
    }
    lastFindPattern_ =
        BuildSearchPattern(typed, usePrefix(spec.findRule), false, spec.blanksAsWildcards);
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
    const QString& typed = texts_[lastField_];
    if (lastFindColumn_ >= 0 && !typed.isEmpty())
        setFilter({{lastFindColumn_, u'*' + typed + u'*'}});
}

void IncrementalSearch::searchAgain(const QVector<int>& fieldsInOrder) {
    for (int field : fieldsInOrder)
        if (!texts_[field].isEmpty())
            keyReleased(field, SearchKey::Other);
}

QStringList IncrementalSearch::initials(int column) const {
    QSet<QString> seen;
    for (int r : order_) {
        const QString text =
            column < rows_[r].size() ? rows_[r][column].toString().trimmed() : QString();
        if (!text.isEmpty())
            seen.insert(text.left(1).toUpper());
    }
    QStringList list(seen.cbegin(), seen.cend());
    std::sort(list.begin(), list.end(), PolishCollator());
    return list;
}

int IncrementalSearch::firstRowWithInitial(int column, const QString& initial) const {
    return findFrom(0, column, initial + u'*');
}

} // namespace kw
