#pragma once
// A colour role whose tone follows the scheme (light or dark, contrast level) and is
// then moved as little as needed to keep its contrast against the role behind it.

#include "app/core_korvel/theme_korvel/material_color/tonal_palette.h"

#include <cstdint>

namespace tovra::material::detail {

// The palettes and settings that the role rules read.
struct SchemeContext {
  bool dark = false;
  double contrastLevel = 0.0;  // -1 (reduced) .. 0 (standard) .. 1 (highest)
  TonalPalette primary;
  TonalPalette secondary;
  TonalPalette tertiary;
  TonalPalette neutral;
  TonalPalette neutralVariant;
  TonalPalette error;
};

// Minimum contrast ratio at contrast levels -1, 0, 0.5 and 1, interpolated between.
struct ContrastCurve {
  double low = 1.0;
  double normal = 1.0;
  double medium = 1.0;
  double high = 1.0;

  double at(double contrastLevel) const;
};

enum class TonePolarity { kDarker, kLighter, kNearer };

struct DynamicColor;

// Two roles that must stay `delta` tones apart; `roleA` is the one nearer to (or,
// with kLighter/kDarker, lighter/darker than) the background.
struct ToneDeltaPair {
  const DynamicColor* roleA = nullptr;
  const DynamicColor* roleB = nullptr;
  double delta = 0.0;
  TonePolarity polarity = TonePolarity::kNearer;
  // Whether both move together out of the 50..59 band, where neither light nor dark
  // text reads well.
  bool stayTogether = false;
};

struct DynamicColor {
  const TonalPalette& (*palette)(const SchemeContext&) = nullptr;
  double (*tone)(const SchemeContext&) = nullptr;
  bool isBackground = false;
  const DynamicColor& (*background)(const SchemeContext&) = nullptr;
  const DynamicColor& (*secondBackground)(const SchemeContext&) = nullptr;
  const ContrastCurve* contrastCurve = nullptr;  // set whenever background is
  ToneDeltaPair (*toneDeltaPair)() = nullptr;

  double toneIn(const SchemeContext& scheme) const;
  uint32_t argbIn(const SchemeContext& scheme) const;
};

// Whether text on a background of this tone should be light.
bool tonePrefersLightForeground(double tone);

// The tone with at least `ratio` contrast against `backgroundTone`, on the side that
// reaches it (preferring light text on dark backgrounds).
double foregroundTone(double backgroundTone, double ratio);

}  // namespace tovra::material::detail
