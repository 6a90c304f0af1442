/*
 * Converts an sRGB ARGB colour to CAM16 hue, chroma and lightness J under the standard viewing
 * conditions. The steps are XYZ, cone responses, chromatic adaptation by rgbD, nonlinear
 * compression, opponent axes a and b, and then J and chroma from the achromatic and colourfulness
 * signals. The other CAM16 quantities are not kept.
 */
#include "app/core_korvel/theme_korvel/material_color/cam16.h"

#include "app/core_korvel/theme_korvel/material_color/color_utils.h"
#include "app/core_korvel/theme_korvel/material_color/viewing_conditions.h"

#include <cmath>
#include <numbers>

namespace tovra::material::detail {

namespace {

double signum(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }

}  // namespace

Cam16 Cam16::fromArgb(uint32_t argb) {
  const ViewingConditions& vc = ViewingConditions::standard();
  const Vec3 xyz = xyzFromArgb(argb);
  const Vec3 rgbC = multiply(xyz, kXyzToCam16Rgb);

  Vec3 rgbA{};
  for (int i = 0; i < 3; ++i) {
    const double discounted = vc.rgbD[i] * rgbC[i];
    const double af = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
    // The compression works on the absolute value, and signum puts the sign back; the response
    // approaches 400 as af grows.
    rgbA[i] = signum(discounted) * 400.0 * af / (af + 27.13);
  }

  // Opponent dimensions: redness-greenness a, yellowness-blueness b.
  const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
  const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
  const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
  const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;

  const double atanDegrees = std::atan2(b, a) * 180.0 / std::numbers::pi;
  // atan2 gives minus 180 to 180 degrees, so negative angles are moved up by 360 to keep the hue
  // in 0 to 360.
  const double hue =
      atanDegrees < 0 ? atanDegrees + 360.0 : (atanDegrees >= 360.0 ? atanDegrees - 360.0 : atanDegrees);

  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);

  // Hues below 20.14 are moved up by 360 so that the eccentricity formula sees one continuous
  // range.
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  // For black, every response is 0, so a, b and t are 0 and chroma comes out 0.
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
  // Chroma scales alpha by the square root of J / 100, so at equal alpha a darker colour gets less
  // chroma.
  const double chroma = alpha * std::sqrt(j / 100.0);

  Cam16 cam;
  cam.hue = hue;
  cam.chroma = chroma;
  cam.j = j;
  return cam;
}

}  // namespace tovra::material::detail
