#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace tovra::app {

// The soft shadow of a rounded box. A shadow reaches beyond the box it belongs to, so
// this item is the box grown by `extent` on every side: place it at the box's position
// minus extent and make it 2 * extent wider and taller.
class BoxShadowKorvel : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY blurRadiusChanged)
  Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
  Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
  Q_PROPERTY(qreal extent READ extent NOTIFY extentChanged)

 public:
  explicit BoxShadowKorvel(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  // The blur as design tools give it; the Gaussian's sigma is derived from it.
  qreal blurRadius() const { return blurRadius_; }
  void setBlurRadius(qreal blur);
  qreal offsetX() const { return offsetX_; }
  void setOffsetX(qreal offset);
  qreal offsetY() const { return offsetY_; }
  void setOffsetY(qreal offset);
  qreal extent() const;

  void paint(QPainter* painter) override;

 signals:
  void colorChanged();
  void radiusChanged();
  void blurRadiusChanged();
  void offsetXChanged();
  void offsetYChanged();
  void extentChanged();

 private:
  void changed();
  QImage render() const;

  QColor color_{0, 0, 0, 64};
  qreal radius_ = 0;
  qreal blurRadius_ = 0;
  qreal offsetX_ = 0;
  qreal offsetY_ = 0;
  QImage cache_;
};

}  // namespace tovra::app
