#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

namespace tovra::app {

// Sets the line height of a text edit's document to a factor of the font's size in
// pixels (1.6 of a 16 px font: lines 25.6 px apart), which the text edit itself cannot
// do for plain text. A factor of 0 leaves the font's own spacing.
class LineSpacingKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
  Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  double factor() const { return factor_; }
  void setFactor(double factor);
  double pixelSize() const { return pixelSize_; }
  void setPixelSize(double pixelSize);

  // The distance of two lines, in pixels; 0 for the font's own.
  static double lineHeightFor(double factor, double pixelSize) {
    return factor > 0 && pixelSize > 0 ? factor * pixelSize : 0;
  }

 signals:
  void documentChanged();
  void factorChanged();
  void pixelSizeChanged();

 private:
  void apply();

  QPointer<QQuickTextDocument> document_;
  QMetaObject::Connection contentConnection_;
  double factor_ = 0;
  double pixelSize_ = 0;
  bool applying_ = false;
};

}  // namespace tovra::app
