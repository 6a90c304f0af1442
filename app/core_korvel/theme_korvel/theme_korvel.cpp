#include "app/core_korvel/theme_korvel/theme_korvel.h"

namespace tovra::app {

namespace {

ThemeKorvel* g_instance = nullptr;

QHash<QString, QColor> colorsOf(const ThemeDataKorvel& theme) {
  QHash<QString, QColor> colors;
  for (const auto& role : material::schemeRoles()) {
    colors.insert(QString::fromLatin1(role.name.data(), int(role.name.size())),
                  toQColor(theme.colorScheme.*(role.member)));
  }
  colors.insert(QStringLiteral("cardBorder"), toQColor(theme.cardBorderColor));
  return colors;
}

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

ThemeKorvel* ThemeKorvel::create(QQmlEngine*, QJSEngine*) {
  ThemeKorvel* theme = instance();
  QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
  return theme;
}

void ThemeKorvel::setForcedDark(std::optional<bool> dark) {
  ThemeKorvel* theme = instance();
  theme->forced_ = dark;
  theme->follow(dark.value_or(theme->appearance_.prefersDark()), false);
}

ThemeKorvel::ThemeKorvel() {
  const ThemeDataKorvel light = AppThemeKorvel::lightThemeKorvel();
  for (const auto& style : light.textTheme) {
    text_.insert(QString::fromLatin1(style.name),
                 QVariantMap{{QStringLiteral("family"), light.fontFamily},
                             {QStringLiteral("size"), style.fontSize},
                             {QStringLiteral("weight"), style.weight},
                             {QStringLiteral("lineHeight"), style.lineHeight},
                             {QStringLiteral("letterSpacing"), style.letterSpacing}});
  }
  measures_ = {
      {QStringLiteral("appBarElevation"), light.appBarElevation},
      {QStringLiteral("cardRadius"), light.cardRadius},
      {QStringLiteral("cardBorderWidth"), light.cardBorderWidth},
      {QStringLiteral("cardElevation"), light.cardElevation},
      {QStringLiteral("inputRadius"), light.inputRadius},
      {QStringLiteral("inputPaddingHorizontal"), light.inputPaddingHorizontal},
      {QStringLiteral("inputPaddingVertical"), light.inputPaddingVertical},
      {QStringLiteral("elevatedButtonRadius"), light.elevatedButtonRadius},
      {QStringLiteral("elevatedButtonPaddingHorizontal"), light.elevatedButtonPaddingHorizontal},
      {QStringLiteral("elevatedButtonPaddingVertical"), light.elevatedButtonPaddingVertical},
  };
  fixed_ = {
      {QStringLiteral("red"), QColor::fromRgba(0xFFF44336)},
      {QStringLiteral("green"), QColor::fromRgba(0xFF4CAF50)},
      {QStringLiteral("blue"), QColor::fromRgba(0xFF2196F3)},
      {QStringLiteral("orange"), QColor::fromRgba(0xFFFF9800)},
      {QStringLiteral("grey"), QColor::fromRgba(0xFF9E9E9E)},
      {QStringLiteral("purple"), QColor::fromRgba(0xFF9C27B0)},
  };

  to_ = colorsOf(light);
  for (auto it = to_.cbegin(); it != to_.cend(); ++it) colors_.insert(it.key(), it.value());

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
  if (dark == dark_ && !isAnimating()) return;
  dark_ = dark;
  // Start from what is on screen, so a change in the middle of an animation is smooth.
  from_.clear();
  for (const QString& key : colors_.keys()) from_.insert(key, colors_.value(key).value<QColor>());
  to_ = colorsOf(dark ? AppThemeKorvel::darkThemeKorvel() : AppThemeKorvel::lightThemeKorvel());
  animation_.stop();
  emit darkChanged();
  if (animate) {
    animation_.start();
  } else {
    showMix(1.0);
  }
}

void ThemeKorvel::showMix(double t) {
  for (auto it = to_.cbegin(); it != to_.cend(); ++it) {
    const QColor shown = t >= 1.0 ? it.value() : mix(from_.value(it.key(), it.value()), it.value(), t);
    colors_.insert(it.key(), shown);
  }
}

QColor ThemeKorvel::withAlpha(const QColor& color, double alpha) const {
  QColor c = color;
  c.setAlphaF(float(alpha));
  return c;
}

QColor ThemeKorvel::targetColor(const QString& role) const { return to_.value(role); }

}  // namespace tovra::app
