#pragma once

#include "app/core_korvel/models_korvel/ordered_json_korvel.h"
#include "platform/providers/providers.h"
#include "tovra_audio_macos_korvel/client/audio_device_korvel.h"

#include <QString>

#include <chrono>
#include <optional>

namespace tovra::app {

// Saves a finished transcript to the web service with its title, duration, notes and
// recording metadata. A save runs on after the page that started it is gone: its
// messages go to the application's message host.
class TranscriptSaverKorvel {
 public:
  using Clock = std::chrono::system_clock;

  // Starts the save; progress, success and failure appear as transient messages.
  static void saveKorvel(providers::ProviderContainer& container, const QString& transcript);

  // The local time as ISO-8601 text without a zone: milliseconds always, microseconds
  // only when they are not zero.
  static QString isoLocalTimeKorvel(Clock::time_point at);
  // "Recording " and the local date (year-month-day, zero-padded).
  static QString titleKorvel(Clock::time_point at);
  // "platform", "osVersion", "recordedAt" and, with a chosen device, "inputDevice".
  static json::OrderedObjectKorvel metadataKorvel(Clock::time_point at,
                                                  const std::optional<audio::AudioDeviceKorvel>& device);
  // The distribution's pretty name, as /etc/os-release gives it.
  static QString osVersionKorvel();
  // Whole seconds, rounded down.
  static qint64 durationSecondsKorvel(std::chrono::microseconds elapsed);
};

}  // namespace tovra::app
