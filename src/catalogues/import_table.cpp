/*
 * Stores an import file's cells in flat arrays and reads them back. Builders append characters to
 * one shared string, close each cell by recording its end offset, and open each row by recording
 * the index of its first cell. Readers turn a (row, column) pair into a view of that string using
 * those offsets. Cells without a value are recorded by cell index in the order they are appended,
 * so the list stays sorted for valueMissing's binary search. Size limits are checked as the text
 * grows, and passing them throws ImportFileError.
 */
#include "catalogues/import_table.h"

#include <algorithm>

namespace kw {

namespace {
QString tooLargeText() {
    return QStringLiteral("Plik jest zbyt duży, aby go zaimportować.");
}
} // namespace

int ImportTable::cellCount(int row) const {
    if (row < 0 || row >= rowCount())
        return 0;
    // A row's cells end where the next row's begin, and the last row runs to the end of cellEnd_.
    // For example, with rowFirstCell_ {0, 3} and 5 cells, row 1 has 5 - 3 = 2 cells.
    const qint32 next =
        row + 1 < rowCount() ? rowFirstCell_[row + 1] : static_cast<qint32>(cellEnd_.size());
    return next - rowFirstCell_[row];
}

QStringView ImportTable::cell(int row, int column) const {
    if (column < 0 || column >= cellCount(row))
        return {};
    const qint32 index = rowFirstCell_[row] + column;
    // A cell starts where the previous cell ended. For example, with cellEnd_ {3, 3, 8}, cell 1 is
    // empty and cell 2 covers text_[3, 8).
    const qint32 start = index == 0 ? 0 : cellEnd_[index - 1];
    return QStringView(text_).mid(start, cellEnd_[index] - start);
}

bool ImportTable::rowIsBlank(int row) const {
    for (int c = 0; c < cellCount(row); ++c)
        if (!cell(row, c).trimmed().isEmpty())
            return false;
    return true;
}

bool ImportTable::valueMissing(int row, int column) const {
    if (missingCells_.isEmpty() || column < 0 || column >= cellCount(row))
        return false;
    // The search key is the cell's overall index in cellEnd_, the same number appendMissingCell
    // recorded.
    return std::binary_search(missingCells_.cbegin(), missingCells_.cend(),
                              rowFirstCell_[row] + column);
}

void ImportTable::appendMissingCell(QStringView shown) {
    missingCells_.append(static_cast<qint32>(cellEnd_.size()));
    appendCell(shown);
}

void ImportTable::beginRow() {
    rowFirstCell_.append(static_cast<qint32>(cellEnd_.size()));
}

void ImportTable::appendToCell(QStringView text) {
    // Text without NUL is appended whole; otherwise it goes character by character with the NULs
    // dropped.
    if (!text.contains(QChar(0))) {
        text_.append(text);
    } else {
        for (QChar c : text)
            if (!c.isNull())
                text_.append(c);
    }
    checkLimits();
}

void ImportTable::appendToCell(QChar c) {
    if (c.isNull())
        return;
    text_.append(c);
    // Checking only once every 65536 characters keeps the per-character path cheap, so the text
    // can pass kMaxCharacters by up to that many characters before the throw.
    if ((text_.size() & 0xFFFF) == 0)
        checkLimits();
}

void ImportTable::endCell() {
    cellEnd_.append(static_cast<qint32>(text_.size()));
    const int cells = cellCount(rowCount() - 1);
    if (cells > columns_)
        columns_ = cells;
    if ((cellEnd_.size() & 0xFFFF) == 0)
        checkLimits();
}

void ImportTable::appendCell(QStringView text) {
    appendToCell(text);
    endCell();
}

void ImportTable::endRow() {
    // A row that received no cell still has a first-cell index equal to the cell count, so it is
    // removed and never counted by rowCount.
    if (!rowFirstCell_.isEmpty() && rowFirstCell_.last() == cellEnd_.size())
        rowFirstCell_.removeLast();
}

void ImportTable::checkLimits() const {
    if (text_.size() > kMaxCharacters || cellEnd_.size() > kMaxCells)
        throw ImportFileError(tooLargeText());
}

} // namespace kw
