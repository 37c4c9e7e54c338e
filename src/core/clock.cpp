/*
 * Keeps the program-wide clock pointer, which starts at the system clock; setClock(nullptr)
 * restores it, so clock() never dereferences null.
 */
#include "core/clock.h"

namespace kw {
namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
const SystemClock systemClock;
const Clock* installedClock = &systemClock;
} // namespace

const Clock& clock() {
    return *installedClock;
}

void setClock(const Clock* c) {
    installedClock = c != nullptr ? c : &systemClock;
}

} // namespace kw
