#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The words the shared components say themselves (for screen readers).
class WidgetTextsKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString back READ back CONSTANT)

 public:
  explicit WidgetTextsKorvel(QObject* parent = nullptr) : QObject(parent) {}
  QString back() const { return QStringLiteral("Back"); }
};

}  // namespace tovra::app
