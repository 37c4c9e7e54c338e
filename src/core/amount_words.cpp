/*
 * Turns whole numbers and amounts into Polish words. GroupInWords spells one three-digit group
 * from the word tables. WholeNumberInWords splits a number below a billion into millions,
 * thousands and the rest, and puts the declined word from groupWord after each nonzero group.
 * AmountInWords spells the whole part through wordsOrDigits and then adds the currency word and
 * the grosze. Every word ends in one blank, so the pieces join by plain concatenation.
 */
#include "core/amount_words.h"

#include "core/values.h"

#include <QStringList>
#include <cmath>

namespace kw {
namespace {

const QStringList& unitsAndTeens() {
    static const QStringList words = {
        QString(),
        QStringLiteral("jeden"),
        QStringLiteral("dwa"),
        QStringLiteral("trzy"),
        QStringLiteral("cztery"),
        QStringLiteral("pięć"),
        QStringLiteral("sześć"),
        QStringLiteral("siedem"),
        QStringLiteral("osiem"),
        QStringLiteral("dziewięć"),
        QStringLiteral("dziesięć"),
        QStringLiteral("jedenaście"),
        QStringLiteral("dwanaście"),
        QStringLiteral("trzynaście"),
        QStringLiteral("czternaście"),
        QStringLiteral("piętnaście"),
        QStringLiteral("szesnaście"),
        QStringLiteral("siedemnaście"),
        QStringLiteral("osiemnaście"),
        QStringLiteral("dziewiętnaście"),
    };
    return words;
}

// Index 1 is never read: GroupInWords takes 10 to 19 from unitsAndTeens and uses this table only
// for a tens digit above 1.
const QStringList& tens() {
    static const QStringList words = {
        QString(),
        QStringLiteral("dziesięć"),
        QStringLiteral("dwadzieścia"),
        QStringLiteral("trzydzieści"),
        QStringLiteral("czterdzieści"),
        QStringLiteral("pięćdziesiąt"),
        QStringLiteral("sześćdziesiąt"),
        QStringLiteral("siedemdziesiąt"),
        QStringLiteral("osiemdziesiąt"),
        QStringLiteral("dziewięćdziesiąt"),
    };
    return words;
}

const QStringList& hundreds() {
    static const QStringList words = {
        QString(),
        QStringLiteral("sto"),
        QStringLiteral("dwieście"),
        QStringLiteral("trzysta"),
        QStringLiteral("czterysta"),
        QStringLiteral("pięćset"),
        QStringLiteral("sześćset"),
        QStringLiteral("siedemset"),
        QStringLiteral("osiemset"),
        QStringLiteral("dziewięćset"),
    };
    return words;
}

// The forms of a group word: after 1, after 2-4, after 0 and 5-9.
struct GroupForms {
    QString one;
    QString few;
    QString many;
};

const GroupForms kThousands{QStringLiteral("tysiąc"), QStringLiteral("tysiące"),
                            QStringLiteral("tysięcy")};
const GroupForms kMillions{QStringLiteral("milion"), QStringLiteral("miliony"),
                           QStringLiteral("milionów")};

// The group word for `count` (1 to 999) thousands or millions, followed by a blank.
QString groupWord(qint64 count, const GroupForms& forms) {
    // Example: 1 gives "tysiąc", 3 and 22 give "tysiące", and 12 and 21 give "tysięcy". The teen
    // test catches 12, and 21 ends in 1 but is not 1 itself.
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    if (lastTwo >= 10 && lastTwo <= 19)
        return forms.many + QLatin1Char(' ');
    if (last == 1)
        return (count == 1 ? forms.one : forms.many) + QLatin1Char(' ');
    if (last >= 2 && last <= 4)
        return forms.few + QLatin1Char(' ');
    return forms.many + QLatin1Char(' ');
}

QString wordsOrDigits(double whole) {
    // The cast to qint64 happens only below this bound, because converting a double beyond the
    // 64-bit range is undefined; larger values go straight to digits.
    constexpr double limit = 9.2e18; // inside the range of a 64-bit integer
    if (whole < limit)
        return WholeNumberInWords(static_cast<qint64>(whole));
    return FormatQuantity(whole) + QLatin1Char(' ');
}

} // namespace

QString GroupInWords(qint64 n) {
    // The absolute value is taken in unsigned arithmetic, so even the most negative qint64 cannot
    // overflow.
    const quint64 group = (n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n)) % 1000;
    const int h = static_cast<int>(group / 100);
    const int t = static_cast<int>(group / 10 % 10);
    const int u = static_cast<int>(group % 10);
    QString text;
    if (h > 0)
        text += hundreds()[h] + QLatin1Char(' ');
    if (t > 1)
        text += tens()[t] + QLatin1Char(' ');
    // Example 342: "trzysta", then "czterdzieści", then d = 42 adds "dwa". For 215 the tens digit
    // is 1, so d = 15 gives the single word "piętnaście". For 340, d = 40 with u = 0 adds nothing.
    const int d = 10 * t + u;
    if (d >= 1 && d <= 19)
        text += unitsAndTeens()[d] + QLatin1Char(' ');
    else if (d >= 20 && u > 0)
        text += unitsAndTeens()[u] + QLatin1Char(' ');
    return text;
}

QString WholeNumberInWords(qint64 n) {
    if (n < 0 || n >= 1000000000)
        return FormatQuantity(QVariant(n)) + QLatin1Char(' ');
    // Example 1 234 567: "jeden milion ", then "dwieście trzydzieści cztery tysiące ", then
    // "pięćset sześćdziesiąt siedem ". A zero group adds neither words nor a group word.
    const qint64 millions = n / 1000000;
    const qint64 thousands = n / 1000 % 1000;
    QString text = GroupInWords(millions);
    if (millions > 0)
        text += groupWord(millions, kMillions);
    text += GroupInWords(thousands);
    if (thousands > 0)
        text += groupWord(thousands, kThousands);
    return text + GroupInWords(n % 1000);
}

QString AmountInWords(const QString& currency, double amount) {
    if (!std::isfinite(amount))
        return QString();
    const double whole = std::trunc(std::fabs(amount));
    // The fraction keeps the amount's sign. The grosze are added only when its formatted text
    // parses to nonzero, and then only the last two characters of that text are used.
    const QString grosze = FormatMoney(amount - std::trunc(amount));
    const QString currencyWord = currency == QLatin1String("PLN") ? QStringLiteral("zł") : currency;
    // The words already end in a blank and one more is added, so two blanks stand before the
    // currency word; "zero" has only one.
    QString text = whole > 0 ? wordsOrDigits(whole) + QLatin1Char(' ') + currencyWord
                             : QStringLiteral("zero ") + currencyWord;
    if (ParseNumber(grosze) != 0)
        text += QStringLiteral(" i ") + grosze.right(2) + QStringLiteral("/100");
    return text;
}

} // namespace kw
