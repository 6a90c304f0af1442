#pragma once
// sRGB, linear RGB, XYZ and L* conversions shared by the colour-space code.
// Linear RGB and Y are on a 0..100 scale throughout.

#include <array>
#include <cstdint>

namespace tovra::material::detail {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Vec3& row, const Mat3& matrix);

uint32_t argbFromRgb(int red, int green, int blue);
int redFromArgb(uint32_t argb);
int greenFromArgb(uint32_t argb);
int blueFromArgb(uint32_t argb);

// One 8-bit sRGB channel to linear light (0..100), and back (rounded, clamped to 0..255).
double linearized(int rgbComponent);
int delinearized(double rgbComponent);
uint32_t argbFromLinrgb(const Vec3& linrgb);

Vec3 xyzFromArgb(uint32_t argb);

// L* (CIELAB lightness) and relative luminance Y, both 0..100.
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(uint32_t argb);
uint32_t argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);

extern const Mat3 kSrgbToXyz;
extern const Vec3 kWhitePointD65;

}  // namespace tovra::material::detail
