#pragma once
// The theme every view binds to: the colour roles of the current brightness (with the
// card border), the text styles and the component measures. It follows the desktop's
// light/dark preference live; a change animates every colour linearly over 200 ms.

#include "app/core_korvel/theme_korvel/app_theme_korvel.h"
#include "app/core_korvel/theme_korvel/legibility_korvel.h"
#include "app/core_korvel/theme_korvel/theme_groups_korvel.h"
#include "platform/appearance/system_appearance.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantAnimation>

#include <optional>

namespace tovra::app {

class ThemeKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
  Q_PROPERTY(tovra::app::ThemeColorsKorvel* colors READ colors CONSTANT)
  Q_PROPERTY(tovra::app::ThemeTextKorvel text READ text CONSTANT)
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
  Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
  Q_PROPERTY(tovra::app::ThemeMeasuresKorvel measures READ measures CONSTANT)
  Q_PROPERTY(tovra::app::ThemeFixedKorvel fixed READ fixed CONSTANT)

 public:
  static constexpr int kAnimationMs = 200;

  static ThemeKorvel* instance();
  static ThemeKorvel* create(QQmlEngine*, QJSEngine*);

  // Tools that render a page in a given brightness pin it here; nullopt follows the
  // desktop again.
  static void setForcedDark(std::optional<bool> dark);

  bool dark() const { return dark_; }
  ThemeColorsKorvel* colors() { return &colors_; }
  ThemeTextKorvel text() const { return text_; }
  QString fontFamily() const { return QStringLiteral("Inter"); }
  QString iconFontFamily() const { return QStringLiteral("Material Icons"); }
  ThemeMeasuresKorvel measures() const { return measures_; }
  ThemeFixedKorvel fixed() const { return fixed_; }

  // A colour with its opacity replaced by alpha.
  Q_INVOKABLE QColor withAlpha(const QColor& color, double alpha) const;
  // top drawn over bottom, as the screen shows it.
  Q_INVOKABLE QColor over(const QColor& top, const QColor& bottom) const;
  // A fixed colour of the design as text (4.5:1) or as an icon or bar (3:1) over an
  // opaque background: unchanged where it already reads, else moved in tone just enough.
  Q_INVOKABLE QColor legibleText(const QColor& foreground, const QColor& background) const;
  Q_INVOKABLE QColor legibleGraphic(const QColor& foreground, const QColor& background) const;

  // The colour a role has in the target theme (no animation), for tests and tools.
  QColor targetColor(const QString& role) const;
  bool isAnimating() const { return animation_.state() == QAbstractAnimation::Running; }

 signals:
  void darkChanged();

 private:
  ThemeKorvel();
  void follow(bool dark, bool animate);
  void showMix(double t);

  appearance::SystemAppearance appearance_;
  std::optional<bool> forced_;
  bool dark_ = false;
  ThemeColorsKorvel colors_;
  ThemeTextKorvel text_;
  ThemeMeasuresKorvel measures_;
  ThemeFixedKorvel fixed_;
  QHash<QString, QColor> from_;
  QHash<QString, QColor> to_;
  QVariantAnimation animation_;
};

}  // namespace tovra::app
