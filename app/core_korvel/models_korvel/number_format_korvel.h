#pragma once

#include <QString>

namespace tovra {

// `value` with exactly `decimals` digits after the point, rounded from its exact binary
// value with halves away from zero (19.5 -> "20", 0.125 to two decimals -> "0.13").
// Screens and records share it so that every amount and size reads the same.
QString toFixedKorvel(double value, int decimals);

}  // namespace tovra
