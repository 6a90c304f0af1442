#pragma once
// Finds the sRGB colour with a given HCT hue, chroma and tone. When the requested
// chroma is out of gamut at that hue and tone, the answer keeps hue and tone and has
// the highest chroma sRGB can show there.

#include <cstdint>

namespace tovra::material::detail {

uint32_t solveToArgb(double hueDegrees, double chroma, double tone);

}  // namespace tovra::material::detail
