#pragma once
// Ends the application in order when the session or the terminal asks it to: SIGTERM
// (a logout, a session manager), SIGINT (Ctrl+C) and SIGHUP (the terminal closed) quit
// the event loop as closing the last window does, so that everything torn down after
// it (a recording's files above all) is finished as on an ordinary quit. A second such
// signal during that ends the process at once, as the signal's default would.
//
// The handler only writes the signal's number to a pipe; the main thread reads it from
// there. One object per process, made after the application object on the main thread;
// the signals' defaults come back when it goes.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace tovra::embedder {

class QuitOnSignals : public QObject {
  Q_OBJECT
 public:
  explicit QuitOnSignals(QObject* parent = nullptr);
  ~QuitOnSignals() override;
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // The signals handled: SIGTERM, SIGINT, SIGHUP.
  static const int kSignals[3];

 signals:
  // Before the event loop is asked to quit.
  void quitRequested(int signal);

 private:
  void readSignal();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovra::embedder
