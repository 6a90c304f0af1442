/*
 * Derives the CAM16 viewing-condition constants from a white point, an adapting luminance, a
 * background lightness and a surround. It also caches the standard set that the rest of the colour
 * code judges colours under.
 */
#include "app/core_korvel/theme_korvel/material_color/viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovra::material::detail {

const Mat3 kXyzToCam16Rgb = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

namespace {

double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

}  // namespace

ViewingConditions ViewingConditions::make(const Vec3& whitePoint, double adaptingLuminance,
                                          double backgroundLstar, double surround,
                                          bool discountingIlluminant) {
  // A black background would make n zero and the model degenerate.
  backgroundLstar = std::max(0.1, backgroundLstar);

  const Vec3 rgbW = multiply(whitePoint, kXyzToCam16Rgb);
  const double f = 0.8 + surround / 10.0;
  // Surround maps to an f between 0.8 and 1.0, and c is interpolated piecewise from f. For
  // example, the standard surround of 2.0 gives f = 1.0, so c = lerp(0.59, 0.69, 1.0) = 0.69.
  const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
  double d =
      discountingIlluminant ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
  // The clamp keeps the degree of adaptation between none and full, whatever luminance is passed
  // in.
  d = std::clamp(d, 0.0, 1.0);
  const double nc = f;
  const Vec3 rgbD = {d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d,
                     d * (100.0 / rgbW[2]) + 1.0 - d};
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double k4F = 1.0 - k4;
  const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  const double n = yFromLstar(backgroundLstar) / whitePoint[1];
  const double z = 1.48 + std::sqrt(n);
  const double nbb = 0.725 / std::pow(n, 0.2);
  const double ncb = nbb;

  Vec3 rgbA{};
  for (int i = 0; i < 3; ++i) {
    const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
    // This is the post-adaptation compression of the adapted white in each cone channel. The line
    // below weights the three channels 2 : 1 : 0.05 to form white's achromatic response.
    rgbA[i] = 400.0 * factor / (factor + 27.13);
  }
  const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;

  ViewingConditions vc;
  vc.n = n;
  vc.aw = aw;
  vc.nbb = nbb;
  vc.ncb = ncb;
  vc.c = c;
  vc.nc = nc;
  vc.rgbD = rgbD;
  vc.fl = fl;
  vc.flRoot = std::pow(fl, 0.25);
  vc.z = z;
  return vc;
}

const ViewingConditions& ViewingConditions::standard() {
  // Computed once, on the first call, as a function-local static; later calls return the same
  // object.
  static const ViewingConditions conditions =
      make(kWhitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
  return conditions;
}

}  // namespace tovra::material::detail
