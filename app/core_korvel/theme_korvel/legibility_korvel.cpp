/*
 * Measures WCAG contrast from relative luminance, flattening a translucent foreground over an
 * opaque background first, and searches HCT tones for a legible variant of a colour.
 * legibleOverKorvel relies on contrastOverKorvel, which composites and then calls
 * contrastRatioKorvel.
 */
#include "app/core_korvel/theme_korvel/legibility_korvel.h"

#include "app/core_korvel/theme_korvel/material_color/hct.h"

#include <algorithm>
#include <cmath>

namespace tovra::app {

namespace {

// Undoes the sRGB transfer curve for one channel from 0 to 1; for example 0.5 gives ((0.5 + 0.055)
// / 1.055)^2.4, about 0.214.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor atTone(const material::Hct& hct, double tone, float alpha) {
  QColor c = QColor::fromRgba(material::argbFromHct({hct.hue, hct.chroma, tone}));
  c.setAlphaF(alpha);
  return c;
}

}  // namespace

double minimumRatioKorvel(LegibilityKorvel kind) { return kind == LegibilityKorvel::text ? 4.5 : 3.0; }

QColor compositeKorvel(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  auto mix = [a](double t, double b) { return t * a + b * (1.0 - a); };
  // 8-bit channels, as the screen shows them.
  QColor out =
      QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                       float(mix(top.blueF(), bottom.blueF())), bottom.alphaF());
  return QColor::fromRgba(out.rgba());
}

double contrastRatioKorvel(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The 0.05 added to both sides keeps the ratio finite for black; white against black gives 1.05
  // / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double contrastOverKorvel(const QColor& foreground, const QColor& background) {
  QColor opaque = background;
  // The background is made opaque so that the composite is opaque too and its luminance can be
  // compared.
  opaque.setAlphaF(1.0f);
  return contrastRatioKorvel(compositeKorvel(foreground, opaque), opaque);
}

QColor legibleOverKorvel(const QColor& foreground, const QColor& background, LegibilityKorvel kind) {
  const double needed = minimumRatioKorvel(kind);
  if (contrastOverKorvel(foreground, background) >= needed) return foreground;
  // rgb() drops the opacity, so the tone search starts from the opaque colour; each candidate gets
  // the original opacity back through atTone.
  const material::Hct hct = material::hctFromArgb(QColor(foreground.rgb()).rgba());
  const float alpha = foreground.alphaF();
  // Step away from the original tone, both ways at once, and take the first that reads.
  for (double shift = 0.5; shift <= 100.0; shift += 0.5) {
    for (double tone : {hct.tone - shift, hct.tone + shift}) {
      if (tone < 0.0 || tone > 100.0) continue;
      const QColor candidate = atTone(hct, tone, alpha);
      if (contrastOverKorvel(candidate, background) >= needed) return candidate;
    }
  }
  QColor black(Qt::black);
  QColor white(Qt::white);
  black.setAlphaF(alpha);
  white.setAlphaF(alpha);
  // When no tone reaches the ratio, black or white is chosen by the greater contrast, with black
  // taken on a tie.
  return contrastOverKorvel(black, background) >= contrastOverKorvel(white, background) ? black : white;
}

}  // namespace tovra::app
