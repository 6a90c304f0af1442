/*
 * Converts between tones (L*) and WCAG contrast ratios. Tones become luminance Y on a 0..100 scale
 * and ratios are taken on Y. The lighter and darker searches solve for the partner's Y and convert
 * it back to a tone. The checked searches return -1 on failure, and the Unsafe wrappers turn that
 * into tone 100 or 0.
 */
#include "app/core_korvel/theme_korvel/material_color/contrast.h"

#include "app/core_korvel/theme_korvel/material_color/color_utils.h"

#include <algorithm>
#include <cmath>

namespace tovra::material::detail {

namespace {

double ratioOfYs(double y1, double y2) {
  const double lighter = std::max(y1, y2);
  const double darker = std::min(y1, y2);
  // The +5 is WCAG's 0.05 flare on the 0..100 scale, so white on black gives 105 / 5 = 21.
  return (lighter + 5.0) / (darker + 5.0);
}

// Tones come back from L* slightly off the exact ratio; this margin keeps the
// rounded colour on the right side of it.
constexpr double kToneMargin = 0.4;
constexpr double kRatioTolerance = 0.04;

}  // namespace

double ratioOfTones(double toneA, double toneB) {
  toneA = std::clamp(toneA, 0.0, 100.0);
  toneB = std::clamp(toneB, 0.0, 100.0);
  return ratioOfYs(yFromLstar(toneA), yFromLstar(toneB));
}

double lighterTone(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) {
    return -1.0;
  }
  const double darkY = yFromLstar(tone);
  // Solves (lightY + 5) / (darkY + 5) = ratio for lightY.
  const double lightY = ratio * (darkY + 5.0) - 5.0;
  const double realContrast = ratioOfYs(lightY, darkY);
  const double delta = std::abs(realContrast - ratio);
  if (realContrast < ratio && delta > kRatioTolerance) {
    return -1.0;
  }
  // Example: tone 100 at ratio 4.5 needs Y = 4.5 * 105 - 5 = 467.5, beyond white, so the answer
  // passes 100 and -1 is returned.
  const double answer = lstarFromY(lightY) + kToneMargin;
  if (answer < 0.0 || answer > 100.0) {
    return -1.0;
  }
  return answer;
}

double darkerTone(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) {
    return -1.0;
  }
  const double lightY = yFromLstar(tone);
  // Mirror of lighterTone, solved for darkY, with the margin subtracted so that rounding lands on
  // the darker side.
  const double darkY = (lightY + 5.0) / ratio - 5.0;
  const double realContrast = ratioOfYs(lightY, darkY);
  const double delta = std::abs(realContrast - ratio);
  if (realContrast < ratio && delta > kRatioTolerance) {
    return -1.0;
  }
  const double answer = lstarFromY(darkY) - kToneMargin;
  if (answer < 0.0 || answer > 100.0) {
    return -1.0;
  }
  return answer;
}

double lighterToneUnsafe(double tone, double ratio) {
  const double safe = lighterTone(tone, ratio);
  return safe < 0.0 ? 100.0 : safe;
}

double darkerToneUnsafe(double tone, double ratio) {
  const double safe = darkerTone(tone, ratio);
  return safe < 0.0 ? 0.0 : safe;
}

}  // namespace tovra::material::detail
