#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

namespace tovra::app {

// Sets the line height of a text edit's document as a factor of the font's height,
// which the text edit itself cannot do for plain text.
class LineSpacingKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  double factor() const { return factor_; }
  void setFactor(double factor);

 signals:
  void documentChanged();
  void factorChanged();

 private:
  void apply();

  QPointer<QQuickTextDocument> document_;
  QMetaObject::Connection contentConnection_;
  double factor_ = 1;
  bool applying_ = false;
};

}  // namespace tovra::app
