/*
 * Paints a progress bar: a track filling the item, then a fill from the left edge to value_ times
 * the width, both inside one rounded-rect clip so the bar's outer ends are rounded. Each setter
 * ignores an unchanged value; otherwise it stores the value, schedules a repaint with update() and
 * emits its signal.
 */
#include "app/core_korvel/widgets_korvel/linear_bar_korvel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovra::app {

LinearBarKorvel::LinearBarKorvel(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitHeight(8);
}

void LinearBarKorvel::setValue(qreal value) {
  // NaN becomes 0, 1.3 becomes 1 and -0.2 becomes 0.
  const qreal clamped = std::isnan(value) ? 0.0 : std::clamp<qreal>(value, 0.0, 1.0);
  // Shifting both sides by 1 lets the fuzzy compare work near zero, where qFuzzyCompare cannot
  // compare a value against 0 itself.
  if (qFuzzyCompare(1.0 + value_, 1.0 + clamped)) return;
  value_ = clamped;
  update();
  emit valueChanged();
}

void LinearBarKorvel::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  update();
  emit colorChanged();
}

void LinearBarKorvel::setTrackColor(const QColor& color) {
  if (trackColor_ == color) return;
  trackColor_ = color;
  update();
  emit trackColorChanged();
}

void LinearBarKorvel::setRadius(qreal radius) {
  if (qFuzzyCompare(radius_, radius)) return;
  radius_ = radius;
  update();
  emit radiusChanged();
}

void LinearBarKorvel::paint(QPainter* painter) {
  const QRectF bounds(0, 0, width(), height());
  if (bounds.isEmpty()) return;
  painter->setRenderHint(QPainter::Antialiasing, true);
  QPainterPath clip;
  clip.addRoundedRect(bounds, radius_, radius_);
  painter->setClipPath(clip);
  painter->fillRect(bounds, trackColor_);
  // With width 200 and value 0.25 the fill covers x from 0 to 50, and the clip rounds only its
  // left end.
  painter->fillRect(QRectF(0, 0, width() * value_, height()), color_);
}

}  // namespace tovra::app
