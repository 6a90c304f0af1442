#pragma once
// HCT: CAM16 hue and chroma with CIELAB L* as tone. Tone alone decides contrast,
// so colours of one hue and chroma can be spaced for legibility by tone.

#include <cstdint>

namespace tovra::material {

struct Hct {
  double hue = 0;     // degrees, 0 <= hue < 360
  double chroma = 0;  // 0 up to what sRGB can show at that hue and tone
  double tone = 0;    // 0 (black) .. 100 (white)
};

Hct hctFromArgb(uint32_t argb);

// The sRGB colour nearest to the request: hue and tone are kept and chroma is reduced
// to the largest sRGB can show when the requested chroma is out of gamut.
uint32_t argbFromHct(const Hct& hct);

}  // namespace tovra::material
