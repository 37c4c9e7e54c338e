/*
 * Computes a line's discounted unit price and its value using the rounding helpers from values.h.
 */
#include "core/line_value.h"

#include "core/values.h"

namespace kw {

double DiscountedPrice(double basePrice, double discountPercent) {
    return RoundPrice(basePrice * (1.0 - discountPercent / 100.0));
}

double LineValue(double price, double quantity) {
    return RoundToStep(2, price * RoundToStep(3, quantity));
}

} // namespace kw
