/*
 * Builds both themes through one routine that varies only with the dark flag: the colour scheme
 * from the seed colour at that brightness, the Inter font, the shared type scale and a card border
 * colour chosen by brightness. Every other field keeps the default given in ThemeDataKorvel.
 */
#include "app/core_korvel/theme_korvel/app_theme_korvel.h"

namespace tovra::app {

namespace {

// The Material 3 type scale (sizes and line heights in logical pixels).
constexpr std::array<TextStyleKorvel, 15> kTypeScale{{
    {"displayLarge", 57, 400, 64, -0.25},
    {"displayMedium", 45, 400, 52, 0},
    {"displaySmall", 36, 400, 44, 0},
    {"headlineLarge", 32, 400, 40, 0},
    {"headlineMedium", 28, 400, 36, 0},
    {"headlineSmall", 24, 400, 32, 0},
    {"titleLarge", 22, 400, 28, 0},
    {"titleMedium", 16, 500, 24, 0.15},
    {"titleSmall", 14, 500, 20, 0.1},
    {"bodyLarge", 16, 400, 24, 0.5},
    {"bodyMedium", 14, 400, 20, 0.25},
    {"bodySmall", 12, 400, 16, 0.4},
    {"labelLarge", 14, 500, 20, 0.1},
    {"labelMedium", 12, 500, 16, 0.5},
    {"labelSmall", 11, 500, 16, 0.5},
}};

ThemeDataKorvel build(bool dark) {
  ThemeDataKorvel t;
  t.dark = dark;
  // The seed is the same for both themes; only the dark flag changes the scheme.
  t.colorScheme = material::schemeFromSeed(AppThemeKorvel::kSeedColor, dark);
  t.fontFamily = QStringLiteral("Inter");
  // The array is copied into each theme, so changing one theme's text styles leaves the table and
  // the other theme as they were.
  t.textTheme = kTypeScale;
  t.cardBorderColor = dark ? AppThemeKorvel::kDarkCardBorder : AppThemeKorvel::kLightCardBorder;
  return t;
}

}  // namespace

ThemeDataKorvel AppThemeKorvel::lightThemeKorvel() { return build(false); }
ThemeDataKorvel AppThemeKorvel::darkThemeKorvel() { return build(true); }

}  // namespace tovra::app
