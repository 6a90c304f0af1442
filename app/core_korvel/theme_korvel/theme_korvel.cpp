/*
 * Keeps one shared theme object that follows the system's light or dark preference, or a forced
 * one. On each change it blends the colour group from what is on screen to the new theme's roles.
 * follow picks the target map, and showMix writes each frame; text and measures come from the
 * light theme once, in the constructor.
 */
#include "app/core_korvel/theme_korvel/theme_korvel.h"

namespace tovra::app {

namespace {

ThemeKorvel* g_instance = nullptr;

// Interpolates each float channel in a straight line, alpha included. A t of 0 gives a and a t of
// 1 gives b; black to white at t = 0.25 gives 0.25 in each colour channel.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t,
                          a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

ThemeKorvel* ThemeKorvel::instance() {
  if (!g_instance) g_instance = new ThemeKorvel();
  return g_instance;
}

// The engine arguments are unused. C++ ownership stops a QML engine from deleting the shared
// instance.
ThemeKorvel* ThemeKorvel::create(QQmlEngine*, QJSEngine*) {
  ThemeKorvel* theme = instance();
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

void ThemeKorvel::setForcedDark(std::optional<bool> dark) {
  ThemeKorvel* theme = instance();
  theme->forced_ = dark;
  // A forced value takes precedence; clearing it falls back to the system's current preference.
  // Either way the switch is not animated.
  theme->follow(dark.value_or(theme->appearance_.prefersDark()), false);
}

ThemeKorvel::ThemeKorvel() {
  // Always starts on the light theme. to_ is set before the first show so that targetColor and any
  // later blend have a target.
  const ThemeDataKorvel light = AppThemeKorvel::lightThemeKorvel();
  text_ = ThemeTextKorvel::of(light);
  measures_ = ThemeMeasuresKorvel::of(light);
  to_ = ThemeColorsKorvel::rolesOf(light);
  colors_.show(to_);
  // Views hold the colour group through a property; it belongs to the theme.
  QJSEngine::setObjectOwnership(&colors_, QJSEngine::CppOwnership);

  animation_.setDuration(kAnimationMs);
  animation_.setEasingCurve(QEasingCurve::Linear);
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  connect(&animation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { showMix(v.toDouble()); });
  connect(&animation_, &QVariantAnimation::finished, this, [this] { showMix(1.0); });
  connect(&appearance_, &appearance::SystemAppearance::prefersDarkChanged, this, [this](bool dark) {
    if (!forced_) follow(dark, true);
  });
  // The first answer may arrive after the first frame; it is no change the user made,
  // so it is shown at once.
  connect(&appearance_, &appearance::SystemAppearance::initialPreferenceRead, this, [this](bool dark) {
    if (!forced_) follow(dark, false);
  });
}

void ThemeKorvel::follow(bool dark, bool animate) {
  // While an animation runs, even the same brightness restarts the blend from the colours
  // currently shown.
  if (dark == dark_ && !isAnimating()) return;
  dark_ = dark;
  // Start from what is on screen, so a change in the middle of an animation is smooth.
  from_ = colors_.shown();
  to_ = ThemeColorsKorvel::rolesOf(dark ? AppThemeKorvel::darkThemeKorvel()
                                        : AppThemeKorvel::lightThemeKorvel());
  animation_.stop();
  emit darkChanged();
  if (animate) {
    animation_.start();
  } else {
    showMix(1.0);
  }
}

// A t of 1 or more shows the target map itself. Below 1, a role missing from from_ starts at its
// own target.
void ThemeKorvel::showMix(double t) {
  if (t >= 1.0) {
    colors_.show(to_);
    return;
  }
  QHash<QString, QColor> shown;
  for (auto it = to_.cbegin(); it != to_.cend(); ++it)
    shown.insert(it.key(), mix(from_.value(it.key(), it.value()), it.value(), t));
  colors_.show(shown);
}

QColor ThemeKorvel::withAlpha(const QColor& color, double alpha) const {
  QColor c = color;
  c.setAlphaF(float(alpha));
  return c;
}

QColor ThemeKorvel::over(const QColor& top, const QColor& bottom) const {
  return compositeKorvel(top, bottom);
}

QColor ThemeKorvel::legibleText(const QColor& foreground, const QColor& background) const {
  return legibleOverKorvel(foreground, background, LegibilityKorvel::text);
}

QColor ThemeKorvel::legibleGraphic(const QColor& foreground, const QColor& background) const {
  return legibleOverKorvel(foreground, background, LegibilityKorvel::graphic);
}

// Returns the colour being animated towards, not the one on screen, and an invalid QColor for an
// unknown role.
QColor ThemeKorvel::targetColor(const QString& role) const { return to_.value(role); }

}  // namespace tovra::app
