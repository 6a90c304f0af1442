#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace tovra::app {

// The outline of a text field: a rounded rectangle stroked inside the item, with a gap
// in its top edge where the floating label sits (whatever lies behind shows through).
class OutlineKorvel : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(qreal gapStart READ gapStart WRITE setGapStart NOTIFY gapStartChanged)
  Q_PROPERTY(qreal gapWidth READ gapWidth WRITE setGapWidth NOTIFY gapWidthChanged)

 public:
  explicit OutlineKorvel(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal borderWidth() const { return borderWidth_; }
  void setBorderWidth(qreal width);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  qreal gapStart() const { return gapStart_; }
  void setGapStart(qreal start);
  // 0: no gap.
  qreal gapWidth() const { return gapWidth_; }
  void setGapWidth(qreal width);

  void paint(QPainter* painter) override;

 signals:
  void colorChanged();
  void borderWidthChanged();
  void radiusChanged();
  void gapStartChanged();
  void gapWidthChanged();

 private:
  QColor color_{Qt::gray};
  qreal borderWidth_ = 1;
  qreal radius_ = 8;
  qreal gapStart_ = 0;
  qreal gapWidth_ = 0;
};

}  // namespace tovra::app
