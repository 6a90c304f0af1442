/*
 * Strokes a rounded rectangle inside the item. When gapWidth_ is positive, it first clips a strip
 * out of the top edge where a label sits. Each setter skips an unchanged value; otherwise it
 * repaints and emits its signal.
 */
#include "app/core_korvel/widgets_korvel/outline_korvel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace tovra::app {

OutlineKorvel::OutlineKorvel(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void OutlineKorvel::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  update();
  emit colorChanged();
}

void OutlineKorvel::setBorderWidth(qreal width) {
  if (qFuzzyCompare(borderWidth_, width)) return;
  borderWidth_ = width;
  update();
  emit borderWidthChanged();
}

void OutlineKorvel::setRadius(qreal radius) {
  if (qFuzzyCompare(radius_, radius)) return;
  radius_ = radius;
  update();
  emit radiusChanged();
}

void OutlineKorvel::setGapStart(qreal start) {
  if (qFuzzyCompare(gapStart_, start)) return;
  gapStart_ = start;
  update();
  emit gapStartChanged();
}

void OutlineKorvel::setGapWidth(qreal width) {
  if (qFuzzyCompare(gapWidth_, width)) return;
  gapWidth_ = width;
  update();
  emit gapWidthChanged();
}

void OutlineKorvel::paint(QPainter* painter) {
  if (width() <= 0 || height() <= 0 || borderWidth_ <= 0) return;
  painter->setRenderHint(QPainter::Antialiasing, true);
  if (gapWidth_ > 0) {
    QPainterPath visible;
    visible.addRect(QRectF(0, 0, width(), height()));
    QPainterPath gap;
    // The strip runs from gapStart_ to gapStart_ + gapWidth_ across and reaches one unit below the
    // stroke's depth, so only the top edge is cut there.
    gap.addRect(QRectF(gapStart_, 0, gapWidth_, borderWidth_ + 1));
    painter->setClipPath(visible.subtracted(gap));
  }
  // The pen is centred on the path, so insetting by half its width keeps the stroke inside the
  // item. With border 1 and radius 8 the path radius is 7.5, which gives an outer corner of 8.
  const qreal inset = borderWidth_ / 2;
  painter->setPen(QPen(color_, borderWidth_));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(QRectF(inset, inset, width() - borderWidth_, height() - borderWidth_),
                           radius_ - inset, radius_ - inset);
}

}  // namespace tovra::app
