/*
 * Paints a ring: an optional full track circle, then an arc. For a value_ from 0 to 1 the arc runs
 * from twelve o'clock; while value_ is negative, its start and length follow phase_. phase_ comes
 * from spin_, a looping 0-to-1 animation that updateSpin() runs only while the ring is
 * indeterminate, visible and in a window. itemChange() and setValue() call updateSpin() whenever
 * one of those may change.
 */
#include "app/core_korvel/widgets_korvel/progress_ring_korvel.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tovra::app {

namespace {
// One full cycle of the spinning arc: it grows, shrinks and turns several times.
constexpr int kCycleMs = 5332;
constexpr double kTurnsPerCycle = 4.0;
constexpr double kGrowthsPerCycle = 4.0;
constexpr double kMinSweepDeg = 12.0;
constexpr double kMaxSweepDeg = 270.0;
}  // namespace

ProgressRingKorvel::ProgressRingKorvel(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(36, 36);
  spin_.setStartValue(0.0);
  spin_.setEndValue(1.0);
  spin_.setDuration(kCycleMs);
  // -1 loops without end, and each loop restarts phase_ at 0.
  spin_.setLoopCount(-1);
  connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    phase_ = v.toDouble();
    update();
  });
  connect(&spin_, &QAbstractAnimation::stateChanged, this, [this] { emit spinningChanged(); });
  updateSpin();
}

void ProgressRingKorvel::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  update();
  emit colorChanged();
}

void ProgressRingKorvel::setTrackColor(const QColor& color) {
  if (trackColor_ == color) return;
  trackColor_ = color;
  update();
  emit trackColorChanged();
}

void ProgressRingKorvel::setStrokeWidth(qreal width) {
  if (qFuzzyCompare(strokeWidth_, width)) return;
  strokeWidth_ = width;
  update();
  emit strokeWidthChanged();
}

void ProgressRingKorvel::setValue(qreal value) {
  if (qFuzzyCompare(value_, value)) return;
  const bool wasIndeterminate = indeterminate();
  // Any negative value is stored as -1 and anything above 1 as 1, so 1.5 gives 1.
  value_ = value < 0 ? -1 : std::min<qreal>(value, 1.0);
  updateSpin();
  update();
  emit valueChanged();
  if (indeterminate() != wasIndeterminate) emit indeterminateChanged();
}

void ProgressRingKorvel::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickPaintedItem::itemChange(change, data);
  if (change == ItemVisibleHasChanged || change == ItemSceneChange) updateSpin();
}

void ProgressRingKorvel::updateSpin() {
  // An arc nobody can see costs nothing.
  const bool run = indeterminate() && isVisible() && window() != nullptr;
  if (run && spin_.state() != QAbstractAnimation::Running) {
    spin_.start();
  } else if (!run && spin_.state() != QAbstractAnimation::Stopped) {
    spin_.stop();
  }
}

void ProgressRingKorvel::paint(QPainter* painter) {
  const qreal side = std::min(width(), height());
  if (side <= 0 || strokeWidth_ <= 0) return;
  // A 36 by 36 item with stroke 4 gives the square (2, 2, 32, 32), whose stroke reaches exactly
  // from 0 to 36.
  const qreal inset = strokeWidth_ / 2;
  const QRectF square((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - strokeWidth_,
                      side - strokeWidth_);
  painter->setRenderHint(QPainter::Antialiasing, true);
  QPen pen(trackColor_, strokeWidth_, Qt::SolidLine, Qt::FlatCap);
  if (trackColor_.alpha() > 0) {
    painter->setPen(pen);
    painter->drawEllipse(square);
  }
  pen.setColor(color_);
  painter->setPen(pen);
  // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock.
  if (!indeterminate()) {
    // A negative span runs clockwise. A value of 0.25 spans -1440, a quarter turn from twelve to
    // three o'clock.
    painter->drawArc(square, 90 * 16, int(-value_ * 360.0 * 16));
    return;
  }
  // At phase 0.125 the cosine term is cos(pi) = -1, so growth is 1 and the sweep is 270 degrees.
  // The start is 90 - 180 = -90, which is six o'clock.
  const double growth = 0.5 - 0.5 * std::cos(phase_ * kGrowthsPerCycle * 2 * M_PI);
  const double sweep = kMinSweepDeg + (kMaxSweepDeg - kMinSweepDeg) * growth;
  const double start = 90.0 - phase_ * kTurnsPerCycle * 360.0;
  painter->drawArc(square, int(start * 16), int(-sweep * 16));
}

}  // namespace tovra::app
