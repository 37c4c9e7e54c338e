#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace kw {

// The ten date periods offered by the period selector, by their index in the list.
enum class Period {
    Custom = 0,
    Today = 1,
    Yesterday = 2,
    Last7Days = 3,
    LastWeek = 4,
    CurrentMonth = 5,
    PreviousMonth = 6,
    CurrentYear = 7,
    PreviousYear = 8,
    MaxRange = 9,
};

constexpr int kPeriodCount = 10;
constexpr int kDefaultPeriodIndex = static_cast<int>(Period::CurrentYear);

struct DateRange {
    QDate first;
    QDate last;
    bool operator==(const DateRange&) const = default;
};

// The texts of the list, in index order.
QStringList PeriodNames();
bool IsValidPeriodIndex(int index);

// First and last day of a preset period as seen on `today`. The custom period (index 0)
// and an index outside the list give an empty range: the caller supplies those days.
DateRange PeriodRange(int index, const QDate& today);

} // namespace kw
