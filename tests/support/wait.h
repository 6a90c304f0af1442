#pragma once
// Spins the event loop until a condition holds: tests wait for outcomes, never for time.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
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

// Waits until this thread's event loop has run everything posted to it before the call,
// and what that posted in turn, `hops` deep: for checking that an answer delivered
// through the loop (a late reply, a dropped continuation) changed nothing.
inline bool waitForPostedWork(int hops = 4, int timeoutMs = 10000) {
  for (int i = 0; i < hops; ++i) {
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    if (!waitUntil([&] { return reached; }, timeoutMs)) return false;
  }
  return true;
}

}  // namespace tovra::test
