#pragma once
// Spins the event loop until a condition holds: tests wait for outcomes, never for time.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace tovra::test {

inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace tovra::test
