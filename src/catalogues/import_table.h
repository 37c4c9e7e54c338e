#pragma once

#include <QString>
#include <QStringView>
#include <QVector>
#include <stdexcept>

namespace kw {

// A file that cannot be loaded for import; the text is the Polish message for the user.
class ImportFileError : public std::runtime_error {
public:
    explicit ImportFileError(const QString& text)
        : std::runtime_error(text.toStdString())
        , text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The cells of an import file as text: row 0 holds the headers, the rows after it the
// records. All cell texts live in one string with an end offset per cell, so a large
// file takes about twice its own size and no object per cell. NUL characters never
// enter a cell.
class ImportTable {
public:
    // The most cells a table takes (a guard against sheets that claim huge sizes).
    static constexpr qsizetype kMaxCells = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxCharacters = 64 * 1024 * 1024;

    int rowCount() const { return static_cast<int>(rowFirstCell_.size()); }
    // The widest row's number of cells.
    int columnCount() const { return columns_; }
    // The number of cells the file gave this row (a CSV line may give more or fewer
    // than the header).
    int cellCount(int row) const;
    // The cell's text; empty for a cell beyond its row's end.
    QStringView cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).toString(); }
    // Whether every cell of the row is blank.
    bool rowIsBlank(int row) const;
    // Whether the file holds no usable value for the cell although it is not empty: a
    // formula saved without its result or with an error. Such a cell is never imported.
    bool valueMissing(int row, int column) const;
    // Whether rows are records of a delimited text file, where a row that does not have
    // as many cells as the header has lost its shape.
    bool delimited() const { return delimited_; }
    void setDelimited(bool on) { delimited_ = on; }

    // ---- building ----
    void beginRow();
    // Appends a cell to the current row (NUL characters are left out). Throws
    // ImportFileError when the table grows past its limits.
    void appendCell(QStringView text);
    // Appends characters to the cell being built; endCell() closes it.
    void appendToCell(QStringView text);
    void appendToCell(QChar c);
    void endCell();
    // Appends a cell that stands for a value the file does not hold, showing `shown`
    // (an error such as "#DIV/0!", or nothing).
    void appendMissingCell(QStringView shown = {});
    // Ends the current row; a row without any cell is dropped.
    void endRow();
    void reserveText(qsizetype characters) { text_.reserve(characters); }

private:
    void checkLimits() const;

    QString text_;
    QVector<qint32> cellEnd_;      // end offset in text_ of each cell
    QVector<qint32> rowFirstCell_; // index in cellEnd_ of each row's first cell
    QVector<qint32> missingCells_; // indexes in cellEnd_ of cells without a value, ascending
    int columns_ = 0;
    bool delimited_ = false;
};

} // namespace kw
