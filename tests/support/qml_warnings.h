#pragma once
// The warnings the views log while a test runs (a script's TypeError, a binding loop):
// kept for the test to read; the handler installed before still hears every message.

#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

namespace tovra::test {

class QmlWarnings {
 public:
  QmlWarnings() {
    QMutexLocker lock(&mutex());
    current() = this;
    previous_ = qInstallMessageHandler(&QmlWarnings::keep);
  }
  ~QmlWarnings() {
    QMutexLocker lock(&mutex());
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  QmlWarnings(const QmlWarnings&) = delete;
  QmlWarnings& operator=(const QmlWarnings&) = delete;

  // The warnings that name a QML file or a binding loop, in the order logged.
  QStringList kept() const {
    QMutexLocker lock(&mutex());
    return kept_;
  }

 private:
  static QmlWarnings*& current() {
    static QmlWarnings* log = nullptr;
    return log;
  }
  static QMutex& mutex() {
    static QMutex m;
    return m;
  }
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QtMessageHandler previous = nullptr;
    {
      QMutexLocker lock(&mutex());
      QmlWarnings* log = current();
      if (!log) return;
      previous = log->previous_;
      const bool fromViews =
          text.contains(QStringLiteral(".qml")) || text.contains(QStringLiteral("Binding loop"));
      if (type >= QtWarningMsg && type != QtInfoMsg && fromViews) log->kept_ << text;
    }
    if (previous) previous(type, context, text);
  }

  QtMessageHandler previous_ = nullptr;
  QStringList kept_;
};

}  // namespace tovra::test
