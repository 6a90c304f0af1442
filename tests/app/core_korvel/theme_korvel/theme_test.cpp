/*
 * Checks that the light and dark themes built by AppThemeKorvel share every measure, font and text
 * style and differ only in brightness, card border and generated colour scheme. It also checks
 * that the ThemeKorvel singleton shows the chosen theme's colours and text styles through
 * properties that views can name. Brightness is forced through the static setForcedDark, and the
 * shared instance sees that change at once. Each test that forces it ends by passing std::nullopt,
 * so later tests in the same process do not inherit a forced brightness.
 */
#include "app/core_korvel/theme_korvel/app_theme_korvel.h"
#include "app/core_korvel/theme_korvel/theme_korvel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using tovra::app::AppThemeKorvel;
using tovra::app::ThemeKorvel;

// Each factory is called once and its plain fields are pinned to constants, so a measure changed
// in only one brightness fails here.
TEST(AppThemeKorvel, ThemesDifferInBrightnessAndCardBorderOnly) {
  const auto light = AppThemeKorvel::lightThemeKorvel();
  const auto dark = AppThemeKorvel::darkThemeKorvel();
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
  EXPECT_EQ(light.cardBorderColor, 0xFFE2E8F0u);
  EXPECT_EQ(dark.cardBorderColor, 0xFF334155u);
  EXPECT_EQ(light.fontFamily, QStringLiteral("Inter"));
  EXPECT_EQ(dark.fontFamily, QStringLiteral("Inter"));
  // Pointers to both themes run the same checks twice, once for each brightness.
  for (const auto* t : {&light, &dark}) {
    EXPECT_EQ(t->cardRadius, 12);
    EXPECT_EQ(t->cardBorderWidth, 1);
    EXPECT_EQ(t->cardElevation, 0);
    EXPECT_EQ(t->appBarElevation, 0);
    EXPECT_FALSE(t->appBarCenterTitle);
    EXPECT_EQ(t->inputRadius, 8);
    EXPECT_EQ(t->inputPaddingHorizontal, 16);
    EXPECT_EQ(t->inputPaddingVertical, 12);
    EXPECT_EQ(t->elevatedButtonRadius, 8);
    EXPECT_EQ(t->elevatedButtonPaddingHorizontal, 24);
    EXPECT_EQ(t->elevatedButtonPaddingVertical, 12);
  }
  // The scheme is generated from the seed (its roles are checked against reference
  // values in the colour tests); here only that each brightness got its own.
  EXPECT_EQ(light.colorScheme.primary, 0xFF4B5C92u);
  // Only inequality is asserted: the dark scheme must not reuse the light surface. The primary
  // role is pinned for light alone.
  EXPECT_NE(light.colorScheme.surface, dark.colorScheme.surface);
}

TEST(AppThemeKorvel, TypeScaleFollowsMaterial3) {
  const auto t = AppThemeKorvel::lightThemeKorvel();
  struct Row {
    const char* name;
    double size;
    int weight;
    double lineHeight;
  };
  // Six sample roles from the display, headline, title, body and label groups, each given as name,
  // font size, weight and line height.
  const Row rows[] = {{"displayLarge", 57, 400, 64}, {"headlineSmall", 24, 400, 32},
                      {"titleLarge", 22, 400, 28},   {"titleMedium", 16, 500, 24},
                      {"bodyMedium", 14, 400, 20},   {"labelSmall", 11, 500, 16}};
  for (const Row& row : rows) {
    bool found = false;
    // A linear search by name; a style missing from textTheme leaves found false and is reported
    // by name below.
    for (const auto& s : t.textTheme) {
      // Wrapping both const char* in QLatin1String compares their characters rather than their
      // addresses.
      if (QLatin1String(s.name) == QLatin1String(row.name)) {
        found = true;
        EXPECT_EQ(s.fontSize, row.size) << row.name;
        EXPECT_EQ(s.weight, row.weight) << row.name;
        EXPECT_EQ(s.lineHeight, row.lineHeight) << row.name;
      }
    }
    EXPECT_TRUE(found) << row.name;
  }
}

// No wait follows setForcedDark, so the colour groups must already hold the new brightness's
// values when it returns.
TEST(ThemeKorvel, ForcedBrightnessShowsThatThemesColoursAtOnce) {
  ThemeKorvel* theme = ThemeKorvel::instance();
  ThemeKorvel::setForcedDark(true);
  EXPECT_TRUE(theme->dark());
  // colors() is read by role name through value(), which gives a QVariant converted to QColor.
  EXPECT_EQ(theme->colors()->value("cardBorder").value<QColor>(), QColor::fromRgba(0xFF334155));
  EXPECT_EQ(theme->colors()->value("surface").value<QColor>(),
            QColor::fromRgba(AppThemeKorvel::darkThemeKorvel().colorScheme.surface));
  ThemeKorvel::setForcedDark(false);
  EXPECT_FALSE(theme->dark());
  EXPECT_EQ(theme->colors()->value("cardBorder").value<QColor>(), QColor::fromRgba(0xFFE2E8F0));
  EXPECT_EQ(theme->colors()->value("primary").value<QColor>(), QColor::fromRgba(0xFF4B5C92));
  // The 0.002 tolerance covers 8-bit alpha: 0.5 × 255 = 127.5 is stored as 127 or 128, which reads
  // back as about 0.498 or 0.502.
  EXPECT_NEAR(theme->withAlpha(QColor(Qt::red), 0.5).alphaF(), 0.5, 0.002);
  ThemeKorvel::setForcedDark(std::nullopt);
}

// Views name roles and styles as typed properties; a role or style the scheme or the
// type scale has but the groups lack would leave a view unable to use it.
TEST(ThemeKorvel, EveryRoleAndStyleIsAPropertyOfItsGroup) {
  ThemeKorvel* theme = ThemeKorvel::instance();
  // Dark is forced so that every property read below can be compared with darkThemeKorvel.
  ThemeKorvel::setForcedDark(true);
  const auto dark = AppThemeKorvel::darkThemeKorvel();
  const QMetaObject* colors = theme->colors()->metaObject();
  for (const auto& role : tovra::material::schemeRoles()) {
    // A QByteArray is built from the role name's data and size, because indexOfProperty takes a
    // NUL-terminated C string.
    const QByteArray name(role.name.data(), qsizetype(role.name.size()));
    SCOPED_TRACE(name.constData());
    const int index = colors->indexOfProperty(name.constData());
    // ASSERT ends the test on a missing property before property(-1) could be read.
    ASSERT_GE(index, 0);
    // The pointer to member picks the same role out of the dark scheme, so the property and the
    // scheme must agree for each role.
    EXPECT_EQ(colors->property(index).read(theme->colors()).value<QColor>(),
              QColor::fromRgba(dark.colorScheme.*(role.member)));
  }
  EXPECT_EQ(theme->colors()->cardBorder(), QColor::fromRgba(0xFF334155));

  const tovra::app::ThemeTextKorvel text = theme->text();
  // ThemeTextKorvel is a gadget, so its properties are looked up on staticMetaObject and read with
  // readOnGadget on a copy.
  const QMetaObject& styles = tovra::app::ThemeTextKorvel::staticMetaObject;
  for (const auto& style : dark.textTheme) {
    SCOPED_TRACE(style.name);
    const int index = styles.indexOfProperty(style.name);
    ASSERT_GE(index, 0);
    const auto shown = styles.property(index).readOnGadget(&text).value<tovra::app::ThemeTextStyleKorvel>();
    EXPECT_EQ(shown.family, QStringLiteral("Inter"));
    EXPECT_EQ(shown.size, style.fontSize);
    EXPECT_EQ(shown.weight, style.weight);
    EXPECT_EQ(shown.lineHeight, style.lineHeight);
    EXPECT_EQ(shown.letterSpacing, style.letterSpacing);
  }
  // Each style was found above, so an equal count means the group has no property beyond the type
  // scale.
  EXPECT_EQ(styles.propertyCount(), int(dark.textTheme.size()));
  ThemeKorvel::setForcedDark(std::nullopt);
}
