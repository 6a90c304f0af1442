#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace tovra::app {

// A horizontal bar filled from the left to a fraction of its width, its two ends
// clipped to a corner radius (the fill's own right end stays square).
class LinearBarKorvel : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY trackColorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit LinearBarKorvel(QQuickItem* parent = nullptr);

  // The filled fraction, clamped to 0..1.
  qreal value() const { return value_; }
  void setValue(qreal value);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor trackColor() const { return trackColor_; }
  void setTrackColor(const QColor& color);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);

  void paint(QPainter* painter) override;

 signals:
  void valueChanged();
  void colorChanged();
  void trackColorChanged();
  void radiusChanged();

 private:
  qreal value_ = 0;
  QColor color_{Qt::black};
  QColor trackColor_{Qt::lightGray};
  qreal radius_ = 4;
};

}  // namespace tovra::app
