#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

namespace tovra::app {

// Sets the line height of a text edit's document, which the text edit itself cannot do
// for plain text: a factor of the font's size in pixels (1.6 of a 16 px font: lines
// 25.6 px apart), or without a factor the line height of the text's style (20 px for a
// 14 px body), as a plain text shows it. Without either the font's own spacing stays.
class LineSpacingKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
  Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
  Q_PROPERTY(
      double styleLineHeight READ styleLineHeight WRITE setStyleLineHeight NOTIFY styleLineHeightChanged)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  double factor() const { return factor_; }
  void setFactor(double factor);
  double pixelSize() const { return pixelSize_; }
  void setPixelSize(double pixelSize);
  double styleLineHeight() const { return styleLineHeight_; }
  void setStyleLineHeight(double styleLineHeight);

  // The distance of two lines, in pixels; 0 for the font's own.
  static double lineHeightFor(double factor, double pixelSize, double styleLineHeight = 0) {
    if (factor > 0) return pixelSize > 0 ? factor * pixelSize : 0;
    return styleLineHeight > 0 ? styleLineHeight : 0;
  }

 signals:
  void documentChanged();
  void factorChanged();
  void pixelSizeChanged();
  void styleLineHeightChanged();

 private:
  void apply();

  QPointer<QQuickTextDocument> document_;
  QMetaObject::Connection contentConnection_;
  double factor_ = 0;
  double pixelSize_ = 0;
  double styleLineHeight_ = 0;
  bool applying_ = false;
};

}  // namespace tovra::app
