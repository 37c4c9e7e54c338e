#pragma once

#include <QString>

// How a spreadsheet shows a number cell: the cell's number format decides whether the
// number is a date, a time, a number with a fixed count of decimals or a percentage.
// The import takes each cell as the user saw it in the spreadsheet program, in the form
// a Polish user types it (dates as dd.MM.yyyy, a decimal comma).
namespace kw {

class CellNumberFormat {
public:
    // A format from its code, e.g. "0.00", "DD.MM.YYYY", "[$-415]d mmmm yyyy", "0%".
    static CellNumberFormat fromCode(const QString& code);
    // One of the numbered formats that workbooks use without writing their code.
    static CellNumberFormat builtIn(int id);

    // The number as the format shows it: dates "dd.MM.yyyy" (with " hh:mm" or
    // " hh:mm:ss" when the format shows the time), times "hh:mm" or "hh:mm:ss", numbers
    // with the format's decimals and a decimal comma, percentages times 100 with "%".
    // Without a format (General, text), as ImportNumberText gives it. `date1904`: the
    // workbook counts days from 1904-01-01 instead of 1900-01-00.
    QString text(double value, bool date1904 = false) const;

    bool isDate() const { return kind_ == Kind::Date || kind_ == Kind::DateTime; }

private:
    enum class Kind { General, Number, Percent, Date, DateTime, Time };
    Kind kind_ = Kind::General;
    int decimals_ = 0;
    bool seconds_ = false;
};

// A workbook's date serial as "dd.MM.yyyy" (an empty text when it is no date).
QString SpreadsheetDateText(double serial, bool date1904);

// A Boolean cell as a Polish spreadsheet shows it: "PRAWDA" or "FAŁSZ".
QString SpreadsheetBooleanText(bool value);

} // namespace kw
