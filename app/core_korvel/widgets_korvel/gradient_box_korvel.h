#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace tovra::app {

// A rounded box filled with a linear gradient from its top-left to its bottom-right
// corner (QML's own gradients run only along one axis).
class GradientBoxKorvel : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
  Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit GradientBoxKorvel(QQuickItem* parent = nullptr);

  QColor startColor() const { return start_; }
  void setStartColor(const QColor& color);
  QColor endColor() const { return end_; }
  void setEndColor(const QColor& color);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);

  void paint(QPainter* painter) override;

 signals:
  void startColorChanged();
  void endColorChanged();
  void radiusChanged();

 private:
  QColor start_{Qt::black};
  QColor end_{Qt::black};
  qreal radius_ = 0;
};

}  // namespace tovra::app
