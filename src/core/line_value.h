#pragma once

// The one computation of a document line's amounts, used by the editors, the save, the
// printouts and the fiscal receipt alike, so that a document shows the same value
// wherever it appears.
namespace kw {

// The unit price after a discount in percent, rounded to the price precision.
double DiscountedPrice(double basePrice, double discountPercent);
// A line's value: the (already rounded) price times the quantity taken to 0.001,
// rounded to 0.01 with halves away from zero.
double LineValue(double price, double quantity);

} // namespace kw
