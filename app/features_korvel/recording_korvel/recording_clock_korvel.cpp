#include "app/features_korvel/recording_korvel/recording_clock_korvel.h"

#include <QTimer>

namespace tovra::app {

RecordingClockKorvel::RecordingClockKorvel(QObject* parent) : QObject(parent) {}

RecordingClockKorvel::~RecordingClockKorvel() = default;

void RecordingClockKorvel::startTicking(std::chrono::milliseconds period) {
  if (!timer_) {
    timer_ = new QTimer(this);
    // A coarse timer may fire a little early, and the clock would show 00:00 after the
    // first second.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &RecordingClockKorvel::tick);
  }
  timer_->start(period);
}

void RecordingClockKorvel::stopTicking() {
  if (timer_) timer_->stop();
}

}  // namespace tovra::app
