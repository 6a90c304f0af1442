#include "app/core_korvel/theme_korvel/material_color/dynamic_color.h"

#include "app/core_korvel/theme_korvel/material_color/contrast.h"

#include <algorithm>
#include <cmath>

namespace tovra::material::detail {

namespace {

double lerp(double start, double stop, double amount) { return (1.0 - amount) * start + amount * stop; }

// Tones 50..59 are too light for light text and too dark for dark text.
bool inAwkwardBand(double tone) { return 50.0 <= tone && tone < 60.0; }

}  // namespace

double ContrastCurve::at(double contrastLevel) const {
  if (contrastLevel <= -1.0) {
    return low;
  }
  if (contrastLevel < 0.0) {
    return lerp(low, normal, contrastLevel + 1.0);
  }
  if (contrastLevel < 0.5) {
    return lerp(normal, medium, contrastLevel / 0.5);
  }
  if (contrastLevel < 1.0) {
    return lerp(medium, high, (contrastLevel - 0.5) / 0.5);
  }
  return high;
}

bool tonePrefersLightForeground(double tone) { return std::round(tone) < 60.0; }

double foregroundTone(double backgroundTone, double ratio) {
  const double lighter = lighterToneUnsafe(backgroundTone, ratio);
  const double darker = darkerToneUnsafe(backgroundTone, ratio);
  const double lighterRatio = ratioOfTones(lighter, backgroundTone);
  const double darkerRatio = ratioOfTones(darker, backgroundTone);
  if (tonePrefersLightForeground(backgroundTone)) {
    // When neither side reaches the ratio and they are about equal, stay light.
    const bool negligibleDifference =
        std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
    return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference ? lighter : darker;
  }
  return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darker : lighter;
}

double DynamicColor::toneIn(const SchemeContext& scheme) const {
  const bool decreasingContrast = scheme.contrastLevel < 0;

  if (toneDeltaPair != nullptr) {
    const ToneDeltaPair pair = toneDeltaPair();
    const double bgTone = background(scheme).toneIn(scheme);

    const bool aIsNearer = pair.polarity == TonePolarity::kNearer ||
                           (pair.polarity == TonePolarity::kLighter && !scheme.dark) ||
                           (pair.polarity == TonePolarity::kDarker && scheme.dark);
    const DynamicColor& nearer = aIsNearer ? *pair.roleA : *pair.roleB;
    const DynamicColor& farther = aIsNearer ? *pair.roleB : *pair.roleA;
    const bool amNearer = this == &nearer;
    const double expansionDir = scheme.dark ? 1.0 : -1.0;
    const double delta = pair.delta;

    // First each on its own: a tone with enough contrast is left alone.
    const double nContrast = nearer.contrastCurve->at(scheme.contrastLevel);
    const double fContrast = farther.contrastCurve->at(scheme.contrastLevel);
    const double nInitial = nearer.tone(scheme);
    double nTone = ratioOfTones(bgTone, nInitial) >= nContrast ? nInitial : foregroundTone(bgTone, nContrast);
    const double fInitial = farther.tone(scheme);
    double fTone = ratioOfTones(bgTone, fInitial) >= fContrast ? fInitial : foregroundTone(bgTone, fContrast);

    if (decreasingContrast) {
      nTone = foregroundTone(bgTone, nContrast);
      fTone = foregroundTone(bgTone, fContrast);
    }

    // Then keep them apart: push the farther one out, and if it hits the end of the
    // tone range, pull the nearer one in.
    if ((fTone - nTone) * expansionDir < delta) {
      fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
      if ((fTone - nTone) * expansionDir < delta) {
        nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
      }
    }

    if (inAwkwardBand(nTone) || (inAwkwardBand(fTone) && pair.stayTogether)) {
      if (expansionDir > 0) {
        nTone = 60.0;
        fTone = std::max(fTone, nTone + delta * expansionDir);
      } else {
        nTone = 49.0;
        fTone = std::min(fTone, nTone + delta * expansionDir);
      }
    } else if (inAwkwardBand(fTone)) {
      fTone = expansionDir > 0 ? 60.0 : 49.0;
    }

    return amNearer ? nTone : fTone;
  }

  double answer = tone(scheme);
  if (background == nullptr || !contrastCurve) {
    return answer;
  }

  const double bgTone = background(scheme).toneIn(scheme);
  const double desiredRatio = contrastCurve->at(scheme.contrastLevel);

  if (ratioOfTones(bgTone, answer) < desiredRatio) {
    answer = foregroundTone(bgTone, desiredRatio);
  }
  if (decreasingContrast) {
    answer = foregroundTone(bgTone, desiredRatio);
  }
  if (isBackground && inAwkwardBand(answer)) {
    answer = ratioOfTones(49.0, bgTone) >= desiredRatio ? 49.0 : 60.0;
  }

  if (secondBackground == nullptr) {
    return answer;
  }

  // Text that sits on either of two backgrounds must read on both.
  const double bgTone1 = background(scheme).toneIn(scheme);
  const double bgTone2 = secondBackground(scheme).toneIn(scheme);
  const double upper = std::max(bgTone1, bgTone2);
  const double lower = std::min(bgTone1, bgTone2);
  if (ratioOfTones(upper, answer) >= desiredRatio && ratioOfTones(lower, answer) >= desiredRatio) {
    return answer;
  }

  const double lightOption = lighterTone(upper, desiredRatio);
  const double darkOption = darkerTone(lower, desiredRatio);
  if (tonePrefersLightForeground(bgTone1) || tonePrefersLightForeground(bgTone2)) {
    return lightOption == -1.0 ? 100.0 : lightOption;
  }
  if (darkOption != -1.0) {
    return darkOption;
  }
  return lightOption == -1.0 ? 0.0 : lightOption;
}

uint32_t DynamicColor::argbIn(const SchemeContext& scheme) const {
  // The palette is asked for the adjusted tone, so a role moved for contrast keeps
  // its palette's chroma instead of inheriting whatever the old tone could hold.
  return palette(scheme).tone(toneIn(scheme));
}

}  // namespace tovra::material::detail
