#pragma once

#include <QString>

// The amount in Polish words, as printed on bills: "sto dwadzieścia trzy  zł i 45/100".
namespace kw {

// The words of the last three digits of |n|, each followed by one blank; empty for 0.
QString GroupInWords(qint64 n);

// The words of 0 <= n < 1 000 000 000, each followed by one blank (0 gives an empty
// text). A number outside that range is written in digits with thousands separators,
// followed by one blank, so that it still reads correctly.
QString WholeNumberInWords(qint64 n);

// The amount in words with the currency word ("PLN" is written "zł") and the grosze as
// "/100". The whole part is cut, not rounded; the sign is ignored. Whole parts of a
// billion or more come out in digits (see WholeNumberInWords); an amount that is not a
// finite number gives an empty text.
QString AmountInWords(const QString& currency, double amount);

} // namespace kw
