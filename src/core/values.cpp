#include "core/values.h"

#include "core/ini_file.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace kw {
namespace {

// The program's fixed number format: decimal comma, a plain blank between thousands.
constexpr QChar kDecimalSeparator = QLatin1Char(',');
constexpr QChar kThousandsSeparator = QLatin1Char(' ');
constexpr QChar kNoBreakSpace = QChar(0x00A0);
constexpr int kSignificantDigits = 15;

const QString kPrecision2 = QStringLiteral("0,01");
const QString kPrecision3 = QStringLiteral("0,001");
const QString kPrecision4 = QStringLiteral("0,0001");

QString& pricePrecisionSetting() {
    static QString precision = kPrecision2;
    return precision;
}

int priceStepKind() {
    const QString& precision = pricePrecisionSetting();
    if (precision == kPrecision3)
        return 3;
    if (precision == kPrecision4)
        return 4;
    return 2;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A number in decimal scientific form with `kSignificantDigits` digits:
// 0.d1d2...d15 x 10^(pointPos).
struct DecimalDigits {
    bool negative = false;
    QString digits; // exactly kSignificantDigits digits, the first non-zero unless the value is 0
    int pointPos = 0;
};

// std::to_chars writes the same digits whatever the process locale is (printf's "%e"
// would write the locale's decimal mark).
DecimalDigits toDecimalDigits(double x) {
    char buffer[64];
    const std::to_chars_result written = std::to_chars(
        buffer, buffer + sizeof buffer, x, std::chars_format::scientific, kSignificantDigits - 1);
    const QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    DecimalDigits result;
    int i = 0;
    if (text.startsWith(QLatin1Char('-'))) {
        result.negative = true;
        i = 1;
    }
    const int ePos = text.indexOf(QLatin1Char('e'));
    for (int j = i; j < ePos; ++j)
        if (isDigit(text[j]))
            result.digits += text[j];
    result.pointPos = text.mid(ePos + 1).toInt() + 1;
    return result;
}

QString groupThousands(const QString& wholeDigits) {
    QString grouped;
    const int n = static_cast<int>(wholeDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += kThousandsSeparator;
        grouped += wholeDigits[i];
    }
    return grouped;
}

// Writes x fixed-point with `decimals` decimals from its 15 significant digits, rounding
// the digits half away from zero. `trimZeros` drops trailing zeros of the decimals (and
// the separator when none are left).
QString writeFixed(double x, int decimals, bool grouping, bool trimZeros, QChar decimalMark) {
    if (!std::isfinite(x))
        return QString::number(x);
    DecimalDigits d = toDecimalDigits(x);
    int kept = d.pointPos + decimals; // digits that stay, counted from the first one
    QString digits;
    if (kept >= 0) {
        digits = d.digits.left(kept);
        const bool roundUp = kept < d.digits.size() && d.digits[kept] >= QLatin1Char('5');
        if (roundUp) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++d.pointPos;
                ++kept;
            }
        }
        digits = digits.leftJustified(kept, QLatin1Char('0'));
    }
    // Now `digits` holds pointPos whole digits and `decimals` decimals (either may be
    // short when the value is small).
    const int wholeCount = d.pointPos;
    QString whole = wholeCount > 0 ? digits.left(wholeCount) : QString();
    QString fraction =
        wholeCount >= 0 ? digits.mid(wholeCount) : QString(-wholeCount, QLatin1Char('0')) + digits;
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (trimZeros) {
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }
    const auto allZeros = [](const QString& t) {
        return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    };
    const bool isZero = allZeros(whole) && allZeros(fraction);
    QString result = (d.negative && !isZero) ? QStringLiteral("-") : QString();
    result += grouping ? groupThousands(whole) : whole;
    if (!fraction.isEmpty())
        result += decimalMark + fraction;
    return result;
}

// A double as the program writes it in a text: at most 15 significant digits, decimal
// comma, no thousands separator; very large or very small magnitudes as 1,5E20 / 1E-5.
QString doubleToText(double x) {
    if (!std::isfinite(x))
        return QString();
    if (x == 0)
        return QStringLiteral("0");
    const DecimalDigits d = toDecimalDigits(x);
    const int exponent = d.pointPos - 1;
    if (exponent >= -5 && exponent < kSignificantDigits)
        return writeFixed(x, std::max(0, kSignificantDigits - d.pointPos), false, true,
                          kDecimalSeparator);
    QString mantissa = d.digits.left(1);
    QString rest = d.digits.mid(1);
    while (rest.endsWith(QLatin1Char('0')))
        rest.chop(1);
    if (!rest.isEmpty())
        mantissa += kDecimalSeparator + rest;
    return (d.negative ? QStringLiteral("-") : QString()) + mantissa + QLatin1Char('E') +
           QString::number(exponent);
}

// Whether the plain decimal number `c` ("-12.5e-3" form, not zero) has a magnitude
// below one: its first significant digit's place plus its exponent is below one.
bool isBelowOne(const QByteArray& c) {
    const qsizetype ePos = c.indexOf('e');
    const QByteArray mantissa = ePos < 0 ? c : c.left(ePos);
    const qsizetype point = mantissa.indexOf('.');
    const QByteArray whole = point < 0 ? mantissa : mantissa.left(point);
    qsizetype place = 0; // 1 for a first significant digit in the ones place, 0 for tenths...
    for (qsizetype i = 0; i < whole.size(); ++i)
        if (whole[i] >= '1' && whole[i] <= '9') {
            place = whole.size() - i;
            break;
        }
    if (place == 0 && point >= 0) {
        const QByteArray fraction = mantissa.mid(point + 1);
        for (qsizetype i = 0; i < fraction.size() && fraction[i] == '0'; ++i)
            --place;
    }
    // Digits beyond what a long long holds only come with exponents far out of range.
    const QByteArray exponent = ePos < 0 ? QByteArray() : c.mid(ePos + 1);
    bool ok = false;
    const qint64 power = exponent.isEmpty() ? 0 : exponent.toLongLong(&ok);
    if (!exponent.isEmpty() && !ok)
        return exponent.startsWith('-');
    return place + power < 1;
}

// The conversion of the format settings: optional blanks, an optional sign, digits with
// at most one decimal comma, an optional exponent. Nothing when the text is not such a
// number or lies beyond the range of a double; a value too small for a double is 0.
// std::from_chars reads a decimal point whatever the process locale is (strtod would
// stop at the point under a locale with a decimal comma).
std::optional<double> convertNumber(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    const int n = static_cast<int>(t.size());
    QByteArray c;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-'))
            c += '-'; // std::from_chars takes no plus sign
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        if (isDigit(t[i])) {
            c += t[i].toLatin1();
            ++mantissaDigits;
        } else if (t[i] == kDecimalSeparator && !seenSeparator) {
            c += '.';
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            c += t[i++].toLatin1();
        int exponentDigits = 0;
        for (; i < n && isDigit(t[i]); ++i, ++exponentDigits)
            c += t[i].toLatin1();
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(c.constData(), c.constData() + c.size(), value);
    if (read.ec == std::errc::result_out_of_range)
        return isBelowOne(c) ? std::optional<double>(0.0) : std::nullopt;
    if (read.ec != std::errc() || read.ptr != c.constData() + c.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The text of a value before conversion, as ValueToText but without trimming.
QString rawValueText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleToText(value.toDouble());
    default:
        return value.toString();
    }
}

bool isNumber(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

double stepScale(int kind) {
    switch (kind) {
    case 1:
        return 10.0;
    case 2:
        return 100.0;
    case 3:
        return 1000.0;
    case 4:
        return 10000.0;
    default:
        return 1.0;
    }
}

// The shared body of the text forms: empty gives `emptyText`, a text that is no number
// gives itself, otherwise the rounded number is written by `write`.
template <typename Write>
QString formatValue(const QVariant& value, const QString& emptyText, int stepKind, Write write) {
    // A number is rounded as it is: writing it as a 15-digit text first would round it
    // twice, and from a billion on the text's rounding can push it over a half grosz.
    if (isNumber(value))
        return write(RoundToStep(stepKind, value.toDouble()));
    const QString text = ValueToText(value);
    if (text.isEmpty())
        return emptyText;
    const std::optional<double> number = convertNumber(NormalizeNumberText(text));
    if (!number)
        return text;
    return write(RoundToStep(stepKind, *number));
}

QString replaceDecimalMark(QString text, const QString& decimalMark) {
    if (!decimalMark.isEmpty())
        text.replace(QLatin1Char(','), decimalMark);
    return text;
}

int decimalsTyped(const QString& text) {
    const int separator = static_cast<int>(text.indexOf(kDecimalSeparator));
    if (separator <= 0)
        return 2;
    return static_cast<int>(text.size()) - separator - 1;
}

} // namespace

// ---- conversions ----

QString ValueToText(const QVariant& value) {
    return rawValueText(value).trimmed();
}

QString KeepDigitsAndMinus(const QString& text) {
    QString result;
    for (QChar c : text)
        if (isDigit(c) || c == QLatin1Char('-'))
            result += c;
    return result;
}

QString KeepNumberChars(const QString& text) {
    QString result;
    for (QChar c : text)
        if (isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(',') ||
            c == QLatin1Char('`') || c == kDecimalSeparator)
            result += c;
    return result;
}

QString StripDashesAndBlanks(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char('-'));
    result.remove(QLatin1Char(' '));
    return result;
}

QString SingleLine(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result.trimmed();
}

int CharacterCount(QStringView text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

QString CutToWidth(const QString& text, int width) {
    if (width <= 0 || text.size() <= width)
        return text;
    qsizetype end = 0;
    for (int kept = 0; kept < width && end < text.size(); ++kept) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString TextExcerpt(const QString& text, int length) {
    const QString excerpt = CutToWidth(text, length);
    return excerpt.size() < text.size() ? excerpt + QChar(0x2026) : excerpt;
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

double RoundToStep(int kind, double x) {
    if (std::isnan(x))
        return 0;
    const double scale = stepScale(kind);
    const double scaled = std::fabs(x) * scale;
    if (!std::isfinite(scaled))
        return x;
    const double n = std::floor(scaled + 0.50001);
    if (n == 0)
        return 0; // never a negative zero, which would be written "-0,00"
    const double result = n / scale;
    return x < 0 ? -result : result;
}

double ParseNumber(const QVariant& value) {
    QString text = rawValueText(value);
    if (text.isEmpty())
        return 0;
    text.remove(QLatin1Char(' '));
    text.remove(kNoBreakSpace);
    text.remove(kThousandsSeparator);
    for (QChar& c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('`'))
            c = kDecimalSeparator;
    return convertNumber(text).value_or(0);
}

double ParseMoney(const QVariant& value) {
    return RoundToStep(2, ParseNumber(value));
}
double ParseQuantity(const QVariant& value) {
    return RoundToStep(3, ParseNumber(value));
}
double ParseNumber4(const QVariant& value) {
    return RoundToStep(4, ParseNumber(value));
}

qint64 ValueToInteger(const QVariant& value) {
    const QString text = ValueToText(value);
    if (text.isEmpty() || text == QLatin1String("-"))
        return 0;
    const auto roundedNumber = [&value]() -> qint64 {
        const double rounded = std::nearbyint(ParseNumber(value)); // halves to even
        constexpr double limit = 9.2e18; // inside the range of a 64-bit integer
        if (!(std::fabs(rounded) < limit))
            return 0;
        return static_cast<qint64>(rounded);
    };
    if (KeepDigitsAndMinus(text) == text) {
        bool ok = false;
        const qint64 result = text.toLongLong(&ok);
        return ok ? result : roundedNumber();
    }
    if (KeepNumberChars(text) == text)
        return roundedNumber();
    return 0;
}

QString NormalizeNumberText(const QString& text) {
    QString kept;
    bool markKept = false;
    for (auto it = text.crbegin(); it != text.crend(); ++it) {
        const QChar c = *it;
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (markKept)
                continue;
            markKept = true;
        }
        kept.prepend(c);
    }
    kept.replace(QLatin1Char('`'), kDecimalSeparator);
    if (kept.isEmpty())
        return QStringLiteral("0");
    QString result;
    for (QChar c : kept) {
        if (isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('E') || c == kDecimalSeparator)
            result += c;
        else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            result += kDecimalSeparator;
    }
    return result;
}

// ---- text forms ----

QString FormatMoney(const QVariant& value, const QString& decimalMark) {
    return replaceDecimalMark(
        formatValue(value, QStringLiteral("0,00"), 2,
                    [](double x) { return writeFixed(x, 2, true, false, kDecimalSeparator); }),
        decimalMark);
}

QString FormatQuantity(const QVariant& value, const QString& decimalMark) {
    return replaceDecimalMark(
        formatValue(value, QStringLiteral("0"), 3,
                    [](double x) { return writeFixed(x, 3, true, true, kDecimalSeparator); }),
        decimalMark);
}

QString FormatNumber3(const QVariant& value) {
    return formatValue(value, QStringLiteral("0,000"), 3,
                       [](double x) { return writeFixed(x, 3, true, false, kDecimalSeparator); });
}

QString FormatNumber4(const QVariant& value) {
    return formatValue(value, QStringLiteral("0,0000"), 4,
                       [](double x) { return writeFixed(x, 4, true, false, kDecimalSeparator); });
}

QString FormatWithDecimals(const QVariant& value, int decimals) {
    switch (decimals) {
    case 3:
        return FormatNumber3(value);
    case 4:
        return FormatNumber4(value);
    default:
        return FormatMoney(value);
    }
}

QString MoneyDotText(const QVariant& value) {
    return formatValue(value, QStringLiteral("0.00"), 2,
                       [](double x) { return writeFixed(x, 2, false, false, QLatin1Char('.')); });
}

QString QuantityDotText(const QVariant& value) {
    return formatValue(value, QStringLiteral("0"), 3,
                       [](double x) { return writeFixed(x, 3, false, true, QLatin1Char('.')); });
}

// ---- amounts typed by the user ----

namespace {
bool isGroupingBlank(QChar c) {
    return c == QLatin1Char(' ') || c == kNoBreakSpace || c == QChar(0x202F);
}

// The whole part of a typed amount without its thousands marks: the first group of one
// to three digits, every later one of exactly three. Nothing when the groups are wrong.
std::optional<QString> joinThousandGroups(const QString& whole, QChar groupMark) {
    const QStringList groups = whole.split(groupMark);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const qsizetype size = groups[i].size();
        if (i == 0 ? (size < 1 || size > 3) : size != 3)
            return std::nullopt;
    }
    return groups.join(QString());
}

constexpr int kMaxAmountWholeDigits = 12;
} // namespace

std::optional<double> ReadTypedAmount(const QString& text) {
    QString t;
    for (QChar c : text.trimmed())
        if (!isGroupingBlank(c))
            t += c;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (std::any_of(t.cbegin(), t.cend(), [](QChar c) {
            return !isDigit(c) && c != QLatin1Char(',') && c != QLatin1Char('.');
        }))
        return std::nullopt;
    const QChar comma = QLatin1Char(','), dot = QLatin1Char('.');
    const qsizetype commas = t.count(comma), dots = t.count(dot);
    QChar decimalMark, groupMark;
    if (commas > 0 && dots > 0) {
        decimalMark = t.lastIndexOf(comma) > t.lastIndexOf(dot) ? comma : dot;
        groupMark = decimalMark == comma ? dot : comma;
        if (t.count(decimalMark) > 1)
            return std::nullopt;
    } else if (commas + dots == 1) {
        decimalMark = commas > 0 ? comma : dot;
    } else if (commas + dots > 1) {
        groupMark = commas > 0 ? comma : dot;
    }
    QString whole = t;
    QString fraction;
    if (!decimalMark.isNull()) {
        const qsizetype mark = t.lastIndexOf(decimalMark);
        whole = t.left(mark);
        fraction = t.mid(mark + 1);
    }
    if (!groupMark.isNull()) {
        const std::optional<QString> joined = joinThousandGroups(whole, groupMark);
        if (!joined)
            return std::nullopt;
        whole = *joined;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (whole.size() > kMaxAmountWholeDigits)
        return std::nullopt;
    const QString plain = (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') +
                          (fraction.isEmpty() ? QStringLiteral("0") : fraction);
    bool ok = false;
    const double amount = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -amount : amount;
}

QString NotAnAmountMessage(const QString& fieldLabel, const QString& text) {
    return QStringLiteral("\"%1\" nie jest kwotą.\nWpisz w polu \"%2\" kwotę, np. 1 234,50")
        .arg(text.trimmed(), fieldLabel);
}

// ---- prices ----

void SetPricePrecision(const QString& precision) {
    pricePrecisionSetting() = precision;
}

QString PricePrecision() {
    return pricePrecisionSetting();
}

double RoundPrice(const QVariant& value) {
    return RoundToStep(priceStepKind(), ParseNumber(value));
}

QString FormatPrice(const QVariant& value) {
    return FormatWithDecimals(value, priceStepKind());
}

int PriceDecimals() {
    return priceStepKind();
} // the step kind is its number of decimals

QString FormatPriceAsTyped(const QVariant& value) {
    const int typed = decimalsTyped(ValueToText(value));
    const int kind = priceStepKind();
    if (kind == 2 && typed == 3)
        return FormatQuantity(value);
    // Five or more typed decimals under "0,01" are kept to four as well.
    if ((kind == 2 || kind == 3) && typed >= 4)
        return FormatNumber4(value);
    return FormatPrice(value);
}

// ---- other ----

bool IsValidNip(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (isDigit(c))
            digits += c;
    if (digits.size() != 10)
        return false;
    static constexpr int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * digits[i].digitValue();
    return digits[9].digitValue() == sum % 11;
}

QString PostcodeTown(const QString& dataDir, const QString& postcode) {
    const QString key = StripDashesAndBlanks(postcode);
    if (key.isEmpty() || dataDir.isEmpty())
        return QString();
    const QString path = dataDir + QStringLiteral("kody.ini");
    if (!QFile::exists(path))
        return QString();
    return IniFile(path).readString(QStringLiteral("KODY_POCZTOWE"), key);
}

QString AppendTag(const QString& text, const QString& tag, const QString& value) {
    return text + QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag +
           QLatin1Char('>');
}

QString ReadTag(const QString& record, const QString& tag) {
    QString copy = record;
    return TakeTag(copy, QLatin1Char('<') + tag + QLatin1Char('>'),
                   QStringLiteral("</") + tag + QLatin1Char('>'));
}

QString TakeTag(QString& record, const QString& openingTag, const QString& closingTag) {
    const qsizetype open = record.indexOf(openingTag);
    if (open < 0 || openingTag.isEmpty())
        return QString();
    const qsizetype valueStart = open + openingTag.size();
    const qsizetype close = record.indexOf(closingTag, valueStart);
    if (close < 0 || closingTag.isEmpty())
        return QString();
    const QString value = record.mid(valueStart, close - valueStart);
    record = record.left(open) + record.mid(close + closingTag.size());
    return value;
}

} // namespace kw
