#pragma once
// CAM16 viewing conditions. Every colour here is judged under the standard sRGB
// conditions: D65 white, an adapting luminance of 200/pi * Y(L*=50) / 100 cd/m2,
// a mid-grey (L* 50) background, average surround, no illuminant discounting.

#include "app/core_korvel/theme_korvel/material_color/color_utils.h"

namespace tovra::material::detail {

struct ViewingConditions {
  double n = 0;
  double aw = 0;
  double nbb = 0;
  double ncb = 0;
  double c = 0;
  double nc = 0;
  Vec3 rgbD{};
  double fl = 0;
  double flRoot = 0;
  double z = 0;

  static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
                                double surround, bool discountingIlluminant);
  static const ViewingConditions& standard();
};

// XYZ to the CAM16 cone space.
extern const Mat3 kXyzToCam16Rgb;

}  // namespace tovra::material::detail
