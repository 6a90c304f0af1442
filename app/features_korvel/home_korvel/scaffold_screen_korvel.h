#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// Stand-in pages for screens that are not built yet (settings, API keys, billing, the
// transcript list, password reset, recording): their title, so that the pages that
// open them can be used and tested end to end.
class ScaffoldScreenKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString screenKey READ screenKey WRITE setScreenKey NOTIFY screenKeyChanged)
  Q_PROPERTY(QString title READ title NOTIFY screenKeyChanged)

 public:
  explicit ScaffoldScreenKorvel(QObject* parent = nullptr) : QObject(parent) {}

  QString screenKey() const { return screenKey_; }
  void setScreenKey(const QString& key);
  QString title() const;

 signals:
  void screenKeyChanged();

 private:
  QString screenKey_;
};

}  // namespace tovra::app
