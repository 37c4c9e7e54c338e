/*
 * Checks the value helpers: text clean-up, QVariant to text and to integer, and counting and
 * cutting by characters rather than UTF-16 units. It also covers rounding to money, quantity and
 * other steps, and parsing and formatting numbers with a decimal comma and blank thousands
 * separators. The remaining tests cover the price precision setting, tax number checks, postcode
 * lookups, tag records and typed amounts. Most tests are data-driven: a _data slot adds rows, and
 * the slot of the same name runs once for each row. The price precision is global state, so tests
 * that change it hold a PrecisionGuard.
 */
#include "core/app_context.h"
#include "core/values.h"

#include "support/test_env.h"

#include <QFile>
#include <QTest>
#include <cmath>
#include <limits>

using namespace kw;

// Makes QVariant itself usable as the type of a QTest data column.
Q_DECLARE_METATYPE(QVariant)

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Restores the default price precision after a test that changes it.
struct PrecisionGuard {
    // The reset runs in the destructor, so it also happens when a failing QCOMPARE returns from
    // the test early.
    ~PrecisionGuard() { SetPricePrecision(QStringLiteral("0,01")); }
};
} // namespace

class TstValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversions_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keep digits and minus") << "digits" << s("a-1 2,3.4x") << s("-1234");
        // KeepNumberChars also keeps commas, points, backquotes and minus signs; the backquote
        // matters because the parsers below read it as a decimal mark (3`25 is 3.25).
        QTest::newRow("keep number chars") << "number" << s("1 2,3.4`x-") << s("12,3.4`-");
        QTest::newRow("strip dashes and blanks") << "strip" << s(" 91-068 ") << s("91068");
        // A CRLF pair becomes a single blank, not two, and the result is trimmed, so text made
        // only of line breaks becomes empty.
        QTest::newRow("single line") << "line" << s(" a\r\nb\nc \r") << s("a b c");
        QTest::newRow("single line of blanks") << "line" << s("\r\n") << s("");
    }
    void conversions() {
        QFETCH(QString, operation);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString actual;
        if (operation == QLatin1String("digits"))
            actual = KeepDigitsAndMinus(input);
        else if (operation == QLatin1String("number"))
            actual = KeepNumberChars(input);
        else if (operation == QLatin1String("strip"))
            actual = StripDashesAndBlanks(input);
        else
            actual = SingleLine(input);
        QCOMPARE(actual, expected);
    }

    void valueToText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // A null QVariant and a null string both give empty text, and text values are trimmed.
        QTest::newRow("null") << QVariant() << s("");
        QTest::newRow("null text") << QVariant(QString()) << s("");
        QTest::newRow("trimmed text") << QVariant(s("  ab c ")) << s("ab c");
        QTest::newRow("integer") << QVariant(-42) << s("-42");
        // Doubles use a decimal comma and at most 15 significant digits, so 0.1 + 0.2, stored
        // slightly above 0.3, shows as 0,3. Whole doubles drop their decimals, and very large or
        // very small ones switch to an exponent with a capital E.
        QTest::newRow("double, decimal comma") << QVariant(1234.5) << s("1234,5");
        QTest::newRow("double, 15 digits") << QVariant(0.1 + 0.2) << s("0,3");
        QTest::newRow("whole double") << QVariant(12.0) << s("12");
        QTest::newRow("large double") << QVariant(1.5e20) << s("1,5E20");
        QTest::newRow("tiny double") << QVariant(-2.5e-9) << s("-2,5E-9");
    }
    void valueToText() {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(ValueToText(value), expected);
    }

    void cutToWidth_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // A single character that takes two UTF-16 units, used to tell a character count from
        // QString length.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("shorter stays") << s("abc") << 5 << s("abc");
        // Width counts characters, so ab plus the emoji is three characters and fits width 3
        // whole. A width of 0 keeps the whole text.
        QTest::newRow("cut") << s("abcdef") << 3 << s("abc");
        QTest::newRow("no width keeps all") << s("abcdef") << 0 << s("abcdef");
        QTest::newRow("emoji kept whole") << (s("ab") + emoji) << 4 << (s("ab") + emoji);
        QTest::newRow("emoji counts as one") << (s("ab") + emoji) << 3 << (s("ab") + emoji);
        QTest::newRow("emoji not split") << (s("ab") + emoji + emoji) << 3 << (s("ab") + emoji);
        QTest::newRow("no width keeps an emoji") << (emoji + s("ab")) << 0 << (emoji + s("ab"));
        QTest::newRow("only emoji") << (emoji + emoji + emoji) << 2 << (emoji + emoji);
        QTest::newRow("polish letters") << s("Łódź") << 3 << s("Łód");
    }
    void cutToWidth() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(CutToWidth(text, width), expected);
        // Whatever the row, the cut text never has more characters than the width, which means a
        // two-unit character is dropped whole, never split.
        QVERIFY(width <= 0 || CharacterCount(CutToWidth(text, width)) <= width);
    }

    void characterCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("polish letters") << s("Łódź") << 4;
        QTest::newRow("emoji is one") << (s("a") + emoji) << 2;
        // 255 of these characters are 510 UTF-16 units but count as 255.
        QTest::newRow("255 emoji") << emoji.repeated(255) << 255;
        // A high surrogate with no partner still counts as one character.
        QTest::newRow("lone surrogate counts") << QString(QChar(0xD83D)) << 1;
    }
    void characterCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(CharacterCount(text), count);
    }

    void textExcerpt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("short stays") << s("abc") << s("abc");
        QTest::newRow("exactly forty")
            << QString(40, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
        // Text longer than the limit of 40 is cut to 40 characters, and an ellipsis, U+2026, is
        // added as a 41st; text of exactly 40 gets none.
        QTest::newRow("longer is cut with an ellipsis")
            << QString(10000, QLatin1Char('x')) << (QString(40, QLatin1Char('x')) + QChar(0x2026));
        // 41 two-unit characters are cut to 40 whole ones, so the limit counts characters.
        QTest::newRow("emoji whole") << emoji.repeated(41) << (emoji.repeated(40) + QChar(0x2026));
    }
    void textExcerpt() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextExcerpt(text, 40), expected);
    }

    void isBlank() {
        QVERIFY(IsBlank(QString()));
        QVERIFY(IsBlank(s(" \t\n")));
        QVERIFY(!IsBlank(s(" x ")));
    }

    void roundToStep_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Kinds 1 to 4 round to that many decimals, and any other kind, 0 and 7 here, rounds to
        // whole numbers. Halves go away from zero. As the row name says, a scaled fraction of
        // 0.499995 is lifted as if 0.50001 were added: 2.34499995 scales to 234.499995, plus
        // 0.50001 gives 235.000005, so the result is 2.35, while 2.3449 scales to 234.49 and stays
        // 2.34.
        QTest::newRow("money half up") << 2 << 2.345 << 2.35;
        QTest::newRow("money negative half") << 2 << -2.345 << -2.35;
        QTest::newRow("money below half") << 2 << 2.3449 << 2.34;
        QTest::newRow("0.50001 lifts a fraction of 0.499995") << 2 << 2.34499995 << 2.35;
        QTest::newRow("tenths") << 1 << 0.45 << 0.5;
        QTest::newRow("quantity") << 3 << 1.2345 << 1.235;
        QTest::newRow("four decimals") << 4 << 0.00005 << 0.0001;
        QTest::newRow("other kind is whole") << 7 << 2.5 << 3.0;
        QTest::newRow("kind 0 is whole") << 0 << -2.4 << -2.0;
        // -0.001 rounds to zero without a minus sign. 1e307 and infinity come back unchanged
        // instead of overflowing when scaled, and NaN becomes 0.
        QTest::newRow("tiny negative is plain zero") << 2 << -0.001 << 0.0;
        QTest::newRow("huge stays") << 4 << 1e307 << 1e307;
        QTest::newRow("infinity stays") << 2 << std::numeric_limits<double>::infinity()
                                        << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number is zero")
            << 2 << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void roundToStep() {
        QFETCH(int, kind);
        QFETCH(double, x);
        QFETCH(double, expected);
        const double actual = RoundToStep(kind, x);
        QCOMPARE(actual, expected);
        // QCOMPARE treats -0.0 as equal to 0.0, so the sign bit is checked separately; only rows
        // expecting a negative result may carry it.
        QVERIFY(!std::signbit(actual) || expected < 0);
    }

    // ParseNumber keeps full precision, ParseMoney rounds to two decimals and ParseQuantity to
    // three, so -2,3456 gives -2.3456, -2.35 and -2.346. Blanks and no-break spaces are dropped as
    // thousands separators, and a comma, point or backquote reads as the decimal mark. Two
    // different marks, a repeated mark, no digits or an overflowing value give 0. Unlike
    // NormalizeNumberText and ReadTypedAmount below, ParseNumber does not read 1,234.5 as
    // grouping.
    void parseNumber_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("money");
        QTest::addColumn<double>("quantity");
        QTest::newRow("blank thousands, comma")
            << QVariant(s("1 234,5")) << 1234.5 << 1234.5 << 1234.5;
        QTest::newRow("decimal point") << QVariant(s("1234.5")) << 1234.5 << 1234.5 << 1234.5;
        QTest::newRow("backquote") << QVariant(s("3`25")) << 3.25 << 3.25 << 3.25;
        // The no-break space is dropped. 1000,005 keeps three decimals as a number and a quantity,
        // and rounds half up to 1000.01 as money.
        QTest::newRow("no-break space")
            << QVariant(s("1\u00a0000,005")) << 1000.005 << 1000.01 << 1000.005;
        QTest::newRow("two decimal marks") << QVariant(s("1,234.5")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("1,2,3") << QVariant(s("1,2,3")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << QVariant(s("")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("null") << QVariant() << 0.0 << 0.0 << 0.0;
        QTest::newRow("letters") << QVariant(s("abc")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("only blanks") << QVariant(s("   ")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("lone minus") << QVariant(s("-")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("overflow") << QVariant(s("1e400")) << 0.0 << 0.0 << 0.0;
        QTest::newRow("exponent") << QVariant(s("1,5E3")) << 1500.0 << 1500.0 << 1500.0;
        QTest::newRow("negative") << QVariant(s("-2,3456")) << -2.3456 << -2.35 << -2.346;
        // Twenty digits parse as a double here, while ValueToInteger below gives 0 for them.
        QTest::newRow("20 digits") << QVariant(s("10000000000000000000")) << 1e19 << 1e19 << 1e19;
        // The double 2.345 lies just below 2.345 in binary, but ParseMoney still gives 2.35, in
        // line with the lift in RoundToStep.
        QTest::newRow("double value") << QVariant(2.345) << 2.345 << 2.35 << 2.345;
        QTest::newRow("integer value") << QVariant(7) << 7.0 << 7.0 << 7.0;
    }
    void parseNumber() {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QFETCH(double, money);
        QFETCH(double, quantity);
        QCOMPARE(ParseNumber(value), number);
        QCOMPARE(ParseMoney(value), money);
        QCOMPARE(ParseQuantity(value), quantity);
    }

    // 0,12345 is read with four decimals, the half rounded up, so 0.1235.
    void parseNumber4() { QCOMPARE(ParseNumber4(s("0,12345")), 0.1235); }

    // Text with a decimal mark is rounded half to even: 12,5 gives 12, 13.5 gives 14, and 12,6
    // gives 13. Any other non-digit inside gives 0, and so do more digits than a qint64 holds: 19
    // digits fit, 20 do not. A double 2.5 gives 2.
    void valueToInteger_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << QVariant(s("12")) << qint64(12);
        QTest::newRow("negative") << QVariant(s("-12")) << qint64(-12);
        QTest::newRow("decimal comma rounds") << QVariant(s("12,6")) << qint64(13);
        QTest::newRow("half to even down") << QVariant(s("12,5")) << qint64(12);
        QTest::newRow("half to even up") << QVariant(s("13.5")) << qint64(14);
        QTest::newRow("letters") << QVariant(s("12a")) << qint64(0);
        QTest::newRow("dash inside") << QVariant(s("1-2")) << qint64(0);
        QTest::newRow("lone minus") << QVariant(s("-")) << qint64(0);
        QTest::newRow("empty") << QVariant(s("")) << qint64(0);
        QTest::newRow("null") << QVariant() << qint64(0);
        QTest::newRow("blanks around") << QVariant(s(" 7 ")) << qint64(7);
        QTest::newRow("19 digits")
            << QVariant(s("1234567890123456789")) << qint64(1234567890123456789);
        QTest::newRow("20 digits") << QVariant(s("12345678901234567890")) << qint64(0);
        QTest::newRow("1,2,3") << QVariant(s("1,2,3")) << qint64(0);
        QTest::newRow("double") << QVariant(2.5) << qint64(2);
        QTest::newRow("integer") << QVariant(qint64(-5)) << qint64(-5);
    }
    void valueToInteger() {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QCOMPARE(ValueToInteger(value), expected);
    }

    // Both grouping styles lose their grouping and come out with a decimal comma. Blanks and
    // letters such as a currency are dropped, a backquote becomes a comma, and an exponent is
    // kept. Empty text gives 0, but text of letters only gives empty text.
    void normalizeNumberText_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("european grouping") << s("1.234,56") << s("1234,56");
        QTest::newRow("english grouping") << s("1,234.56") << s("1234,56");
        QTest::newRow("blanks and currency") << s("1 234,50 zł") << s("1234,50");
        QTest::newRow("backquote") << s("3`5") << s("3,5");
        QTest::newRow("exponent kept") << s("1,5E3") << s("1,5E3");
        QTest::newRow("empty") << s("") << s("0");
        QTest::newRow("only letters") << s("abc") << s("");
    }
    void normalizeNumberText() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(NormalizeNumberText(input), expected);
    }

    void textForms_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        // FormatMoney shows two decimals with thousands separated by blanks, parsing text first.
        // Text that does not read as a number (abc, a lone minus, 1E400) comes back unchanged.
        QTest::newRow("money") << "money" << QVariant(1234.5) << s("1 234,50");
        QTest::newRow("money of text") << "money" << QVariant(s("1234,5")) << s("1 234,50");
        QTest::newRow("money empty") << "money" << QVariant(s("")) << s("0,00");
        QTest::newRow("money null") << "money" << QVariant() << s("0,00");
        QTest::newRow("money letters") << "money" << QVariant(s("abc")) << s("abc");
        // 1,2,3 is not returned unchanged but shown as 12,30, that is, read as 12,3, even though
        // ParseNumber gives 0 for it.
        QTest::newRow("money 1,2,3") << "money" << QVariant(s("1,2,3")) << s("12,30");
        QTest::newRow("money lone minus") << "money" << QVariant(s("-")) << s("-");
        QTest::newRow("money negative") << "money" << QVariant(-1234567.891) << s("-1 234 567,89");
        QTest::newRow("money rounds half up") << "money" << QVariant(s("0,005")) << s("0,01");
        // -0,001 rounds to zero and shows as 0,00 without a minus sign; 999,999 carries into the
        // thousands.
        QTest::newRow("money no negative zero") << "money" << QVariant(s("-0,001")) << s("0,00");
        QTest::newRow("money carries") << "money" << QVariant(s("999,999")) << s("1 000,00");
        // Only 15 significant digits survive, so 123456789012345678 shows as 123 456 789 012 346
        // 000,00. 1e20 is written out in full, with no exponent.
        QTest::newRow("money 15 digits")
            << "money" << QVariant(s("123456789012345678")) << s("123 456 789 012 346 000,00");
        QTest::newRow("money exponent")
            << "money" << QVariant(1e20) << s("100 000 000 000 000 000 000,00");
        QTest::newRow("money overflow text") << "money" << QVariant(s("1E400")) << s("1E400");
        // Quantities show up to three decimals with trailing zeros dropped, whole numbers without
        // a mark, and an empty value as 0.
        QTest::newRow("quantity whole") << "quantity" << QVariant(2) << s("2");
        QTest::newRow("quantity 1.2") << "quantity" << QVariant(1.2) << s("1,2");
        QTest::newRow("quantity 1.25") << "quantity" << QVariant(s("1,250")) << s("1,25");
        QTest::newRow("quantity 1.001") << "quantity" << QVariant(1.001) << s("1,001");
        QTest::newRow("quantity 1.2345") << "quantity" << QVariant(1.2345) << s("1,235");
        QTest::newRow("quantity thousands") << "quantity" << QVariant(12345.5) << s("12 345,5");
        QTest::newRow("quantity empty") << "quantity" << QVariant() << s("0");
        // FormatNumber3 and FormatNumber4 keep a fixed three or four decimals; the Dot forms use a
        // decimal point and no thousands separator.
        QTest::newRow("number3") << "number3" << QVariant(1234.5) << s("1 234,500");
        QTest::newRow("number3 empty") << "number3" << QVariant() << s("0,000");
        QTest::newRow("number4") << "number4" << QVariant(s("0,12345")) << s("0,1235");
        QTest::newRow("number4 empty") << "number4" << QVariant() << s("0,0000");
        QTest::newRow("money dot") << "moneyDot" << QVariant(1234.5) << s("1234.50");
        QTest::newRow("money dot empty") << "moneyDot" << QVariant() << s("0.00");
        QTest::newRow("money dot negative") << "moneyDot" << QVariant(s("-0,5")) << s("-0.50");
        QTest::newRow("quantity dot") << "quantityDot" << QVariant(12345.25) << s("12345.25");
        QTest::newRow("quantity dot whole") << "quantityDot" << QVariant(s("3,000")) << s("3");
        QTest::newRow("quantity dot empty") << "quantityDot" << QVariant() << s("0");
    }
    void textForms() {
        QFETCH(QString, form);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QString actual;
        if (form == QLatin1String("money"))
            actual = FormatMoney(value);
        else if (form == QLatin1String("quantity"))
            actual = FormatQuantity(value);
        else if (form == QLatin1String("number3"))
            actual = FormatNumber3(value);
        else if (form == QLatin1String("number4"))
            actual = FormatNumber4(value);
        else if (form == QLatin1String("moneyDot"))
            actual = MoneyDotText(value);
        else
            actual = QuantityDotText(value);
        QCOMPARE(actual, expected);
    }

    // The optional second argument replaces every comma in the result, also in text that was not a
    // number.
    void decimalMarkReplacesEveryComma() {
        QCOMPARE(FormatMoney(1234.5, s(".")), s("1 234.50"));
        QCOMPARE(FormatQuantity(1.25, s(".")), s("1.25"));
        QCOMPARE(FormatMoney(s("a,b"), s(".")), s("a.b"));
    }

    // Large amounts: the money text shows exactly the grosze RoundToStep gives, also where
    // a 15-digit intermediate text would have rounded across the .005 boundary.
    void moneyAgreesWithRounding_data() {
        QTest::addColumn<double>("amount");
        // Whole parts up to about 1e12 are combined with fractions at and around the half grosz,
        // with both signs. At this size a double keeps few bits for the fraction, so values near
        // .005 test whether formatting and rounding land on the same side.
        const double wholes[] = {1e9,           1234567890.0,   9876543210.0,  12345678901.0,
                                 98765432109.0, 123456789012.0, 999999999999.0};
        const double fractions[] = {0.0049,   0.00499,  0.004999,  0.00499985, 0.005,
                                    0.005001, 0.014999, 0.0149985, 0.994999,   0.995,
                                    0.125,    0.135,    0.4449985};
        for (double whole : wholes)
            for (double fraction : fractions)
                for (double sign : {1.0, -1.0}) {
                    const double amount = sign * (whole + fraction);
                    // The row's name with a decimal point under any locale (addRow's
                    // printf would write the locale's mark).
                    QTest::newRow(qPrintable(QString::number(amount, 'f', 6))) << amount;
                }
    }
    void moneyAgreesWithRounding() {
        QFETCH(double, amount);
        // The expected text is built independently from RoundToStep: whole grosze via llround of
        // the absolute value times 100, the whole part grouped in threes, and two-digit grosze.
        // For 1000000000.125 the result is 1000000000.13, giving 100000000013 grosze and the text
        // 1 000 000 000,13.
        const double rounded = RoundToStep(2, amount);
        const qint64 grosze = qint64(std::llround(std::fabs(rounded) * 100));
        QString whole = QString::number(grosze / 100);
        // Inserting from the right leaves the positions still to the left unchanged: 1000000000
        // gets blanks at 7, 4 and 1.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(' '));
        const QString expected = (rounded < 0 ? QStringLiteral("-") : QString()) + whole +
                                 QLatin1Char(',') +
                                 QStringLiteral("%1").arg(grosze % 100, 2, 10, QLatin1Char('0'));
        QCOMPARE(FormatMoney(amount), expected);
        // Parsing the formatted text gives back exactly the rounded value, so text and number
        // agree in both directions.
        QCOMPARE(ParseMoney(FormatMoney(amount)), rounded);
    }

    // The precision text sets the price decimals: 0,01 gives two, 0,001 three and 0,0001 four. Any
    // other text, including 0.001 with a point or empty text, acts as 0,01 for rounding and
    // formatting, though PricePrecision still returns the text as it was set.
    void prices_data() {
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<int>("decimals");
        QTest::newRow("0,01") << s("0,01") << QVariant(s("1,23456")) << 1.23 << s("1,23") << 2;
        QTest::newRow("0,001") << s("0,001") << QVariant(s("1,23456")) << 1.235 << s("1,235") << 3;
        QTest::newRow("0,0001") << s("0,0001") << QVariant(s("1,23456")) << 1.2346 << s("1,2346")
                                << 4;
        QTest::newRow("unknown acts as 0,01")
            << s("0.001") << QVariant(1234.5) << 1234.5 << s("1 234,50") << 2;
        QTest::newRow("empty acts as 0,01")
            << s("") << QVariant(s("2,345")) << 2.35 << s("2,35") << 2;
    }
    void prices() {
        QFETCH(QString, precision);
        QFETCH(QVariant, value);
        QFETCH(double, rounded);
        QFETCH(QString, formatted);
        QFETCH(int, decimals);
        PrecisionGuard guard;
        SetPricePrecision(precision);
        QCOMPARE(PricePrecision(), precision);
        QCOMPARE(RoundPrice(value), rounded);
        QCOMPARE(FormatPrice(value), formatted);
        QCOMPARE(PriceDecimals(), decimals);
    }

    // Typed text is padded to at least the precision's decimals. Further typed decimals, up to
    // four, are kept only when they are not zero, so 1,230 drops to 1,23 and 1,235 stays. A fifth
    // decimal is rounded away: 1,23456 gives 1,2346. A leading mark gets a 0 in front, and ,125
    // gives 0,13.
    void formatPriceAsTyped_data() {
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0,01 two decimals") << s("0,01") << s("1,5") << s("1,50");
        QTest::newRow("0,01 no separator") << s("0,01") << s("12") << s("12,00");
        QTest::newRow("0,01 leading separator") << s("0,01") << s(",125") << s("0,13");
        QTest::newRow("0,01 three decimals") << s("0,01") << s("1,230") << s("1,23");
        QTest::newRow("0,01 three decimals kept") << s("0,01") << s("1,235") << s("1,235");
        QTest::newRow("0,01 four decimals") << s("0,01") << s("1,2345") << s("1,2345");
        QTest::newRow("0,01 five decimals") << s("0,01") << s("1,23456") << s("1,2346");
        QTest::newRow("0,001 two decimals") << s("0,001") << s("1,5") << s("1,500");
        QTest::newRow("0,001 four decimals") << s("0,001") << s("1,2345") << s("1,2345");
        QTest::newRow("0,0001 three decimals") << s("0,0001") << s("1,234") << s("1,2340");
    }
    void formatPriceAsTyped() {
        QFETCH(QString, precision);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        PrecisionGuard guard;
        SetPricePrecision(precision);
        QCOMPARE(FormatPriceAsTyped(typed), expected);
    }

    // After the PL prefix, dashes and blanks are removed, ten digits must remain. The last digit
    // must equal the first nine weighted 6 5 7 2 3 4 5 6 7, summed, mod 11. For 5260250274 the sum
    // is 169, and 169 mod 11 = 4 matches the last digit. In 0030000000 the sum is 3 × 7 = 21,
    // remainder 10, which no single digit can match.
    void nip_data() {
        QTest::addColumn<QString>("nip");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << s("5260250274") << true;
        QTest::newRow("prefix, dashes, blanks") << s("PL 526-025-02-74") << true;
        QTest::newRow("wrong check digit") << s("5260250275") << false;
        QTest::newRow("remainder 10 never matches") << s("0030000000") << false;
        QTest::newRow("nine digits") << s("526025027") << false;
        QTest::newRow("eleven digits") << s("52602502741") << false;
        QTest::newRow("empty") << s("") << false;
    }
    void nip() {
        QFETCH(QString, nip);
        QFETCH(bool, valid);
        QCOMPARE(IsValidNip(nip), valid);
    }

    // PostcodeTown reads kody.ini in the given folder, section KODY_POCZTOWE, keyed by the code
    // with dashes and blanks removed, so 91-068 and 91 068 both find 91068. No file, an unknown
    // code or an empty code give empty text.
    void postcodeTownReadsKodyIni() {
        test::TempDataDir dir;
        QCOMPARE(PostcodeTown(app().dataDir(), s("91-068")), s("")); // no file yet
        QFile file(dir.file(s("kody.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(s("[KODY_POCZTOWE]\n91068=Łódź\n00001=Warszawa\n").toUtf8());
        file.close();
        QCOMPARE(PostcodeTown(app().dataDir(), s("91-068")), s("Łódź"));
        QCOMPARE(PostcodeTown(app().dataDir(), s("91 068")), s("Łódź"));
        QCOMPARE(PostcodeTown(app().dataDir(), s("00-001")), s("Warszawa"));
        QCOMPARE(PostcodeTown(app().dataDir(), s("99-999")), s(""));
        QCOMPARE(PostcodeTown(app().dataDir(), s("")), s(""));
    }

    // AppendTag adds <name>value</name> to the record without escaping the value, so markup inside
    // the value reads back unchanged.
    void tags() {
        QString record = AppendTag(s("x"), s("a"), s("1"));
        QCOMPARE(record, s("x<a>1</a>"));
        record = AppendTag(AppendTag(record, s("b"), s("<i>2</i>")), s("a"), s("3"));
        // With a repeated tag, ReadTag returns the first one. Names are case-sensitive, and a
        // missing end tag gives empty text.
        QCOMPARE(ReadTag(record, s("a")), s("1"));
        QCOMPARE(ReadTag(record, s("b")), s("<i>2</i>"));
        QCOMPARE(ReadTag(record, s("A")), s(""));
        QCOMPARE(ReadTag(record, s("c")), s(""));
        QCOMPARE(ReadTag(s("<a>no end"), s("a")), s(""));
        // TakeTag removes the first whole element and returns its content; when the tag is absent,
        // the record stays as it was.
        QCOMPARE(TakeTag(record, s("<a>"), s("</a>")), s("1"));
        QCOMPARE(record, s("x<b><i>2</i></b><a>3</a>"));
        QCOMPARE(TakeTag(record, s("<c>"), s("</c>")), s(""));
        QCOMPARE(record, s("x<b><i>2</i></b><a>3</a>"));
    }

    // The version text must be four dot-separated parts, each an integer.
    void programVersionHasFourNumbers() {
        const QStringList parts = ProgramVersionText().split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 4);
        for (const QString& part : parts) {
            bool ok = false;
            part.toInt(&ok);
            QVERIFY(ok);
        }
    }

    // Thousands may be grouped by blanks, no-break spaces, points or commas, but only in groups of
    // three digits. One decimal comma or point, a sign and decimals alone are accepted, and extra
    // decimals are not rounded. Letters, more than one decimal mark, a group of two, a lone mark
    // or minus, and thirteen whole digits are refused.
    void readTypedAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isAmount");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << s("1234,50") << true << 1234.5;
        QTest::newRow("blank between thousands") << s("1 234,50") << true << 1234.5;
        QTest::newRow("no-break space between thousands") << s("1\u00a0234,50") << true << 1234.5;
        QTest::newRow("points between thousands") << s("1.234,50") << true << 1234.5;
        QTest::newRow("decimal point") << s("1234.50") << true << 1234.5;
        QTest::newRow("commas between thousands") << s("1,234.50") << true << 1234.5;
        QTest::newRow("two point groups") << s("1.234.567") << true << 1234567.0;
        QTest::newRow("whole number, blanks around") << s("  30 ") << true << 30.0;
        QTest::newRow("negative") << s("-20,5") << true << -20.5;
        QTest::newRow("decimals only") << s(",5") << true << 0.5;
        QTest::newRow("more decimals than money") << s("1,2345") << true << 1.2345;
        QTest::newRow("empty") << s("") << false << 0.0;
        QTest::newRow("letters") << s("abc") << false << 0.0;
        QTest::newRow("digits and letters") << s("12zł") << false << 0.0;
        QTest::newRow("three marks") << s("1,2,3") << false << 0.0;
        QTest::newRow("two decimal marks") << s("1,234,5.6,7") << false << 0.0;
        QTest::newRow("group of two") << s("1.23,50") << false << 0.0;
        QTest::newRow("only a mark") << s(",") << false << 0.0;
        QTest::newRow("only a minus") << s("-") << false << 0.0;
        QTest::newRow("thirteen whole digits") << s("1234567890123") << false << 0.0;
    }
    void readTypedAmount() {
        QFETCH(QString, text);
        QFETCH(bool, isAmount);
        QFETCH(double, expected);
        const std::optional<double> amount = ReadTypedAmount(text);
        QCOMPARE(amount.has_value(), isAmount);
        if (isAmount)
            QCOMPARE(*amount, expected);
    }
    // The typed text is trimmed and quoted, the field's label is named, and an example amount
    // follows on a second line.
    void notAnAmountMessageNamesFieldAndText() {
        QCOMPARE(NotAnAmountMessage(s("Wpłata:"), s(" abc ")),
                 s("\"abc\" nie jest kwotą.\nWpisz w polu \"Wpłata:\" kwotę, np. 1 234,50"));
    }
};

// GUI-less main; these helpers need no widgets.
QTEST_GUILESS_MAIN(TstValues)
#include "tst_values.moc"
