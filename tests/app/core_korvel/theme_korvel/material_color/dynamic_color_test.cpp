// The contrast rules on hand-made roles: the standard scheme never needs to move a tone,
// so these are the only tests that reach the adjusting paths.

#include "app/core_korvel/theme_korvel/material_color/dynamic_color.h"
#include "app/core_korvel/theme_korvel/material_color/contrast.h"
#include "app/core_korvel/theme_korvel/material_color/hct.h"

#include <gtest/gtest.h>

namespace tovra::material::detail {
namespace {

using S = SchemeContext;

// Every palette is the same grey palette and the contrast level is 0, so only brightness differs
// between contexts. Each role's starting tone therefore comes straight from its tone function.
SchemeContext context(bool dark) {
  const TonalPalette grey{0.0, 0.0};
  return SchemeContext{.dark = dark,
                       .contrastLevel = 0.0,
                       .primary = grey,
                       .secondary = grey,
                       .tertiary = grey,
                       .neutral = grey,
                       .neutralVariant = grey,
                       .error = grey};
}

// This is the palette accessor shared by every test role. It returns neutral, which context() set
// to the same grey as all the other palettes, so the choice of palette never affects a tone.
const TonalPalette& grey(const S& s) { return s.neutral; }

constexpr ContrastCurve kThree{3.0, 3.0, 3.0, 3.0};
constexpr ContrastCurve kFourAndHalf{4.5, 4.5, 4.5, 4.5};

// Wraps a tone function as a background role with no background or curve of its own, so its tone
// is used as given. The surfaces below are built with it.
DynamicColor backgroundAt(double (*tone)(const S&)) {
  return DynamicColor{.palette = grey, .tone = tone, .isBackground = true};
}

TEST(ContrastTest, RatiosOfTones) {
  EXPECT_DOUBLE_EQ(ratioOfTones(0.0, 100.0), 21.0);
  EXPECT_DOUBLE_EQ(ratioOfTones(100.0, 0.0), 21.0);
  EXPECT_DOUBLE_EQ(ratioOfTones(50.0, 50.0), 1.0);
  EXPECT_DOUBLE_EQ(ratioOfTones(-5.0, 120.0), 21.0);  // out-of-range tones are clamped
}

// For each tone/ratio case, either direction that is reachable must meet the ratio without
// overshooting it by 0.2 or more, and at least one direction must succeed. A return of -1.0 means
// the ratio is out of reach in that direction.
TEST(ContrastTest, LighterAndDarkerTonesReachTheRatio) {
  struct Case {
    double tone;
    // The file path TOVRA_MATERIAL_SCHEME_FIXTURE names a JSON file that holds each role's colour
    // as a hex string for light and dark, plus the HCT of the seed. A parameterised test builds a
    // scheme from kSeed for each brightness, reads every field through the schemeRoles() table,
    // and compares each one to the file. Other tests pin the layout of that table, and check
    // hctFromArgb against fixed values. They also cover the round trip back through argbFromHct
    // and how argbFromHct handles tone extremes, zero chroma, chroma beyond the gamut and wrapped
    // hues. hex() formats colours so that mismatches print as readable text.
    double ratio;
  };
  const Case cases[] = {{10, 3}, {10, 7}, {30, 4.5}, {50, 3}, {70, 4.5}, {90, 3}, {90, 7}};
  for (const Case& c : cases) {
    const double lighter = lighterTone(c.tone, c.ratio);
    if (lighter != -1.0) {
      EXPECT_GT(lighter, c.tone);
      EXPECT_GE(ratioOfTones(lighter, c.tone), c.ratio) << c.tone << "/" << c.ratio;
      EXPECT_LT(ratioOfTones(lighter, c.tone), c.ratio + 0.2) << c.tone << "/" << c.ratio;
    }
    const double darker = darkerTone(c.tone, c.ratio);
    if (darker != -1.0) {
      EXPECT_LT(darker, c.tone);
      EXPECT_GE(ratioOfTones(darker, c.tone), c.ratio) << c.tone << "/" << c.ratio;
      EXPECT_LT(ratioOfTones(darker, c.tone), c.ratio + 0.2) << c.tone << "/" << c.ratio;
    }
    EXPECT_TRUE(lighter != -1.0 || darker != -1.0) << c.tone << "/" << c.ratio;
  }
}

// The checked variants return -1.0 when the ratio cannot be met. The unsafe ones clamp to the
// nearest end of the range instead: 100 going lighter, 0 going darker.
TEST(ContrastTest, UnreachableRatiosAreReported) {
  EXPECT_EQ(lighterTone(90.0, 3.0), -1.0);
  EXPECT_EQ(darkerTone(10.0, 3.0), -1.0);
  EXPECT_EQ(lighterTone(50.0, 7.0), -1.0);
  EXPECT_EQ(darkerTone(50.0, 7.0), -1.0);
  EXPECT_EQ(lighterToneUnsafe(90.0, 3.0), 100.0);
  EXPECT_EQ(darkerToneUnsafe(10.0, 3.0), 0.0);
}

// at() is pinned at the curve's values for levels -1, 0, 0.5 and 1, clamps below -1, and is linear
// in between. For example, 0.25 lies halfway between level 0 (2.0) and level 0.5 (3.0), giving
// 2.5.
TEST(ContrastCurveTest, InterpolatesBetweenLevels) {
  const ContrastCurve curve{1.0, 2.0, 3.0, 4.0};
  EXPECT_DOUBLE_EQ(curve.at(-2.0), 1.0);
  EXPECT_DOUBLE_EQ(curve.at(-1.0), 1.0);
  EXPECT_DOUBLE_EQ(curve.at(-0.5), 1.5);
  EXPECT_DOUBLE_EQ(curve.at(0.0), 2.0);
  EXPECT_DOUBLE_EQ(curve.at(0.25), 2.5);
  EXPECT_DOUBLE_EQ(curve.at(0.5), 3.0);
  EXPECT_DOUBLE_EQ(curve.at(0.75), 3.5);
  EXPECT_DOUBLE_EQ(curve.at(1.0), 4.0);
}

// A function-local static lets a background callback return a reference that outlives the call;
// every role getter below follows this pattern.
const DynamicColor& lightSurface() {
  static const DynamicColor c = backgroundAt([](const S&) { return 90.0; });
  return c;
}

// Tone 40 already reaches the required 4.5 against the surface at 90, so the test expects toneIn
// to return it unchanged.
TEST(DynamicColorTest, ForegroundWithEnoughContrastKeepsItsTone) {
  const DynamicColor text{.palette = grey,
                          .tone = [](const S&) { return 40.0; },
                          .background = [](const S&) -> const DynamicColor& { return lightSurface(); },
                          .contrastCurve = &kFourAndHalf};
  EXPECT_DOUBLE_EQ(text.toneIn(context(false)), 40.0);
}

TEST(DynamicColorTest, ForegroundWithTooLittleContrastMovesJustFarEnough) {
  const DynamicColor text{.palette = grey,
                          .tone = [](const S&) { return 60.0; },
                          .background = [](const S&) -> const DynamicColor& { return lightSurface(); },
                          .contrastCurve = &kFourAndHalf};
  // The tone must move until the ratio falls in [4.5, 4.7). The ARGB result is then checked to
  // within 0.5 of that tone, because quantising to 8-bit channels shifts the measured tone
  // slightly.
  const double tone = text.toneIn(context(false));
  EXPECT_GE(ratioOfTones(tone, 90.0), 4.5);
  EXPECT_LT(ratioOfTones(tone, 90.0), 4.7);
  EXPECT_NEAR(hctFromArgb(text.argbIn(context(false))).tone, tone, 0.5);
}

const DynamicColor& darkSurface() {
  static const DynamicColor c = backgroundAt([](const S&) { return 20.0; });
  return c;
}

// Both roles are backgrounds starting at 55 with a ratio of 3. The expected results show them
// leaving the band below 60 in different directions, depending on which side their surface lies.
TEST(DynamicColorTest, BackgroundRolesLeaveTheMiddleBand) {
  // Against a light surface 49 is enough, so the role goes down.
  const DynamicColor onLight{.palette = grey,
                             .tone = [](const S&) { return 55.0; },
                             .isBackground = true,
                             .background = [](const S&) -> const DynamicColor& { return lightSurface(); },
                             .contrastCurve = &kThree};
  EXPECT_DOUBLE_EQ(onLight.toneIn(context(false)), 49.0);
  // Against a dark one 49 would lose the contrast that 55 had, so it goes up.
  const DynamicColor onDark{.palette = grey,
                            .tone = [](const S&) { return 55.0; },
                            .isBackground = true,
                            .background = [](const S&) -> const DynamicColor& { return darkSurface(); },
                            .contrastCurve = &kThree};
  EXPECT_DOUBLE_EQ(onDark.toneIn(context(false)), 60.0);
}

// These forward declarations are needed because each paired role's delta pair refers to both
// roles.
const DynamicColor& pairedContainer();
const DynamicColor& pairedAccent();

// Both roles return this same pair, so resolving either one takes the other into account. The pair
// asks for a gap of 10 with kNearer polarity.
ToneDeltaPair containerAndAccent() {
  return {&pairedContainer(), &pairedAccent(), 10.0, TonePolarity::kNearer, false};
}

const DynamicColor& pairSurface() {
  // The surface sits at 6 in dark and 98 in light, so the pair is tested once against each end of
  // the range.
  static const DynamicColor c = backgroundAt([](const S& s) { return s.dark ? 6.0 : 98.0; });
  return c;
}

const DynamicColor& pairedContainer() {
  static const DynamicColor c{.palette = grey,
                              .tone = [](const S& s) { return s.dark ? 52.0 : 85.0; },
                              .isBackground = true,
                              .background = [](const S&) -> const DynamicColor& { return pairSurface(); },
                              .contrastCurve = &kThree,
                              .toneDeltaPair = containerAndAccent};
  return c;
}

const DynamicColor& pairedAccent() {
  static const DynamicColor c{.palette = grey,
                              .tone = [](const S& s) { return s.dark ? 58.0 : 80.0; },
                              .isBackground = true,
                              .background = [](const S&) -> const DynamicColor& { return pairSurface(); },
                              .contrastCurve = &kThree,
                              .toneDeltaPair = containerAndAccent};
  return c;
}

TEST(DynamicColorTest, PairedRolesReachContrastAndStayApartInLight) {
  // Both start too close to the surface (98); each is darkened to contrast 3, which
  // lands the container just under 60, so it drops to 49 and the accent 10 below.
  const double container = pairedContainer().toneIn(context(false));
  const double accent = pairedAccent().toneIn(context(false));
  EXPECT_DOUBLE_EQ(container, 49.0);
  EXPECT_DOUBLE_EQ(accent, 39.0);
  EXPECT_GE(ratioOfTones(accent, 98.0), 3.0);
}

TEST(DynamicColorTest, PairedRolesExpandTowardsLightInDark) {
  // Contrast is fine, but they are only 6 apart and the container sits in the middle
  // band: it moves up to 60 and the accent keeps its distance above.
  EXPECT_DOUBLE_EQ(pairedContainer().toneIn(context(true)), 60.0);
  EXPECT_DOUBLE_EQ(pairedAccent().toneIn(context(true)), 70.0);
}

// A ratio of 1 is met by any two tones, so contrast never moves these roles. Only the pair and
// middle-band rules act on them.
constexpr ContrastCurve kOne{1.0, 1.0, 1.0, 1.0};

const DynamicColor& looseNearer();
const DynamicColor& looseFarther();

ToneDeltaPair loosePair() { return {&looseNearer(), &looseFarther(), 10.0, TonePolarity::kNearer, false}; }

const DynamicColor& looseNearer() {
  static const DynamicColor c{.palette = grey,
                              .tone = [](const S&) { return 90.0; },
                              .isBackground = true,
                              .background = [](const S&) -> const DynamicColor& { return pairSurface(); },
                              .contrastCurve = &kOne,
                              .toneDeltaPair = loosePair};
  return c;
}

const DynamicColor& looseFarther() {
  static const DynamicColor c{.palette = grey,
                              .tone = [](const S&) { return 55.0; },
                              .isBackground = true,
                              .background = [](const S&) -> const DynamicColor& { return pairSurface(); },
                              .contrastCurve = &kOne,
                              .toneDeltaPair = loosePair};
  return c;
}

TEST(DynamicColorTest, OnlyTheFartherRoleLeavesTheMiddleBandWhenNotKeptTogether) {
  // The tones start 35 apart, already more than the required 10. The nearer role keeps 90, and
  // only the farther role is moved out of the band, from 55 to 49.
  EXPECT_DOUBLE_EQ(looseNearer().toneIn(context(false)), 90.0);
  EXPECT_DOUBLE_EQ(looseFarther().toneIn(context(false)), 49.0);
}

// Tone 59.4 rounds to 59 and still prefers light text; 59.6 rounds to 60 and does not.
TEST(DynamicColorTest, LightTextIsPreferredBelowRoundedTone60) {
  EXPECT_TRUE(tonePrefersLightForeground(59.4));
  EXPECT_FALSE(tonePrefersLightForeground(59.6));
}

const DynamicColor& fixedLight() {
  static const DynamicColor c = backgroundAt([](const S&) { return 90.0; });
  return c;
}

const DynamicColor& fixedDim() {
  static const DynamicColor c = backgroundAt([](const S&) { return 80.0; });
  return c;
}

TEST(DynamicColorTest, TextOnTwoBackgroundsReadsOnBoth) {
  // Text that suffices on the lighter background alone (tone ~42) would fail on the
  // darker one; it must go dark enough for both.
  const DynamicColor text{.palette = grey,
                          .tone = [](const S&) { return 60.0; },
                          .background = [](const S&) -> const DynamicColor& { return fixedLight(); },
                          .secondBackground = [](const S&) -> const DynamicColor& { return fixedDim(); },
                          .contrastCurve = &kFourAndHalf};
  const double tone = text.toneIn(context(false));
  EXPECT_GE(ratioOfTones(tone, 90.0), 4.5);
  EXPECT_GE(ratioOfTones(tone, 80.0), 4.5);
  // Darker tones only increase contrast with the 90 background. So the expected answer is exactly
  // the tone that just meets 4.5 against the dimmer 80.
  EXPECT_DOUBLE_EQ(tone, darkerTone(80.0, 4.5));
}

}  // namespace
}  // namespace tovra::material::detail
