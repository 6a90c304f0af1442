#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>

class QTimer;

namespace tovra::app {

// What a recording's elapsed time is measured and paced with. The elapsed time runs on
// the steady clock, which a change of the wall clock (by hand, by time sync, after a
// suspend) does not move; the wall clock only names the recording's file. Tests put a
// clock they drive by hand in its place.
class RecordingClockKorvel : public QObject {
  Q_OBJECT
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit RecordingClockKorvel(QObject* parent = nullptr);
  ~RecordingClockKorvel() override;

  virtual TimePoint steadyNow() const { return std::chrono::steady_clock::now(); }
  virtual qint64 wallMsecsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }

  // tick() follows once per period, the first a period after the start, until
  // stopTicking(); a new start begins a new period and there is never more than one.
  virtual void startTicking(std::chrono::milliseconds period);
  virtual void stopTicking();

 signals:
  void tick();

 private:
  QTimer* timer_ = nullptr;
};

}  // namespace tovra::app
