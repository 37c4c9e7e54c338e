#include "core/c_numeric_scope.h"

namespace kw {

CNumericScope::CNumericScope() {
    // The thread's current locale with only its number conversion set to "C".
    const locale_t current = duplocale(uselocale(nullptr));
    if (current == nullptr)
        return;
    cLocale_ = newlocale(LC_NUMERIC_MASK, "C", current);
    if (cLocale_ == nullptr) {
        freelocale(current);
        return;
    }
    previous_ = uselocale(cLocale_);
}

CNumericScope::~CNumericScope() {
    if (cLocale_ == nullptr)
        return;
    uselocale(previous_);
    freelocale(cLocale_);
}

} // namespace kw
