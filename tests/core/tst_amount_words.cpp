/*
 * Tests the conversion of numbers and amounts into Polish words. GroupInWords spells the last
 * three digits. WholeNumberInWords joins the groups with the right plural of thousand and million,
 * and falls back to digits for a billion or more and for negatives. AmountInWords adds the
 * currency and the grosze as a fraction. Each function is table-driven with expected exact
 * strings, including trailing and doubled spaces.
 */
#include "core/amount_words.h"

#include <QTest>
#include <limits>

using namespace kw;

namespace {
// The expected strings contain Polish letters, so they are decoded from UTF-8 rather than from
// Latin-1.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

class TstAmountWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupInWords_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // Zero gives an empty string, not "zero"; AmountInWords supplies "zero" itself.
        QTest::newRow("0") << qint64(0) << s("");
        QTest::newRow("7") << qint64(7) << s("siedem ");
        QTest::newRow("10") << qint64(10) << s("dziesięć ");
        QTest::newRow("115") << qint64(115) << s("sto piętnaście ");
        QTest::newRow("240") << qint64(240) << s("dwieście czterdzieści ");
        QTest::newRow("999") << qint64(999) << s("dziewięćset dziewięćdziesiąt dziewięć ");
        // Only the last three digits count: 12305 gives the words for 305.
        QTest::newRow("last three digits only") << qint64(12305) << s("trzysta pięć ");
        // The sign is dropped, so -21 reads as 21.
        QTest::newRow("negative") << qint64(-21) << s("dwadzieścia jeden ");
    }
    void groupInWords() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(GroupInWords(n), expected);
    }

    void wholeNumberInWords_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << s("");
        QTest::newRow("1 000") << qint64(1000) << s("jeden tysiąc ");
        QTest::newRow("2 500") << qint64(2500) << s("dwa tysiące pięćset ");
        // 11 to 14 take the "tysięcy" form despite ending in 1 to 4.
        QTest::newRow("11 000") << qint64(11000) << s("jedenaście tysięcy ");
        QTest::newRow("12 000") << qint64(12000) << s("dwanaście tysięcy ");
        QTest::newRow("21 000") << qint64(21000) << s("dwadzieścia jeden tysięcy ");
        // 22 ends in 2 outside 12 to 14, so it takes "tysiące", while 21 and 25 take "tysięcy".
        QTest::newRow("22 000") << qint64(22000) << s("dwadzieścia dwa tysiące ");
        QTest::newRow("25 000") << qint64(25000) << s("dwadzieścia pięć tysięcy ");
        QTest::newRow("111 000") << qint64(111000) << s("sto jedenaście tysięcy ");
        QTest::newRow("1 000 000") << qint64(1000000) << s("jeden milion ");
        QTest::newRow("1 002 000") << qint64(1002000) << s("jeden milion dwa tysiące ");
        // A trailing 1 in the lowest group is spelled without any unit word.
        QTest::newRow("3 000 001") << qint64(3000001) << s("trzy miliony jeden ");
        QTest::newRow("5 000 000") << qint64(5000000) << s("pięć milionów ");
        QTest::newRow("13 000 000") << qint64(13000000) << s("trzynaście milionów ");
        QTest::newRow("101 000 000") << qint64(101000000) << s("sto jeden milionów ");
        QTest::newRow("999 999 999")
            << qint64(999999999)
            << s("dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt "
                 "dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć ");
        // A billion or more, and any negative number, are written as digits in groups of three
        // separated by spaces.
        QTest::newRow("a billion in digits") << qint64(1000000000) << s("1 000 000 000 ");
        QTest::newRow("negative in digits") << qint64(-5) << s("-5 ");
    }
    void wholeNumberInWords() {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(WholeNumberInWords(n), expected);
    }

    void amountInWords_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // The whole part's words end with a space before " zł", which gives the double space.
        // "zero" is written without the extra space.
        QTest::newRow("123.45") << s("PLN") << 123.45 << s("sto dwadzieścia trzy  zł i 45/100");
        QTest::newRow("0.5") << s("PLN") << 0.5 << s("zero zł i 50/100");
        QTest::newRow("0") << s("PLN") << 0.0 << s("zero zł");
        QTest::newRow("17") << s("PLN") << 17.0 << s("siedemnaście  zł");
        // 12.996 keeps its whole part 12 and shows 00/100, while 0.004 shows no fraction at all.
        QTest::newRow("12.996 keeps the whole part")
            << s("PLN") << 12.996 << s("dwanaście  zł i 00/100");
        QTest::newRow("0.004 has no grosze") << s("PLN") << 0.004 << s("zero zł");
        // A negative amount is spelled like its absolute value.
        QTest::newRow("negative") << s("PLN") << -123.45 << s("sto dwadzieścia trzy  zł i 45/100");
        QTest::newRow("1 000 000") << s("PLN") << 1000000.0 << s("jeden milion  zł");
        QTest::newRow("5 000 000") << s("PLN") << 5000000.0 << s("pięć milionów  zł");
        QTest::newRow("1 000") << s("PLN") << 1000.0 << s("jeden tysiąc  zł");
        QTest::newRow("11 000") << s("PLN") << 11000.0 << s("jedenaście tysięcy  zł");
        QTest::newRow("22 000") << s("PLN") << 22000.0 << s("dwadzieścia dwa tysiące  zł");
        QTest::newRow("EUR") << s("EUR") << 2000.0 << s("dwa tysiące  EUR");
        // A fraction below 10 is padded to two digits, so 0.07 becomes 07/100.
        QTest::newRow("EUR with grosze") << s("EUR") << 0.07 << s("zero EUR i 07/100");
        QTest::newRow("a billion in digits")
            << s("PLN") << 1234567890.12 << s("1 234 567 890  zł i 12/100");
        // 1e20 is far beyond the qint64-based words and is still printed in digit groups.
        QTest::newRow("huge in digits") << s("PLN") << 1e20 << s("100 000 000 000 000 000 000  zł");
        // Infinity and NaN give an empty string.
        QTest::newRow("infinity") << s("PLN") << std::numeric_limits<double>::infinity() << s("");
        QTest::newRow("not a number")
            << s("PLN") << std::numeric_limits<double>::quiet_NaN() << s("");
    }
    void amountInWords() {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(AmountInWords(currency, amount), expected);
    }
};

QTEST_GUILESS_MAIN(TstAmountWords)
#include "tst_amount_words.moc"
