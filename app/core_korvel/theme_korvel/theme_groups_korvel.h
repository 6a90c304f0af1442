/*
 * Defines the four groups a QML view reads from the theme. The animated colour roles are held as a
 * name-keyed map behind one change signal, and three value types hold the type scale, the
 * component measures and the fixed state colours. ThemeColorsKorvel's getters are generated by a
 * macro that looks each role up under its own name, so the property name, the macro argument and
 * the key that rolesOf puts in the map must all be spelt alike. The gadget groups are plain values
 * with CONSTANT members, compared member by member through defaulted equality.
 */
#pragma once
// The groups of the theme as views see them. Every role, style and measure is a
// property of its own, so that the QML compiler and qmllint check each name a view
// uses; a misspelt one is an error before the view ever runs.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

namespace tovra::app {

// Only a forward declaration is needed, because this header uses ThemeDataKorvel solely by const
// reference and the source file includes its definition.
struct ThemeDataKorvel;

// The colour roles of the scheme, plus the card border, as shown now. They change
// together (a change of brightness animates all of them), so one signal serves all.
class ThemeColorsKorvel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QColor primary READ primary NOTIFY changed)
  Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
  Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
  Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
  Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
  Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
  Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
  Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
  Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
  Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
  Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
  Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
  Q_PROPERTY(QColor error READ error NOTIFY changed)
  Q_PROPERTY(QColor onError READ onError NOTIFY changed)
  Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
  Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
  Q_PROPERTY(QColor surface READ surface NOTIFY changed)
  Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
  Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
  Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
  Q_PROPERTY(QColor outline READ outline NOTIFY changed)
  Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
  Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
  Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
  Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
  Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY changed)
  Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changed)
  Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
  Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
  Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
  Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY changed)
  Q_PROPERTY(QColor primaryFixed READ primaryFixed NOTIFY changed)
  Q_PROPERTY(QColor primaryFixedDim READ primaryFixedDim NOTIFY changed)
  Q_PROPERTY(QColor onPrimaryFixed READ onPrimaryFixed NOTIFY changed)
  Q_PROPERTY(QColor onPrimaryFixedVariant READ onPrimaryFixedVariant NOTIFY changed)
  Q_PROPERTY(QColor secondaryFixed READ secondaryFixed NOTIFY changed)
  Q_PROPERTY(QColor secondaryFixedDim READ secondaryFixedDim NOTIFY changed)
  Q_PROPERTY(QColor onSecondaryFixed READ onSecondaryFixed NOTIFY changed)
  Q_PROPERTY(QColor onSecondaryFixedVariant READ onSecondaryFixedVariant NOTIFY changed)
  Q_PROPERTY(QColor tertiaryFixed READ tertiaryFixed NOTIFY changed)
  Q_PROPERTY(QColor tertiaryFixedDim READ tertiaryFixedDim NOTIFY changed)
  Q_PROPERTY(QColor onTertiaryFixed READ onTertiaryFixed NOTIFY changed)
  Q_PROPERTY(QColor onTertiaryFixedVariant READ onTertiaryFixedVariant NOTIFY changed)
  Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY changed)

 public:
  // Starts with an empty map, so every role reads as an invalid QColor until the first call to
  // show.
  explicit ThemeColorsKorvel(QObject* parent = nullptr) : QObject(parent) {}

  // The roles a theme defines, by name.
  static QHash<QString, QColor> rolesOf(const ThemeDataKorvel& theme);

  // Shows these colours; tells the views only when one of them changed.
  void show(const QHash<QString, QColor>& colors);
  // The reference stays valid only until the next call to show replaces the map. ThemeKorvel
  // copies it as the starting point of each animation.
  const QHash<QString, QColor>& shown() const { return shown_; }
  // The shown colour of a role by its name, for tests and tools; invalid for no role.
  QVariant value(const QString& role) const { return shown_.value(role); }

// The macro stringizes its argument, so each getter's key is exactly the property's own name. A
// role missing from the map yields a default-constructed, invalid QColor rather than a build
// error.
#define TOVRA_THEME_ROLE(name) \
  QColor name() const { return shown_.value(QStringLiteral(#name)); }
  // This list mirrors the Q_PROPERTY block above. A property whose getter is missing here fails to
  // compile, but a getter whose name is missing from the map only reads as invalid.
  TOVRA_THEME_ROLE(primary)
  TOVRA_THEME_ROLE(onPrimary)
  TOVRA_THEME_ROLE(primaryContainer)
  TOVRA_THEME_ROLE(onPrimaryContainer)
  TOVRA_THEME_ROLE(secondary)
  TOVRA_THEME_ROLE(onSecondary)
  TOVRA_THEME_ROLE(secondaryContainer)
  TOVRA_THEME_ROLE(onSecondaryContainer)
  TOVRA_THEME_ROLE(tertiary)
  TOVRA_THEME_ROLE(onTertiary)
  TOVRA_THEME_ROLE(tertiaryContainer)
  TOVRA_THEME_ROLE(onTertiaryContainer)
  TOVRA_THEME_ROLE(error)
  TOVRA_THEME_ROLE(onError)
  TOVRA_THEME_ROLE(errorContainer)
  TOVRA_THEME_ROLE(onErrorContainer)
  TOVRA_THEME_ROLE(background)
  TOVRA_THEME_ROLE(onBackground)
  TOVRA_THEME_ROLE(surface)
  TOVRA_THEME_ROLE(onSurface)
  TOVRA_THEME_ROLE(surfaceVariant)
  TOVRA_THEME_ROLE(onSurfaceVariant)
  TOVRA_THEME_ROLE(outline)
  TOVRA_THEME_ROLE(outlineVariant)
  TOVRA_THEME_ROLE(shadow)
  TOVRA_THEME_ROLE(scrim)
  TOVRA_THEME_ROLE(inverseSurface)
  TOVRA_THEME_ROLE(inverseOnSurface)
  TOVRA_THEME_ROLE(inversePrimary)
  TOVRA_THEME_ROLE(surfaceDim)
  TOVRA_THEME_ROLE(surfaceBright)
  TOVRA_THEME_ROLE(surfaceContainerLowest)
  TOVRA_THEME_ROLE(surfaceContainerLow)
  TOVRA_THEME_ROLE(surfaceContainer)
  TOVRA_THEME_ROLE(surfaceContainerHigh)
  TOVRA_THEME_ROLE(surfaceContainerHighest)
  TOVRA_THEME_ROLE(surfaceTint)
  TOVRA_THEME_ROLE(primaryFixed)
  TOVRA_THEME_ROLE(primaryFixedDim)
  TOVRA_THEME_ROLE(onPrimaryFixed)
  TOVRA_THEME_ROLE(onPrimaryFixedVariant)
  TOVRA_THEME_ROLE(secondaryFixed)
  TOVRA_THEME_ROLE(secondaryFixedDim)
  TOVRA_THEME_ROLE(onSecondaryFixed)
  TOVRA_THEME_ROLE(onSecondaryFixedVariant)
  TOVRA_THEME_ROLE(tertiaryFixed)
  TOVRA_THEME_ROLE(tertiaryFixedDim)
  TOVRA_THEME_ROLE(onTertiaryFixed)
  TOVRA_THEME_ROLE(onTertiaryFixedVariant)
  TOVRA_THEME_ROLE(cardBorder)
#undef TOVRA_THEME_ROLE

 signals:
  // Emitted by show after the map is replaced. All 50 colour properties name this signal as their
  // notifier, so one emission makes views re-read every one of them.
  void changed();

 private:
  // The keys are the Scheme field names plus cardBorder, either as built by rolesOf or as blended
  // by ThemeKorvel::showMix.
  QHash<QString, QColor> shown_;
};

// One style of the type scale.
struct ThemeTextStyleKorvel {
  // A value type, so QML works on a copy. Because every property is CONSTANT, a view sees a new
  // style only when the property holding the whole style is notified. QML_VALUE_TYPE registers it
  // under the lowercase name textStyleKorvel.
  Q_GADGET
  QML_VALUE_TYPE(textStyleKorvel)
  Q_PROPERTY(QString family MEMBER family CONSTANT)
  Q_PROPERTY(double size MEMBER size CONSTANT)
  Q_PROPERTY(int weight MEMBER weight CONSTANT)
  Q_PROPERTY(double lineHeight MEMBER lineHeight CONSTANT)
  Q_PROPERTY(double letterSpacing MEMBER letterSpacing CONSTANT)

 public:
  // Empty by default. ThemeTextKorvel::of fills it with the theme's single font family for every
  // style it matches.
  QString family;
  // These defaults remain for any role that the theme's text list does not name.
  double size = 14;
  int weight = 400;
  double lineHeight = 20;
  double letterSpacing = 0;
  // Defaulted equality compares the five members in declaration order.
  bool operator==(const ThemeTextStyleKorvel&) const = default;
};

// The type scale: one style per role of text.
struct ThemeTextKorvel {
  // Anonymous: views reach it through a property but cannot create one by name.
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel displayLarge MEMBER displayLarge CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel displayMedium MEMBER displayMedium CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel displaySmall MEMBER displaySmall CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel headlineLarge MEMBER headlineLarge CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel headlineMedium MEMBER headlineMedium CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel headlineSmall MEMBER headlineSmall CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel titleLarge MEMBER titleLarge CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel titleMedium MEMBER titleMedium CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel titleSmall MEMBER titleSmall CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel bodyLarge MEMBER bodyLarge CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel bodyMedium MEMBER bodyMedium CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel bodySmall MEMBER bodySmall CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel labelLarge MEMBER labelLarge CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel labelMedium MEMBER labelMedium CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextStyleKorvel labelSmall MEMBER labelSmall CONSTANT)

 public:
  // Built from the theme's named styles, and every matched style takes the theme's one font
  // family.
  static ThemeTextKorvel of(const ThemeDataKorvel& theme);
  ThemeTextStyleKorvel displayLarge;
  ThemeTextStyleKorvel displayMedium;
  ThemeTextStyleKorvel displaySmall;
  ThemeTextStyleKorvel headlineLarge;
  ThemeTextStyleKorvel headlineMedium;
  ThemeTextStyleKorvel headlineSmall;
  ThemeTextStyleKorvel titleLarge;
  ThemeTextStyleKorvel titleMedium;
  ThemeTextStyleKorvel titleSmall;
  ThemeTextStyleKorvel bodyLarge;
  ThemeTextStyleKorvel bodyMedium;
  ThemeTextStyleKorvel bodySmall;
  ThemeTextStyleKorvel labelLarge;
  ThemeTextStyleKorvel labelMedium;
  ThemeTextStyleKorvel labelSmall;

  bool operator==(const ThemeTextKorvel&) const = default;
};

// The measures of the components.
struct ThemeMeasuresKorvel {
  // Holds plain copies of the theme's component sizes, with no unit conversion applied here.
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(double appBarElevation MEMBER appBarElevation CONSTANT)
  Q_PROPERTY(double cardRadius MEMBER cardRadius CONSTANT)
  Q_PROPERTY(double cardBorderWidth MEMBER cardBorderWidth CONSTANT)
  Q_PROPERTY(double cardElevation MEMBER cardElevation CONSTANT)
  Q_PROPERTY(double inputRadius MEMBER inputRadius CONSTANT)
  Q_PROPERTY(double inputPaddingHorizontal MEMBER inputPaddingHorizontal CONSTANT)
  Q_PROPERTY(double inputPaddingVertical MEMBER inputPaddingVertical CONSTANT)
  Q_PROPERTY(double elevatedButtonRadius MEMBER elevatedButtonRadius CONSTANT)
  Q_PROPERTY(double elevatedButtonPaddingHorizontal MEMBER elevatedButtonPaddingHorizontal CONSTANT)
  Q_PROPERTY(double elevatedButtonPaddingVertical MEMBER elevatedButtonPaddingVertical CONSTANT)

 public:
  // Copies the ten measures field by field. A new measure therefore needs a field, a property and
  // a copy line in the source.
  static ThemeMeasuresKorvel of(const ThemeDataKorvel& theme);
  double appBarElevation = 0;
  double cardRadius = 0;
  double cardBorderWidth = 0;
  double cardElevation = 0;
  double inputRadius = 0;
  double inputPaddingHorizontal = 0;
  double inputPaddingVertical = 0;
  double elevatedButtonRadius = 0;
  double elevatedButtonPaddingHorizontal = 0;
  double elevatedButtonPaddingVertical = 0;

  // Member-by-member equality, so any difference in a measure makes two groups compare unequal.
  bool operator==(const ThemeMeasuresKorvel&) const = default;
};

// Colours that keep their value in both brightnesses (states such as recording,
// saved, failed).
struct ThemeFixedKorvel {
  // Initialised here from literal ARGB values rather than from ThemeDataKorvel.
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(QColor red MEMBER red CONSTANT)
  Q_PROPERTY(QColor green MEMBER green CONSTANT)
  Q_PROPERTY(QColor blue MEMBER blue CONSTANT)
  Q_PROPERTY(QColor orange MEMBER orange CONSTANT)
  Q_PROPERTY(QColor grey MEMBER grey CONSTANT)
  Q_PROPERTY(QColor purple MEMBER purple CONSTANT)

 public:
  // QColor::fromRgba reads 0xAARRGGBB, so the leading FF makes each of these colours opaque.
  QColor red = QColor::fromRgba(0xFFF44336);
  QColor green = QColor::fromRgba(0xFF4CAF50);
  QColor blue = QColor::fromRgba(0xFF2196F3);
  QColor orange = QColor::fromRgba(0xFFFF9800);
  QColor grey = QColor::fromRgba(0xFF9E9E9E);
  QColor purple = QColor::fromRgba(0xFF9C27B0);

  bool operator==(const ThemeFixedKorvel&) const = default;
};

}  // namespace tovra::app
