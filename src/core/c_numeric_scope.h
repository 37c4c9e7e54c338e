#pragma once

#include <locale.h>

namespace kw {

// For its lifetime, the calling thread converts numbers as the C locale does (decimal
// point, no grouping), whatever locale the process runs under. For libraries that write
// numbers through printf ("%g") into file formats that want a decimal point; the
// program's own code never needs it. Other threads and the process locale are left as
// they are.
class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t cLocale_ = nullptr;
    locale_t previous_ = nullptr;
};

} // namespace kw
