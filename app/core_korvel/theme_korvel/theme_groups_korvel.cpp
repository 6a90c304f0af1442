/*
 * Fills the theme groups that views read from a ThemeDataKorvel: a name-to-colour map for the
 * colour group, a type scale and a set of component measures. ThemeColorsKorvel::show is the way
 * new colours reach views, and it signals only when the map really changes.
 */
#include "app/core_korvel/theme_korvel/theme_groups_korvel.h"

#include "app/core_korvel/theme_korvel/app_theme_korvel.h"

#include <utility>

namespace tovra::app {

QHash<QString, QColor> ThemeColorsKorvel::rolesOf(const ThemeDataKorvel& theme) {
  QHash<QString, QColor> colors;
  for (const auto& role : material::schemeRoles()) {
    // The size is passed explicitly because a string_view need not be null-terminated. The keys
    // are the Scheme field names, which the colour group's getters look up under the same
    // spelling.
    colors.insert(QString::fromLatin1(role.name.data(), int(role.name.size())),
                  toQColor(theme.colorScheme.*(role.member)));
  }
  colors.insert(QStringLiteral("cardBorder"), toQColor(theme.cardBorderColor));
  return colors;
}

void ThemeColorsKorvel::show(const QHash<QString, QColor>& colors) {
  // QHash equality compares every key and colour, so showing the same map twice, as the end of an
  // animation can, emits nothing.
  if (colors == shown_) return;
  shown_ = colors;
  emit changed();
}

ThemeTextKorvel ThemeTextKorvel::of(const ThemeDataKorvel& theme) {
  static const std::pair<const char*, ThemeTextStyleKorvel ThemeTextKorvel::*> kStyles[] = {
      {"displayLarge", &ThemeTextKorvel::displayLarge},
      {"displayMedium", &ThemeTextKorvel::displayMedium},
      {"displaySmall", &ThemeTextKorvel::displaySmall},
      {"headlineLarge", &ThemeTextKorvel::headlineLarge},
      {"headlineMedium", &ThemeTextKorvel::headlineMedium},
      {"headlineSmall", &ThemeTextKorvel::headlineSmall},
      {"titleLarge", &ThemeTextKorvel::titleLarge},
      {"titleMedium", &ThemeTextKorvel::titleMedium},
      {"titleSmall", &ThemeTextKorvel::titleSmall},
      {"bodyLarge", &ThemeTextKorvel::bodyLarge},
      {"bodyMedium", &ThemeTextKorvel::bodyMedium},
      {"bodySmall", &ThemeTextKorvel::bodySmall},
      {"labelLarge", &ThemeTextKorvel::labelLarge},
      {"labelMedium", &ThemeTextKorvel::labelMedium},
      {"labelSmall", &ThemeTextKorvel::labelSmall},
  };
  ThemeTextKorvel text;
  // Each style in the theme is matched by name against the 15 roles. A name with no match is
  // ignored, a role the theme never names keeps ThemeTextStyleKorvel's defaults, and when a name
  // is given twice the later entry wins.
  for (const auto& style : theme.textTheme) {
    for (const auto& [name, member] : kStyles) {
      if (qstrcmp(name, style.name) != 0) continue;
      text.*member = ThemeTextStyleKorvel{theme.fontFamily, style.fontSize, style.weight, style.lineHeight,
                                          style.letterSpacing};
    }
  }
  return text;
}

ThemeMeasuresKorvel ThemeMeasuresKorvel::of(const ThemeDataKorvel& theme) {
  ThemeMeasuresKorvel m;
  m.appBarElevation = theme.appBarElevation;
  m.cardRadius = theme.cardRadius;
  m.cardBorderWidth = theme.cardBorderWidth;
  m.cardElevation = theme.cardElevation;
  m.inputRadius = theme.inputRadius;
  m.inputPaddingHorizontal = theme.inputPaddingHorizontal;
  m.inputPaddingVertical = theme.inputPaddingVertical;
  m.elevatedButtonRadius = theme.elevatedButtonRadius;
  m.elevatedButtonPaddingHorizontal = theme.elevatedButtonPaddingHorizontal;
  m.elevatedButtonPaddingVertical = theme.elevatedButtonPaddingVertical;
  return m;
}

}  // namespace tovra::app
