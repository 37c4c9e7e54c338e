/*
 * Checks the preset date ranges and the period selector widget that offers them. PeriodRange is
 * tested as a pure function of an index and a given day. The widget tests read today from a
 * FixedClock that init installs before every test and cleanup removes, so results do not depend on
 * the real date. They cover the combo box list, restoring and storing the index in an ini file,
 * ranges that follow the clock, the custom range with its day fields, and which changes emit
 * periodChanged.
 */
#include "core/clock.h"
#include "core/periods.h"
#include "support/test_env.h"
#include "ui/period_selector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QTest>

using namespace kw;

namespace {
// Wednesday.
const QDate kToday(2024, 3, 13);
} // namespace

class TstPeriodSelector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // init only reinstalls clock_ and does not reset its time, so a test that moves the clock
    // leaves the later tests on the moved date; those tests only rely on it still being March
    // 2024.
    void init() { setClock(&clock_); }
    void cleanup() { setClock(nullptr); }

    // From the rows, index 0 is the custom range and 1 to 9 are presets, from today up to the
    // maximum range; index 0 and an index past the list both give null dates.
    void ranges_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("today") << 1 << kToday << kToday << kToday;
        QTest::newRow("yesterday over a year end")
            << 2 << QDate(2024, 1, 1) << QDate(2023, 12, 31) << QDate(2023, 12, 31);
        // The range starts seven days before today, so 13 March gives 6 March, and it includes
        // today.
        QTest::newRow("last 7 days") << 3 << kToday << QDate(2024, 3, 6) << kToday;
        // Weeks run Monday to Sunday. On Wednesday 13 or Monday 11 March the result is 4 to 10
        // March, but on Sunday 17 March it is 11 to 17 March, the week that ends that day.
        QTest::newRow("last week on a Wednesday")
            << 4 << kToday << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        QTest::newRow("last week on a Monday")
            << 4 << QDate(2024, 3, 11) << QDate(2024, 3, 4) << QDate(2024, 3, 10);
        QTest::newRow("last week on a Sunday")
            << 4 << QDate(2024, 3, 17) << QDate(2024, 3, 11) << QDate(2024, 3, 17);
        QTest::newRow("current month in a leap February")
            << 5 << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("previous month in January")
            << 6 << QDate(2024, 1, 20) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        // The whole previous month is returned, 1 to 28 February, rather than a day-for-day step
        // back from 31 March.
        QTest::newRow("previous month of 31 March")
            << 6 << QDate(2023, 3, 31) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("current year") << 7 << kToday << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("previous year") << 8 << kToday << QDate(2023, 1, 1) << QDate(2023, 12, 31);
        QTest::newRow("max range") << 9 << kToday << QDate(2000, 1, 1) << kToday;
        QTest::newRow("custom has no preset days") << 0 << kToday << QDate() << QDate();
        QTest::newRow("outside the list") << 10 << kToday << QDate() << QDate();
    }
    void ranges() {
        QFETCH(int, index);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const DateRange range = PeriodRange(index, today);
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    }

    // The default choice is index 7, the current year.
    void listsTheTenPeriodsInOrder() {
        PeriodSelector selector;
        QCOMPARE(selector.comboBox()->count(), kPeriodCount);
        QCOMPARE(selector.comboBox()->itemText(0), QStringLiteral("Niestandardowy zakres dat"));
        QCOMPARE(selector.comboBox()->itemText(4), QStringLiteral("Ostatni tydzień (pon. - nd.)"));
        QCOMPARE(selector.comboBox()->itemText(9), QStringLiteral("Maks. zakres dat"));
        QCOMPARE(selector.periodIndex(), 7);
    }

    // A missing key, a value past the last index or a negative value all fall back to 7; the empty
    // stored value means nothing is written, which gives the missing key row.
    void storedIndexIsRestoredAndABadOneGivesTheCurrentYear_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("stored month") << "5" << 5;
        QTest::newRow("missing key") << "" << 7;
        QTest::newRow("beyond the list") << "12" << 7;
        QTest::newRow("negative") << "-1" << 7;
    }
    void storedIndexIsRestoredAndABadOneGivesTheCurrentYear() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        test::TempDataDir data;
        // Each TempDataDir is a fresh directory, so the ini holds only what the test writes.
        IniFile ini(data.file(QStringLiteral("ustawienia.ini")));
        if (!stored.isEmpty())
            ini.writeString(QStringLiteral("Frachunek"), QStringLiteral("VDDataSelect1_index"),
                            stored);
        PeriodSelector selector;
        selector.restoreIndex(ini, QStringLiteral("Frachunek"),
                              QStringLiteral("VDDataSelect1_index"));
        QCOMPARE(selector.periodIndex(), expected);
    }

    void storesTheChosenIndex() {
        test::TempDataDir data;
        IniFile ini(data.file(QStringLiteral("ustawienia.ini")));
        PeriodSelector selector;
        selector.setPeriodIndex(6);
        selector.storeIndex(ini, QStringLiteral("FklientDodaj"),
                            QStringLiteral("VDDataSelect1_index"));
        // The default of -5 is no valid index, so reading 6 shows that storeIndex wrote the key in
        // that section.
        QCOMPARE(ini.readInteger(QStringLiteral("FklientDodaj"),
                                 QStringLiteral("VDDataSelect1_index"), -5),
                 6);
    }

    void presetRangeFollowsTheClock() {
        PeriodSelector selector;
        selector.setPeriodIndex(1);
        QCOMPARE(selector.firstDay(), kToday);
        // Moving the clock to 00:01 on the next day changes firstDay and lastDay without a new
        // setPeriodIndex, so they are worked out from the clock on each call.
        clock_.set(QDateTime(kToday.addDays(1), QTime(0, 1)));
        QCOMPARE(selector.firstDay(), kToday.addDays(1));
        QCOMPARE(selector.lastDay(), kToday.addDays(1));
    }

    void pickingCustomShowsDayFieldsStartingFromTheShownRange() {
        PeriodSelector selector;
        selector.setPeriodIndex(5);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QVERIFY(!selector.firstDayEdit()->isVisible());
        QSignalSpy changed(&selector, &PeriodSelector::periodChanged);

        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the test emits it itself to act as the user.
        selector.comboBox()->setCurrentIndex(0);
        Q_EMIT selector.comboBox()->activated(0);

        QCOMPARE(changed.count(), 1);
        QVERIFY(selector.firstDayEdit()->isVisible());
        // Switching to the custom range keeps the range shown before, the current month from index
        // 5.
        QCOMPARE(selector.firstDay(), QDate(2024, 3, 1));
        QCOMPARE(selector.lastDay(), QDate(2024, 3, 31));

        selector.setCustomRange(QDate(2022, 5, 2), QDate(2022, 6, 30));
        QCOMPARE(selector.range(), (DateRange{QDate(2022, 5, 2), QDate(2022, 6, 30)}));

        // Going back to a preset hides the day fields again; index 8 gives the previous year.
        selector.setPeriodIndex(8);
        QVERIFY(!selector.firstDayEdit()->isVisible());
        QCOMPARE(selector.firstDay(), QDate(2023, 1, 1));
    }

    // Choosing in code does not emit periodChanged; only an activated combo box does.
    void programmaticChoiceDoesNotSignal() {
        PeriodSelector selector;
        QSignalSpy changed(&selector, &PeriodSelector::periodChanged);
        selector.setPeriodIndex(2);
        QCOMPARE(changed.count(), 0);
    }

private:
    FixedClock clock_{QDateTime(kToday, QTime(10, 0))};
};

QTEST_MAIN(TstPeriodSelector)
#include "tst_period_selector.moc"
