/*
 * Turns a spreadsheet cell's number format code into one of a few kinds and then writes numbers as
 * that kind shows them. fromCode strips the code's first section down to what shows digits or date
 * and time parts, then classifies it by the letters and placeholders left. builtIn maps numbered
 * formats to representative codes and sends them through fromCode. text() uses fixedText for
 * numbers and percentages and serialDateTime for dates and times. It falls back to
 * ImportNumberText for General formats and for serials that are no date.
 */
#include "catalogues/import_number_format.h"

#include "catalogues/import_reader.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace kw {

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// 9999-12-31 in the 1900 date system: later serials are no dates.
constexpr double kLastSerial = 2958465.0;

// True only for non-empty bracket contents made solely of h, m and s letters in either case, so
// "[h]" and "[MM]" count while "[Red]" and "[$-415]" do not.
bool isElapsedTime(QStringView inner) {
    if (inner.isEmpty())
        return false;
    for (QChar c : inner)
        if (!QStringView(u"hHmMsS").contains(c))
            return false;
    return true;
}

// The code's first section with what shows no number taken out: quoted texts, the
// character after a backslash, a spacing "_" or a fill "*", and bracketed colours,
// conditions and locales ([Red], [$-415]); elapsed-time brackets ([h], [mm]) keep their
// letters.
QString plainFirstSection(const QString& code) {
    QString plain;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // An unclosed quote swallows the rest of the code; the loop's ++i then ends the scan.
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Skips just the one character after the marker; a marker at the very end simply ends
            // the loop.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const qsizetype end = close < 0 ? code.size() : close;
            const QStringView inner = QStringView(code).mid(i + 1, end - i - 1);
            if (isElapsedTime(inner))
                plain += inner;
            i = end;
        } else if (c == u';') {
            // Only the first section, the one for positive numbers, decides the format.
            break;
        } else {
            plain += c;
        }
    }
    // Lowercased so that "DD.MM.YYYY" and "dd.mm.yyyy" classify alike.
    return plain.toLower();
}

// Digit placeholders right after the first decimal point.
int decimalsOf(const QString& plain) {
    const qsizetype point = plain.indexOf(u'.');
    if (point < 0)
        return 0;
    int decimals = 0;
    // Counting stops at the first non-placeholder, e.g. "0.00%" gives 2 while "#,##0" has no point
    // and gives 0.
    for (qsizetype i = point + 1; i < plain.size() && QStringView(u"0#?").contains(plain.at(i));
         ++i)
        ++decimals;
    return decimals;
}

// Adds one to the last digit of a text of decimal digits.
void incrementDigits(QString& digits) {
    // Nines carry leftwards, e.g. "199" becomes "200"; all nines, "99", become "00" and get a
    // leading 1 to make "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

// `value` with `decimals` decimals and a decimal comma, halves rounded away from zero on
// the number as the spreadsheet shows it (15 significant digits), so 1.005 gives
// "1,01" as it does there.
QString fixedText(double value, int decimals) {
    // The 15-digit form of 1.005 is "1.005", not its binary expansion 1.00499999..., so rounding
    // on these digits rounds up.
    const QString shown = QString::number(std::fabs(value), 'g', 15);
    if (shown.contains(u'e')) // beyond 1e15 or below 1e-5: nothing to round by hand
        return QString::number(value, 'f', decimals).replace(u'.', u',');
    const qsizetype point = shown.indexOf(u'.');
    QString whole = point < 0 ? shown : shown.left(point);
    QString fraction = point < 0 ? QString() : shown.mid(point + 1);
    if (fraction.size() > decimals) {
        // Only the first dropped digit decides: with 2 decimals, "1.005" has fraction "005", its
        // third digit is '5', so it rounds up.
        const bool up = fraction.at(decimals) >= u'5';
        fraction.truncate(decimals);
        if (up) {
            QString digits = whole + fraction;
            incrementDigits(digits);
            // Whole and fraction digits are incremented together so a carry reaches the whole
            // part: "0.995" at 2 decimals gives digits "099", then "100", so whole "1" and
            // fraction "00".
            whole = digits.left(digits.size() - decimals);
            fraction = digits.right(decimals);
        }
    }
    fraction = fraction.leftJustified(decimals, u'0');
    QString text = decimals > 0 ? whole + u',' + fraction : whole;
    // A negative value that rounds to zero, e.g. -0.001 at 2 decimals, gives "0,00" without a
    // minus sign.
    const bool zero =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0' || c == u','; });
    if (value < 0 && !zero)
        text.prepend(u'-');
    return text;
}

// The serial's date and time, counted in whole seconds; invalid for no date.
QDateTime serialDateTime(double serial, bool date1904) {
    // Negative, non-finite and post-9999-12-31 serials give an invalid moment, which callers treat
    // as no date.
    if (!std::isfinite(serial) || serial < 0 || serial > kLastSerial)
        return {};
    // Rounding to whole seconds first lets 0.99999999 become day 1 at 00:00 instead of 23:59:59 of
    // day 0.
    const auto seconds = static_cast<qint64>(std::llround(serial * kSecondsPerDay));
    const qint64 day = seconds / kSecondsPerDay;
    QDate date;
    // In the 1900 system, serial 1 counted from 1899-12-31 gives 1900-01-01, and serial 61 counted
    // from 1899-12-30 gives 1900-03-01; serial 60 also lands on 1900-03-01. In the 1904 system,
    // serial 0 is 1904-01-01.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(day);
    else if (day >= 61)
        date = QDate(1899, 12, 30).addDays(day);
    else // before the day 1900-02-29 that the 1900 system counts although it never was
        date = QDate(1899, 12, 31).addDays(day);
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds % kSecondsPerDay)));
}

} // namespace

CellNumberFormat CellNumberFormat::fromCode(const QString& code) {
    CellNumberFormat format;
    const QString plain = plainFirstSection(code);
    // General, scientific notation ("e+", "e-") and text ("@") formats stay General.
    if (plain.contains(QLatin1String("general")) || plain.contains(QLatin1String("e+")) ||
        plain.contains(QLatin1String("e-")) || plain.contains(u'@'))
        return format;
    // A lone 'm' may mean month or minute: it makes a Date only without h, s or digits, so "mm" is
    // a Date but "mm:ss" is a Time.
    const bool date = plain.contains(u'y') || plain.contains(u'd');
    const bool time = plain.contains(u'h') || plain.contains(u's');
    const bool digits = plain.contains(u'0') || plain.contains(u'#') || plain.contains(u'?');
    // Set for every kind but read only by the date and time kinds.
    format.seconds_ = plain.contains(u's');
    if (date && time)
        format.kind_ = Kind::DateTime;
    else if (date || (plain.contains(u'm') && !time && !digits))
        format.kind_ = Kind::Date;
    else if (time)
        format.kind_ = Kind::Time;
    else if (digits) {
        format.kind_ = plain.contains(u'%') ? Kind::Percent : Kind::Number;
        format.decimals_ = decimalsOf(plain);
    }
    return format;
}

// Ids not listed give a General format; currency and accounting ids reduce to plain "0" or "0.00".
CellNumberFormat CellNumberFormat::builtIn(int id) {
    switch (id) {
    case 1:
    case 3:
    case 37:
    case 38:
        return fromCode(QStringLiteral("0"));
    case 2:
    case 4:
    case 7:
    case 8:
    case 39:
    case 40:
    case 43:
    case 44:
        return fromCode(QStringLiteral("0.00"));
    case 5:
    case 6:
    case 41:
    case 42:
        return fromCode(QStringLiteral("0"));
    case 9:
        return fromCode(QStringLiteral("0%"));
    case 10:
        return fromCode(QStringLiteral("0.00%"));
    case 14:
    case 15:
    case 16:
    case 17:
        return fromCode(QStringLiteral("dd.mm.yyyy"));
    case 18:
    case 20:
        return fromCode(QStringLiteral("hh:mm"));
    case 19:
    case 21:
    case 45:
    case 46:
    case 47:
        return fromCode(QStringLiteral("hh:mm:ss"));
    case 22:
        return fromCode(QStringLiteral("dd.mm.yyyy hh:mm"));
    default:
        return {};
    }
}

QString CellNumberFormat::text(double value, bool date1904) const {
    switch (kind_) {
    case Kind::Number:
        return fixedText(value, decimals_);
    case Kind::Percent:
        // Scaled before rounding: 0.125 with "0%" becomes 12.5, rounded to "13%".
        return fixedText(value * 100, decimals_) + u'%';
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time: {
        const QDateTime moment = serialDateTime(value, date1904);
        // The break leads to ImportNumberText, so a serial that is no date shows as a plain
        // number.
        if (!moment.isValid())
            break;
        const QString time =
            moment.time().toString(seconds_ ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        const QString day = moment.date().toString(QStringLiteral("dd.MM.yyyy"));
        if (kind_ == Kind::Time)
            return time;
        return kind_ == Kind::Date ? day : day + u' ' + time;
    }
    case Kind::General:
        break;
    }
    // Reached for General formats and for date kinds whose serial is no date.
    return ImportNumberText(value);
}

QString SpreadsheetDateText(double serial, bool date1904) {
    const QDateTime moment = serialDateTime(serial, date1904);
    // Only the date part is kept; any time of day is dropped.
    return moment.isValid() ? moment.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString SpreadsheetBooleanText(bool value) {
    return value ? QStringLiteral("PRAWDA") : QStringLiteral("FAŁSZ");
}

} // namespace kw
