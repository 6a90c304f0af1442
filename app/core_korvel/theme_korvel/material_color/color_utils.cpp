/*
 * Converts between 8-bit ARGB, linear RGB on a 0 to 100 scale, CIE XYZ and L*. The CAM16 code uses
 * xyzFromArgb and multiply from here.
 */
#include "app/core_korvel/theme_korvel/material_color/color_utils.h"

#include <algorithm>
#include <cmath>

namespace tovra::material::detail {

// The rows map linear sRGB on the 0 to 100 scale to X, Y and Z; the middle row gives Y, the
// luminance weights.
const Mat3 kSrgbToXyz = {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// The D65 white, with Y at 100 to match the 0 to 100 scale of linearized.
const Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

namespace {

// CIELAB's companding function and its inverse, with the exact CIE constants
// (216/24389 and 24389/27) rather than the rounded 0.008856 / 903.3.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) {
  if (t > kEpsilon) {
    return std::cbrt(t);
  }
  // The linear segment below epsilon; t = 0 gives 16 / 116.
  return (kKappa * t + 16.0) / 116.0;
}

double labInvf(double ft) {
  const double ft3 = ft * ft * ft;
  if (ft3 > kEpsilon) {
    return ft3;
  }
  return (116.0 * ft - 16.0) / kKappa;
}

}  // namespace

// Each output is the dot product of the row with one matrix row, which is the matrix times a
// column vector.
Vec3 multiply(const Vec3& row, const Mat3& matrix) {
  return {
      row[0] * matrix[0][0] + row[1] * matrix[0][1] + row[2] * matrix[0][2],
      row[0] * matrix[1][0] + row[1] * matrix[1][1] + row[2] * matrix[1][2],
      row[0] * matrix[2][0] + row[1] * matrix[2][1] + row[2] * matrix[2][2],
  };
}

// Each channel is masked to 8 bits, so 256 becomes 0 rather than 255; the alpha is always opaque.
uint32_t argbFromRgb(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<uint32_t>(red & 0xFF) << 16) |
         (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}

int redFromArgb(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int greenFromArgb(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
int blueFromArgb(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

double linearized(int rgbComponent) {
  const double normalized = rgbComponent / 255.0;
  if (normalized <= 0.040449936) {
    return normalized / 12.92 * 100.0;
  }
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Rounds and clamps to 0 to 255; for example 50 gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.735,
// which becomes 188.
int delinearized(double rgbComponent) {
  const double normalized = rgbComponent / 100.0;
  double value = 0.0;
  if (normalized <= 0.0031308) {
    value = normalized * 12.92;
  } else {
    value = 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  }
  return std::clamp(static_cast<int>(std::round(value * 255.0)), 0, 255);
}

uint32_t argbFromLinrgb(const Vec3& linrgb) {
  return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(uint32_t argb) {
  const Vec3 linrgb = {linearized(redFromArgb(argb)), linearized(greenFromArgb(argb)),
                       linearized(blueFromArgb(argb))};
  return multiply(linrgb, kSrgbToXyz);
}

// The inverse of lstarFromY; L* 50 gives (66 / 116)^3 * 100, about 18.42.
double yFromLstar(double lstar) { return 100.0 * labInvf((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return labF(y / 100.0) * 116.0 - 16.0; }

double lstarFromArgb(uint32_t argb) { return lstarFromY(xyzFromArgb(argb)[1]); }

// A grey with the given L*; for example L* 50 gives Y of 18.42, which delinearizes to 119 in every
// channel.
uint32_t argbFromLstar(double lstar) {
  const int component = delinearized(yFromLstar(lstar));
  return argbFromRgb(component, component, component);
}

// fmod keeps the sign of its input, so a negative remainder needs 360 added; -30 gives 330, and
// 725 gives 5.
double sanitizeDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) {
    degrees += 360.0;
  }
  return degrees;
}

}  // namespace tovra::material::detail
