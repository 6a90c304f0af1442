/*
 * Defines the colour roles, each a function-local static DynamicColor built on its first call.
 * Each role names its palette and a base tone per mode, and may add a background role, a contrast
 * curve and a tone-delta pair. These fields are plain function pointers, so building a role
 * evaluates nothing about other roles. DynamicColor::toneIn later follows the links, recursing
 * through other roles' toneIn, which lets roles refer to each other without an initialisation
 * cycle. Roles with no background keep their base tone; the others are moved against their
 * background's resolved tone.
 */
#include "app/core_korvel/theme_korvel/material_color/material_dynamic_colors.h"

namespace tovra::material::detail::roles {

namespace {

using S = SchemeContext;

// Adapters with the signature that DynamicColor::palette expects; the references they return point
// into the SchemeContext passed in, so they are valid only while that scheme lives.
const TonalPalette& primaryPalette(const S& s) { return s.primary; }
const TonalPalette& secondaryPalette(const S& s) { return s.secondary; }
const TonalPalette& tertiaryPalette(const S& s) { return s.tertiary; }
const TonalPalette& neutralPalette(const S& s) { return s.neutral; }
const TonalPalette& neutralVariantPalette(const S& s) { return s.neutralVariant; }
const TonalPalette& errorPalette(const S& s) { return s.error; }

// Accents and outlines are judged against the surface that contrasts least with them.
const DynamicColor& highestSurface(const S& s) { return s.dark ? surfaceBright() : surfaceDim(); }

// These are ratios, not tones. For example, kText gives 7 at level 0, 9 at 0.25 (halfway from 7 to
// 11) and 21 at level 1, the ratio of white to black.
constexpr ContrastCurve kText{4.5, 7.0, 11.0, 21.0};
constexpr ContrastCurve kOnBackground{3.0, 3.0, 4.5, 7.0};
constexpr ContrastCurve kOutline{1.5, 3.0, 4.5, 7.0};
constexpr ContrastCurve kSecondaryText{3.0, 4.5, 7.0, 11.0};
// The high value repeats 7, so accents ask no more than 7:1 from level 0.5 upward.
constexpr ContrastCurve kAccent{3.0, 4.5, 7.0, 7.0};
// At level 0 any two tones satisfy ratio 1, so containers keep their rule's tone. Below 0, toneIn
// swaps in foregroundTone at ratio 1, a tone close to the background's.
constexpr ContrastCurve kContainer{1.0, 1.0, 3.0, 4.5};

}  // namespace

// Surfaces.

const DynamicColor& background() {
  // With no background or curve, toneIn returns this tone unchanged at every contrast level: 6 in
  // dark mode, 98 in light.
  static const DynamicColor c{.palette = neutralPalette,
                              .tone = [](const S& s) { return s.dark ? 6.0 : 98.0; },
                              .isBackground = true};
  return c;
}

const DynamicColor& onBackground() {
  // Level 0 asks only 3:1 against 98 (light), and 10 clears that easily. At any negative level,
  // toneIn drops 10 for foregroundTone(98, 3), the tone that just reaches 3:1.
  static const DynamicColor c{.palette = neutralPalette,
                              .tone = [](const S& s) { return s.dark ? 90.0 : 10.0; },
                              .background = [](const S&) -> const DynamicColor& { return background(); },
                              .contrastCurve = &kOnBackground};
  return c;
}

// Same tones as background(), and it is likewise never adjusted for contrast.
const DynamicColor& surface() {
  static const DynamicColor c{.palette = neutralPalette,
                              .tone = [](const S& s) { return s.dark ? 6.0 : 98.0; },
                              .isBackground = true};
  return c;
}

const DynamicColor& surfaceDim() {
  static const DynamicColor c{
      .palette = neutralPalette,
      .tone =
          [](const S& s) {
            // ContrastCurve interpolates tones here, not ratios. Light mode gives 87 at level 0
            // and below, 80 at 0.5, 77.5 at 0.75 and 75 at 1, so this surface darkens as contrast
            // rises.
            return s.dark ? 6.0 : ContrastCurve{87.0, 87.0, 80.0, 75.0}.at(s.contrastLevel);
          },
      .isBackground = true};
  return c;
}

const DynamicColor& surfaceBright() {
  static const DynamicColor c{
      .palette = neutralPalette,
      .tone =
          [](const S& s) {
            // Dark mode gives 24 at level 0 and below, 29 at 0.5 and 34 at 1. highestSurface picks
            // this role in dark mode, so accents and outlines are tested against this lighter
            // tone.
            return s.dark ? ContrastCurve{24.0, 24.0, 29.0, 34.0}.at(s.contrastLevel) : 98.0;
          },
      .isBackground = true};
  return c;
}

const DynamicColor& surfaceContainerLowest() {
  static const DynamicColor c{
      .palette = neutralPalette,
      .tone =
          [](const S& s) {
            // Dark mode goes darker as contrast rises: 4 at level 0, 2 at 0.5 and 0 at 1. Light
            // mode is tone 100 at every level.
            return s.dark ? ContrastCurve{4.0, 4.0, 2.0, 0.0}.at(s.contrastLevel) : 100.0;
          },
      .isBackground = true};
  return c;
}

const DynamicColor& surfaceContainerLow() {
  static const DynamicColor c{.palette = neutralPalette,
                              .tone =
                                  [](const S& s) {
                                    // Light mode holds 96 up to level 0.5, then falls to 95.5 at
                                    // 0.75 and 95 at 1.
                                    return s.dark ? ContrastCurve{10.0, 10.0, 11.0, 12.0}.at(s.contrastLevel)
                                                  : ContrastCurve{96.0, 96.0, 96.0, 95.0}.at(s.contrastLevel);
                                  },
                              .isBackground = true};
  return c;
}

const DynamicColor& surfaceContainer() {
  static const DynamicColor c{.palette = neutralPalette,
                              .tone =
                                  [](const S& s) {
                                    // Dark 12, 16, 20 and light 94, 92, 90 at levels 0, 0.5 and 1.
                                    return s.dark ? ContrastCurve{12.0, 12.0, 16.0, 20.0}.at(s.contrastLevel)
                                                  : ContrastCurve{94.0, 94.0, 92.0, 90.0}.at(s.contrastLevel);
                                  },
                              .isBackground = true};
  return c;
}

const DynamicColor& surfaceContainerHigh() {
  static const DynamicColor c{.palette = neutralPalette,
                              .tone =
                                  [](const S& s) {
                                    // Light mode at level 0.25 interpolates 92 and 88 to 90, the
                                    // tone surfaceContainerHighest has at level 0.
                                    return s.dark ? ContrastCurve{17.0, 17.0, 21.0, 25.0}.at(s.contrastLevel)
                                                  : ContrastCurve{92.0, 92.0, 88.0, 85.0}.at(s.contrastLevel);
                                  },
                              .isBackground = true};
  return c;
}

const DynamicColor& surfaceContainerHighest() {
  static const DynamicColor c{.palette = neutralPalette,
                              .tone =
                                  [](const S& s) {
                                    // Checked at levels 0, 0.5 and 1, where the curves are linear
                                    // in between: the containers stay ordered Lowest < Low <
                                    // Container < High < Highest in dark mode and in reverse in
                                    // light mode. Any new tones must keep that order.
                                    return s.dark ? ContrastCurve{22.0, 22.0, 26.0, 30.0}.at(s.contrastLevel)
                                                  : ContrastCurve{90.0, 90.0, 84.0, 80.0}.at(s.contrastLevel);
                                  },
                              .isBackground = true};
  return c;
}

const DynamicColor& onSurface() {
  // Light mode, level 0: surfaceDim is 87 (Y ≈ 70) and tone 10 has Y ≈ 1.13. That gives 75 / 6.13
  // ≈ 12.2, above kText's 7, so 10 is kept.
  static const DynamicColor c{.palette = neutralPalette,
                              .tone = [](const S& s) { return s.dark ? 90.0 : 10.0; },
                              .background = highestSurface,
                              .contrastCurve = &kText};
  return c;
}

// Has no contrast link, so its tones of 30 and 90 are used as they stand.
const DynamicColor& surfaceVariant() {
  static const DynamicColor c{.palette = neutralVariantPalette,
                              .tone = [](const S& s) { return s.dark ? 30.0 : 90.0; },
                              .isBackground = true};
  return c;
}

// Light mode, level 0: tone 30 (Y ≈ 6.24) against surfaceDim's Y ≈ 70 gives about 6.7, above the
// 4.5 that kSecondaryText asks, so it is kept.
const DynamicColor& onSurfaceVariant() {
  static const DynamicColor c{.palette = neutralVariantPalette,
                              .tone = [](const S& s) { return s.dark ? 80.0 : 30.0; },
                              .background = highestSurface,
                              .contrastCurve = &kSecondaryText};
  return c;
}

const DynamicColor& inverseSurface() {
  // Has no background link, so its fixed 20 and 90 are the reference that inverseOnSurface and
  // inversePrimary resolve against.
  static const DynamicColor c{.palette = neutralPalette,
                              .tone = [](const S& s) { return s.dark ? 90.0 : 20.0; },
                              .isBackground = true};
  return c;
}

const DynamicColor& inverseOnSurface() {
  // Light mode, level 0: 95 (Y ≈ 87.6) on inverseSurface 20 (Y ≈ 2.99) gives about 11.6, above 7,
  // so it stays.
  static const DynamicColor c{.palette = neutralPalette,
                              .tone = [](const S& s) { return s.dark ? 20.0 : 95.0; },
                              .background = [](const S&) -> const DynamicColor& { return inverseSurface(); },
                              .contrastCurve = &kText};
  return c;
}

const DynamicColor& outline() {
  // Light mode, level 0: tone 50 (Y ≈ 18.4) against surfaceDim gives 75 / 23.4 ≈ 3.2, just over
  // kOutline's 3. At higher levels it is moved darker.
  static const DynamicColor c{.palette = neutralVariantPalette,
                              .tone = [](const S& s) { return s.dark ? 60.0 : 50.0; },
                              .background = highestSurface,
                              .contrastCurve = &kOutline};
  return c;
}

const DynamicColor& outlineVariant() {
  // Under kContainer it keeps 80 and 30 at level 0 and must reach 4.5:1 against highestSurface at
  // level 1.
  static const DynamicColor c{.palette = neutralVariantPalette,
                              .tone = [](const S& s) { return s.dark ? 30.0 : 80.0; },
                              .background = highestSurface,
                              .contrastCurve = &kContainer};
  return c;
}

const DynamicColor& shadow() {
  // Tone 0 in both modes with no background, so toneIn never moves it and argbIn asks the neutral
  // palette for tone 0.
  static const DynamicColor c{.palette = neutralPalette, .tone = [](const S&) { return 0.0; }};
  return c;
}

const DynamicColor& scrim() {
  // Same rule as shadow: tone 0 and no contrast adjustment.
  static const DynamicColor c{.palette = neutralPalette, .tone = [](const S&) { return 0.0; }};
  return c;
}

const DynamicColor& surfaceTint() {
  // Shares primary's base tones but has no background or pair, so it is never moved. It can
  // therefore differ from primary whenever primary is adjusted.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S& s) { return s.dark ? 80.0 : 40.0; },
                              .isBackground = true};
  return c;
}

// Each accent and its container stay ten tones apart.

namespace {
// roleA (the container) is the nearer role. toneIn keeps primary at least 10 tones farther from
// the background: below the container in light mode and above it in dark. Because stayTogether is
// false, if only primary lands in 50..59 it alone jumps to 49 (light) or 60 (dark).
ToneDeltaPair primaryPair() { return {&primaryContainer(), &primary(), 10.0, TonePolarity::kNearer, false}; }
ToneDeltaPair secondaryPair() {
  // Same shape as primaryPair, keeping secondary 10 tones beyond secondaryContainer.
  return {&secondaryContainer(), &secondary(), 10.0, TonePolarity::kNearer, false};
}
ToneDeltaPair tertiaryPair() {
  // Same shape as primaryPair, for tertiary and tertiaryContainer.
  return {&tertiaryContainer(), &tertiary(), 10.0, TonePolarity::kNearer, false};
}
// Same shape as primaryPair, for error and errorContainer.
ToneDeltaPair errorPair() { return {&errorContainer(), &error(), 10.0, TonePolarity::kNearer, false}; }
// The fixed roles keep their tones in both modes, so the pair is ordered by lightness.
ToneDeltaPair primaryFixedPair() {
  // In light mode kLighter makes roleA (fixed) the nearer role, and expansion runs downward. In
  // dark mode fixedDim is nearer, and expansion runs upward. Either way fixed ends at least 10
  // tones lighter than fixedDim, and if either lands in 50..59 both leave it together.
  return {&primaryFixed(), &primaryFixedDim(), 10.0, TonePolarity::kLighter, true};
}
ToneDeltaPair secondaryFixedPair() {
  // Same ordering as primaryFixedPair, for the secondary fixed roles.
  return {&secondaryFixed(), &secondaryFixedDim(), 10.0, TonePolarity::kLighter, true};
}
ToneDeltaPair tertiaryFixedPair() {
  // Same ordering as primaryFixedPair, for the tertiary fixed roles.
  return {&tertiaryFixed(), &tertiaryFixedDim(), 10.0, TonePolarity::kLighter, true};
}
}  // namespace

// Primary.

const DynamicColor& primary() {
  // Light mode, level 0: surfaceDim's Y ≈ 70 against tone 40 (Y ≈ 11.25) gives 75 / 16.25 ≈ 4.6,
  // which passes kAccent's 4.5. The container at 90 passes ratio 1, and the 50-tone gap exceeds
  // 10, so primary resolves to 40.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S& s) { return s.dark ? 80.0 : 40.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kAccent,
                              .toneDeltaPair = primaryPair};
  return c;
}

const DynamicColor& onPrimary() {
  // Its background link returns primary(), so toneIn first resolves primary through its pair.
  // Contrast is then measured against that moved tone, not against the base 40 or 80.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S& s) { return s.dark ? 20.0 : 100.0; },
                              .background = [](const S&) -> const DynamicColor& { return primary(); },
                              .contrastCurve = &kText};
  return c;
}

const DynamicColor& primaryContainer() {
  // As the nearer role it stays put while primary is pushed away. It is pulled in only when
  // pushing primary would clamp at 0 or 100 and leave less than 10 tones between them.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S& s) { return s.dark ? 30.0 : 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = primaryPair};
  return c;
}

const DynamicColor& onPrimaryContainer() {
  // At level 1 kText asks 21:1, which no tone strictly inside 0..100 can reach. foregroundTone's
  // unsafe fallbacks then end this role at 100 or 0.
  static const DynamicColor c{
      .palette = primaryPalette,
      .tone = [](const S& s) { return s.dark ? 90.0 : 10.0; },
      .background = [](const S&) -> const DynamicColor& { return primaryContainer(); },
      .contrastCurve = &kText};
  return c;
}

const DynamicColor& inversePrimary() {
  // Its background is inverseSurface (20 light, 90 dark) rather than highestSurface, so the
  // kAccent check is made on the inverted surface.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S& s) { return s.dark ? 40.0 : 80.0; },
                              .background = [](const S&) -> const DynamicColor& { return inverseSurface(); },
                              .contrastCurve = &kAccent};
  return c;
}

// Secondary.

const DynamicColor& secondary() {
  // Same rules as primary on the secondary palette: kAccent against highestSurface, with
  // secondaryPair spacing.
  static const DynamicColor c{.palette = secondaryPalette,
                              .tone = [](const S& s) { return s.dark ? 80.0 : 40.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kAccent,
                              .toneDeltaPair = secondaryPair};
  return c;
}

const DynamicColor& onSecondary() {
  // Resolved against secondary's pair-adjusted tone, with kText.
  static const DynamicColor c{.palette = secondaryPalette,
                              .tone = [](const S& s) { return s.dark ? 20.0 : 100.0; },
                              .background = [](const S&) -> const DynamicColor& { return secondary(); },
                              .contrastCurve = &kText};
  return c;
}

const DynamicColor& secondaryContainer() {
  // Nearer role of secondaryPair; kContainer leaves it alone at level 0.
  static const DynamicColor c{.palette = secondaryPalette,
                              .tone = [](const S& s) { return s.dark ? 30.0 : 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = secondaryPair};
  return c;
}

const DynamicColor& onSecondaryContainer() {
  // Measured against secondaryContainer's resolved tone, so it follows any move the pair makes.
  static const DynamicColor c{
      .palette = secondaryPalette,
      .tone = [](const S& s) { return s.dark ? 90.0 : 10.0; },
      .background = [](const S&) -> const DynamicColor& { return secondaryContainer(); },
      .contrastCurve = &kText};
  return c;
}

// Tertiary.

const DynamicColor& tertiary() {
  // Same rules as primary on the tertiary palette, spaced from tertiaryContainer by tertiaryPair.
  static const DynamicColor c{.palette = tertiaryPalette,
                              .tone = [](const S& s) { return s.dark ? 80.0 : 40.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kAccent,
                              .toneDeltaPair = tertiaryPair};
  return c;
}

const DynamicColor& onTertiary() {
  // Text on tertiary; reaching 7:1 at level 0 depends on tertiary's resolved tone, not its base.
  static const DynamicColor c{.palette = tertiaryPalette,
                              .tone = [](const S& s) { return s.dark ? 20.0 : 100.0; },
                              .background = [](const S&) -> const DynamicColor& { return tertiary(); },
                              .contrastCurve = &kText};
  return c;
}

const DynamicColor& tertiaryContainer() {
  // Nearer role of tertiaryPair, with the same fallback of being pulled in when tertiary clamps.
  static const DynamicColor c{.palette = tertiaryPalette,
                              .tone = [](const S& s) { return s.dark ? 30.0 : 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = tertiaryPair};
  return c;
}

const DynamicColor& onTertiaryContainer() {
  // Measured against tertiaryContainer's resolved tone, using kText.
  static const DynamicColor c{
      .palette = tertiaryPalette,
      .tone = [](const S& s) { return s.dark ? 90.0 : 10.0; },
      .background = [](const S&) -> const DynamicColor& { return tertiaryContainer(); },
      .contrastCurve = &kText};
  return c;
}

// Error.

const DynamicColor& error() {
  // Same accent rules as primary on the error palette, paired with errorContainer.
  static const DynamicColor c{.palette = errorPalette,
                              .tone = [](const S& s) { return s.dark ? 80.0 : 40.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kAccent,
                              .toneDeltaPair = errorPair};
  return c;
}

const DynamicColor& onError() {
  // Resolved against error's pair-adjusted tone.
  static const DynamicColor c{.palette = errorPalette,
                              .tone = [](const S& s) { return s.dark ? 20.0 : 100.0; },
                              .background = [](const S&) -> const DynamicColor& { return error(); },
                              .contrastCurve = &kText};
  return c;
}

const DynamicColor& errorContainer() {
  // Nearer role of errorPair; at negative levels it moves close to highestSurface's tone.
  static const DynamicColor c{.palette = errorPalette,
                              .tone = [](const S& s) { return s.dark ? 30.0 : 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = errorPair};
  return c;
}

const DynamicColor& onErrorContainer() {
  // Measured against errorContainer's resolved tone, using kText.
  static const DynamicColor c{.palette = errorPalette,
                              .tone = [](const S& s) { return s.dark ? 90.0 : 10.0; },
                              .background = [](const S&) -> const DynamicColor& { return errorContainer(); },
                              .contrastCurve = &kText};
  return c;
}

// Fixed roles: the same tones in light and dark.

const DynamicColor& primaryFixed() {
  // Tone 90 in both modes. At level 0 its only constraint that can bind is the pair's 10-tone
  // spacing from fixedDim; kContainer matters only above level 0.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S&) { return 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = primaryFixedPair};
  return c;
}

const DynamicColor& primaryFixedDim() {
  // Tone 80 in both modes; the pair keeps it at least 10 below primaryFixed.
  static const DynamicColor c{.palette = primaryPalette,
                              .tone = [](const S&) { return 80.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = primaryFixedPair};
  return c;
}

const DynamicColor& onPrimaryFixed() {
  // Level 0: 10 against fixedDim 80 gives about 10.1, and against fixed 90 about 13.3, both at
  // least 7, so toneIn returns 10 without searching.
  static const DynamicColor c{
      .palette = primaryPalette,
      .tone = [](const S&) { return 10.0; },
      .background = [](const S&) -> const DynamicColor& { return primaryFixedDim(); },
      .secondBackground = [](const S&) -> const DynamicColor& { return primaryFixed(); },
      .contrastCurve = &kText};
  return c;
}

const DynamicColor& onPrimaryFixedVariant() {
  // Tone 30 gives about 5.5 against 80 and 7.2 against 90, both above 4.5. If either check failed
  // while both backgrounds stay at 60 or above, toneIn would take the darker option below the
  // lower background when it exists.
  static const DynamicColor c{
      .palette = primaryPalette,
      .tone = [](const S&) { return 30.0; },
      .background = [](const S&) -> const DynamicColor& { return primaryFixedDim(); },
      .secondBackground = [](const S&) -> const DynamicColor& { return primaryFixed(); },
      .contrastCurve = &kSecondaryText};
  return c;
}

const DynamicColor& secondaryFixed() {
  // Same as primaryFixed on the secondary palette.
  static const DynamicColor c{.palette = secondaryPalette,
                              .tone = [](const S&) { return 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = secondaryFixedPair};
  return c;
}

const DynamicColor& secondaryFixedDim() {
  // Same as primaryFixedDim on the secondary palette.
  static const DynamicColor c{.palette = secondaryPalette,
                              .tone = [](const S&) { return 80.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = secondaryFixedPair};
  return c;
}

const DynamicColor& onSecondaryFixed() {
  // Must read on both secondaryFixedDim and secondaryFixed, which are checked against their
  // resolved tones.
  static const DynamicColor c{
      .palette = secondaryPalette,
      .tone = [](const S&) { return 10.0; },
      .background = [](const S&) -> const DynamicColor& { return secondaryFixedDim(); },
      .secondBackground = [](const S&) -> const DynamicColor& { return secondaryFixed(); },
      .contrastCurve = &kText};
  return c;
}

const DynamicColor& onSecondaryFixedVariant() {
  // Tone 30 under kSecondaryText against the two secondary fixed backgrounds.
  static const DynamicColor c{
      .palette = secondaryPalette,
      .tone = [](const S&) { return 30.0; },
      .background = [](const S&) -> const DynamicColor& { return secondaryFixedDim(); },
      .secondBackground = [](const S&) -> const DynamicColor& { return secondaryFixed(); },
      .contrastCurve = &kSecondaryText};
  return c;
}

const DynamicColor& tertiaryFixed() {
  // Same as primaryFixed on the tertiary palette.
  static const DynamicColor c{.palette = tertiaryPalette,
                              .tone = [](const S&) { return 90.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = tertiaryFixedPair};
  return c;
}

const DynamicColor& tertiaryFixedDim() {
  // Same as primaryFixedDim on the tertiary palette.
  static const DynamicColor c{.palette = tertiaryPalette,
                              .tone = [](const S&) { return 80.0; },
                              .isBackground = true,
                              .background = highestSurface,
                              .contrastCurve = &kContainer,
                              .toneDeltaPair = tertiaryFixedPair};
  return c;
}

const DynamicColor& onTertiaryFixed() {
  // Must read on both tertiaryFixedDim and tertiaryFixed.
  static const DynamicColor c{
      .palette = tertiaryPalette,
      .tone = [](const S&) { return 10.0; },
      .background = [](const S&) -> const DynamicColor& { return tertiaryFixedDim(); },
      .secondBackground = [](const S&) -> const DynamicColor& { return tertiaryFixed(); },
      .contrastCurve = &kText};
  return c;
}

const DynamicColor& onTertiaryFixedVariant() {
  // Tone 30 under kSecondaryText against both tertiary fixed backgrounds.
  static const DynamicColor c{
      .palette = tertiaryPalette,
      .tone = [](const S&) { return 30.0; },
      .background = [](const S&) -> const DynamicColor& { return tertiaryFixedDim(); },
      .secondBackground = [](const S&) -> const DynamicColor& { return tertiaryFixed(); },
      .contrastCurve = &kSecondaryText};
  return c;
}

}  // namespace tovra::material::detail::roles
