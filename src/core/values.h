#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Value helpers: every window parses, rounds and writes numbers through these.
// A "value" is whatever a grid cell, an edit field or a database column yields:
// NULL, a number or a text. Polish formats (decimal comma, a plain blank as thousands
// separator) come from here, never from the system locale. Nothing here throws.
namespace kw {

// ---- conversions ----
QString ValueToText(const QVariant& value); // trimmed; empty for NULL
QString KeepDigitsAndMinus(const QString& text);
QString KeepNumberChars(const QString& text);
QString StripDashesAndBlanks(const QString& text);
QString SingleLine(const QString& text);
// The length of a text in characters as the user sees them and as a column's width
// counts them: code points, so an emoji written as a surrogate pair is one.
int CharacterCount(QStringView text);
// At most `width` characters (code points) of `text`, never ending inside a surrogate
// pair. A width of 0 or less keeps the whole text.
QString CutToWidth(const QString& text, int width);
// The first `length` characters of `text` followed by "…" when there were more: how a
// message quotes a long value.
QString TextExcerpt(const QString& text, int length);
bool IsBlank(const QString& text);

// kind 1 -> 0.1, 2 -> 0.01, 3 -> 0.001, 4 -> 0.0001, other -> 1; halves away from zero
// through the constant 0.50001.
double RoundToStep(int kind, double x);
double ParseNumber(const QVariant& value); // 0 when the value stands for no number
double ParseMoney(const QVariant& value);
double ParseQuantity(const QVariant& value);
double ParseNumber4(const QVariant& value);
qint64 ValueToInteger(const QVariant& value);
QString NormalizeNumberText(const QString& text);

// ---- amounts typed by the user ----
// An amount as a Polish user types it: "1234,50", "1 234,50", "1.234,50", "1234.50",
// "-20", "1 234". Blanks group thousands; with both "." and "," the last one is the
// decimal mark and the other groups thousands; a mark that occurs more than once groups
// thousands. Nothing (no value at all) for a text that is no amount: empty, letters,
// "1,2,3", groups other than three digits.
std::optional<double> ReadTypedAmount(const QString& text);
// The message for a text that ReadTypedAmount refused, naming the field.
QString NotAnAmountMessage(const QString& fieldLabel, const QString& text);

// ---- text forms ----
// `decimalMark`, when not empty, replaces every "," of the result.
QString FormatMoney(const QVariant& value, const QString& decimalMark = QString());
QString FormatQuantity(const QVariant& value, const QString& decimalMark = QString());
QString FormatNumber3(const QVariant& value);
QString FormatNumber4(const QVariant& value);
// With 3 or 4 decimals as FormatNumber3/FormatNumber4, with any other count as money.
QString FormatWithDecimals(const QVariant& value, int decimals);
QString MoneyDotText(const QVariant& value);
QString QuantityDotText(const QVariant& value);

// ---- prices, driven by the price precision ("0,01", "0,001", "0,0001") ----
void SetPricePrecision(const QString& precision); // set by the company settings load
QString PricePrecision();
double RoundPrice(const QVariant& value);
QString FormatPrice(const QVariant& value);
int PriceDecimals();
QString FormatPriceAsTyped(const QVariant& value);

// ---- other ----
bool IsValidNip(const QString& text);
// The town for a postcode from kody.ini in the data folder `dataDir` (section
// "KODY_POCZTOWE").
QString PostcodeTown(const QString& dataDir, const QString& postcode);
QString AppendTag(const QString& text, const QString& tag, const QString& value);
QString ReadTag(const QString& record, const QString& tag);
QString TakeTag(QString& record, const QString& openingTag, const QString& closingTag);

} // namespace kw

#include "core/version.h" // ProgramVersionText
