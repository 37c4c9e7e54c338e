#pragma once

#include <QDate>
#include <QDateTime>

namespace kw {

// "Today" and "now" for the whole program. Tests install a fixed clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

const Clock& clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(const Clock* clock);

// A clock that stands still at a given moment until moved.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime moment)
        : moment_(std::move(moment)) {}
    QDateTime now() const override { return moment_; }
    void set(const QDateTime& moment) { moment_ = moment; }

private:
    QDateTime moment_;
};

} // namespace kw
