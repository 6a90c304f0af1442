/*
 * Draws a coloured, blurred rounded rectangle into an image the size of the item and keeps
 * painting that image until something changes. Each setter stores its value and calls changed(),
 * which drops the cache and schedules a repaint; setters that move extent also announce it.
 * render() paints the box's coverage, inset by extent and shifted by the offsets, blurs it with
 * three box passes per axis and tints it into premultiplied pixels.
 */
#include "app/core_korvel/widgets_korvel/box_shadow_korvel.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tovra::app {

namespace {

// A zero or negative blur gives sigma 0, which skips blurring; blur 10 gives 10 * 0.57735 + 0.5 =
// 6.27.
double sigmaOf(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0; }

// Three box blurs in a row come close to a Gaussian of the given sigma.
std::array<int, 3> boxSizes(double sigma) {
  // For sigma 6.27: ideal is sqrt(158.4) = 12.59, lower becomes 11 (made odd), upper 13, and m
  // rounds (472.3 - 363 - 132 - 9) / -48 = 0.66 to 1, so the sizes are 11, 13, 13 and the
  // half-widths 5, 6, 6.
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m =
      std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4));
  std::array<int, 3> sizes{};
  for (int i = 0; i < 3; ++i) sizes[i] = i < m ? lower : upper;
  return sizes;
}

// One box blur of half-width r along rows (stride 1) or columns (stride w).
void boxPass(std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool rows) {
  const int lines = rows ? h : w;
  const int length = rows ? w : h;
  const int step = rows ? 1 : w;
  const float scale = 1.0f / float(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    const int base = rows ? line * w : line;
    // Samples outside the line count as zero, so coverage fades towards the image edge instead of
    // repeating it.
    auto at = [&](int i) { return (i < 0 || i >= length) ? 0.0f : src[base + i * step]; };
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += at(i);
    for (int i = 0; i < length; ++i) {
      dst[base + i * step] = sum * scale;
      // Slide the window: it covered i - r to i + r, so the next sample enters and the oldest
      // leaves, keeping each pass linear in the line length.
      sum += at(i + r + 1) - at(i - r);
    }
  }
}

}  // namespace

BoxShadowKorvel::BoxShadowKorvel(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(this, &QQuickItem::widthChanged, this, [this] { cache_ = QImage(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { cache_ = QImage(); });
}

void BoxShadowKorvel::changed() {
  cache_ = QImage();
  update();
}

void BoxShadowKorvel::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  changed();
  emit colorChanged();
}

void BoxShadowKorvel::setRadius(qreal radius) {
  if (qFuzzyCompare(radius_, radius)) return;
  radius_ = radius;
  changed();
  emit radiusChanged();
}

void BoxShadowKorvel::setBlurRadius(qreal blur) {
  if (qFuzzyCompare(blurRadius_, blur)) return;
  const qreal extentBefore = extent();
  blurRadius_ = std::max<qreal>(0, blur);
  changed();
  emit blurRadiusChanged();
  if (extent() != extentBefore) emit extentChanged();
}

void BoxShadowKorvel::setOffsetX(qreal offset) {
  if (qFuzzyCompare(offsetX_, offset)) return;
  const qreal extentBefore = extent();
  offsetX_ = offset;
  changed();
  emit offsetXChanged();
  if (extent() != extentBefore) emit extentChanged();
}

void BoxShadowKorvel::setOffsetY(qreal offset) {
  if (qFuzzyCompare(offsetY_, offset)) return;
  const qreal extentBefore = extent();
  offsetY_ = offset;
  changed();
  emit offsetYChanged();
  if (extent() != extentBefore) emit extentChanged();
}

qreal BoxShadowKorvel::extent() const {
  // Three sigmas of blur plus the larger offset: blur 10 with offsets 0 and 4 gives ceil(18.82) +
  // 4 = 23 pixels on each side.
  return std::ceil(3 * sigmaOf(blurRadius_)) + std::max(std::abs(offsetX_), std::abs(offsetY_));
}

QImage BoxShadowKorvel::render() const {
  const int w = int(std::ceil(width()));
  const int h = int(std::ceil(height()));
  const qreal e = extent();
  QImage shape(w, h, QImage::Format_Alpha8);
  shape.fill(0);
  {
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(e + offsetX_, e + offsetY_, width() - 2 * e, height() - 2 * e), radius_,
                      radius_);
  }
  std::vector<float> a(size_t(w) * h);
  std::vector<float> b(a.size());
  for (int y = 0; y < h; ++y) {
    const uchar* line = shape.constScanLine(y);
    for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = line[x] / 255.0f;
  }
  const double sigma = sigmaOf(blurRadius_);
  if (sigma > 0) {
    for (int size : boxSizes(sigma)) {
      const int r = (size - 1) / 2;
      boxPass(a, b, w, h, r, true);
      // Rows go from a into b and columns back into a, so after every size the blurred coverage
      // sits in a again.
      boxPass(b, a, w, h, r, false);
    }
  }
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  const float cr = color_.redF(), cg = color_.greenF(), cb = color_.blueF(), ca = color_.alphaF();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const float alpha = std::clamp(a[size_t(y) * w + x], 0.0f, 1.0f) * ca;
      line[x] = qRgba(int(cr * alpha * 255 + 0.5f), int(cg * alpha * 255 + 0.5f),
                      int(cb * alpha * 255 + 0.5f), int(alpha * 255 + 0.5f));
    }
  }
  return out;
}

void BoxShadowKorvel::paint(QPainter* painter) {
  // An item no larger than twice the extent would leave the box no width or height, so nothing is
  // drawn.
  if (width() <= 2 * extent() || height() <= 2 * extent()) return;
  if (cache_.isNull()) cache_ = render();
  painter->drawImage(QPointF(0, 0), cache_);
}

}  // namespace tovra::app
