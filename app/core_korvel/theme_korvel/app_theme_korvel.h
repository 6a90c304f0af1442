#pragma once
// The application's two themes. Both are built from one seed colour; they differ only
// in brightness, in the base of the text theme and in the card border colour.

#include "app/core_korvel/theme_korvel/material_color/scheme.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

namespace tovra::app {

struct TextStyleKorvel {
  const char* name;
  double fontSize;
  int weight;         // 100..900
  double lineHeight;  // in logical pixels
  double letterSpacing;
};

struct ThemeDataKorvel {
  bool dark = false;
  material::Scheme colorScheme;
  QString fontFamily;
  std::array<TextStyleKorvel, 15> textTheme;

  double appBarElevation = 0;
  bool appBarCenterTitle = false;

  double cardElevation = 0;
  double cardRadius = 12;
  double cardBorderWidth = 1;
  uint32_t cardBorderColor = 0;

  double inputRadius = 8;
  double inputPaddingHorizontal = 16;
  double inputPaddingVertical = 12;

  double elevatedButtonRadius = 8;
  double elevatedButtonPaddingHorizontal = 24;
  double elevatedButtonPaddingVertical = 12;
};

class AppThemeKorvel {
 public:
  AppThemeKorvel() = delete;
  static constexpr uint32_t kSeedColor = 0xFF2563EB;
  static constexpr uint32_t kLightCardBorder = 0xFFE2E8F0;
  static constexpr uint32_t kDarkCardBorder = 0xFF334155;

  // Each call builds a fresh theme.
  static ThemeDataKorvel lightThemeKorvel();
  static ThemeDataKorvel darkThemeKorvel();
};

inline QColor toQColor(uint32_t argb) { return QColor::fromRgba(argb); }

}  // namespace tovra::app
