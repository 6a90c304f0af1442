#pragma once
// The CAM16 appearance of an sRGB colour under the standard viewing conditions.

#include <cstdint>

namespace tovra::material::detail {

struct Cam16 {
  double hue = 0;     // degrees, 0 <= hue < 360
  double chroma = 0;  // C
  double j = 0;       // lightness J

  static Cam16 fromArgb(uint32_t argb);
};

}  // namespace tovra::material::detail
