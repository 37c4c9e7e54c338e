/*
 * Turns a period's list index into its first and last day, counted from the today passed in by the
 * caller, which keeps the results testable. The names are listed in enum order, so a selector's
 * row index is the Period value. The custom index and unknown indices give null dates.
 */
#include "core/periods.h"

namespace kw {
namespace {
QDate firstOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}
QDate lastOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// Day of the week counted from Sunday = 1 to Saturday = 7.
int dayOfWeekFromSunday(const QDate& day) {
    // Qt counts Monday = 1 to Sunday = 7; % 7 + 1 shifts this so Sunday = 1, Monday = 2, Saturday
    // = 7.
    return day.dayOfWeek() % 7 + 1;
}
} // namespace

QStringList PeriodNames() {
    return {QStringLiteral("Niestandardowy zakres dat"),
            QStringLiteral("Dzisiaj"),
            QStringLiteral("Wczoraj"),
            QStringLiteral("Ostatnich 7 dni"),
            QStringLiteral("Ostatni tydzień (pon. - nd.)"),
            QStringLiteral("Bieżący miesiąc"),
            QStringLiteral("Poprzedni miesiąc"),
            QStringLiteral("Bieżący rok"),
            QStringLiteral("Poprzedni rok"),
            QStringLiteral("Maks. zakres dat")};
}

bool IsValidPeriodIndex(int index) {
    return index >= 0 && index < kPeriodCount;
}

DateRange PeriodRange(int index, const QDate& today) {
    switch (static_cast<Period>(index)) {
    case Period::Today:
        return {today, today};
    case Period::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Period::Last7Days:
        // Both ends are inclusive, so the range covers eight days: on the 10th it is the 3rd to
        // the 10th.
        return {today.addDays(-7), today};
    case Period::LastWeek: {
        // On a Wednesday (4), 9 days back is the previous week's Monday. On a Sunday (1), 6 days
        // back is the Monday of the week that ends today.
        const QDate monday = today.addDays(-dayOfWeekFromSunday(today) - 5);
        return {monday, monday.addDays(6)};
    }
    case Period::CurrentMonth:
        return {firstOfMonth(today), lastOfMonth(today)};
    case Period::PreviousMonth: {
        // Starting from the first day avoids an invalid day when stepping back from, say, 31
        // March.
        const QDate previous = firstOfMonth(today).addMonths(-1);
        return {previous, lastOfMonth(previous)};
    }
    case Period::CurrentYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Period::PreviousYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    case Period::MaxRange:
        return {QDate(2000, 1, 1), today};
    case Period::Custom:
        break;
    }
    // Custom and any index outside the enum give two null dates.
    return {};
}

} // namespace kw
