/*
 * Paints a rounded rectangle whose fill runs from the start colour at the top-left corner to the
 * end colour at the bottom-right; each setter repaints only when its value actually changes.
 */
#include "app/core_korvel/widgets_korvel/gradient_box_korvel.h"

#include <QLinearGradient>
#include <QPainter>

namespace tovra::app {

GradientBoxKorvel::GradientBoxKorvel(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void GradientBoxKorvel::setStartColor(const QColor& color) {
  if (start_ == color) return;
  start_ = color;
  update();
  emit startColorChanged();
}

void GradientBoxKorvel::setEndColor(const QColor& color) {
  if (end_ == color) return;
  end_ = color;
  update();
  emit endColorChanged();
}

void GradientBoxKorvel::setRadius(qreal radius) {
  if (qFuzzyCompare(radius_, radius)) return;
  radius_ = radius;
  update();
  emit radiusChanged();
}

void GradientBoxKorvel::paint(QPainter* painter) {
  const QRectF bounds(0, 0, width(), height());
  if (bounds.isEmpty()) return;
  // The gradient line follows the item's diagonal, so on a wide box the colours change mostly
  // along the width.
  QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
  gradient.setColorAt(0, start_);
  gradient.setColorAt(1, end_);
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(gradient);
  painter->drawRoundedRect(bounds, radius_, radius_);
}

}  // namespace tovra::app
