#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantAnimation>

namespace tovra::app {

// A circular progress indicator of any size and stroke: a determinate arc for a value
// from 0 to 1, or, while the value is negative, the spinning arc of a running task.
// The arc is drawn inside the item's square, the stroke included.
class ProgressRingKorvel : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY trackColorChanged)
  Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
  Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY indeterminateChanged)
  Q_PROPERTY(bool spinning READ spinning NOTIFY spinningChanged)

 public:
  explicit ProgressRingKorvel(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor trackColor() const { return trackColor_; }
  void setTrackColor(const QColor& color);
  qreal strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(qreal width);
  qreal value() const { return value_; }
  void setValue(qreal value);
  bool indeterminate() const { return value_ < 0; }
  // True while the indeterminate arc is animating (only while visible).
  bool spinning() const { return spin_.state() == QAbstractAnimation::Running; }

  void paint(QPainter* painter) override;

 signals:
  void colorChanged();
  void trackColorChanged();
  void strokeWidthChanged();
  void valueChanged();
  void indeterminateChanged();
  void spinningChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void updateSpin();

  QColor color_{0x4B, 0x5C, 0x92};
  QColor trackColor_{Qt::transparent};
  qreal strokeWidth_ = 4;
  qreal value_ = -1;
  qreal phase_ = 0;
  QVariantAnimation spin_;
};

}  // namespace tovra::app
