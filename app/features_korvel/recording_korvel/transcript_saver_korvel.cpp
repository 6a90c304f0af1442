/*
 * Sends a transcript with its title, whole-second duration, meeting notes and device metadata
 * through the API client when the user is signed in. Progress and the outcome are reported through
 * the messenger. Times are rendered in local time, and one clock reading feeds both the title and
 * recordedAt, so the two show the same date.
 */
#include "app/features_korvel/recording_korvel/transcript_saver_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"

#include <QDateTime>
#include <QSysInfo>

namespace tovra::app {

namespace {

// The progress message may stay for at most 30 seconds; the outcome hides it sooner.
constexpr int kProgressMs = 30000;

QDateTime localTime(TranscriptSaverKorvel::Clock::time_point at) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

}  // namespace

QString TranscriptSaverKorvel::isoLocalTimeKorvel(Clock::time_point at) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  // This gives the microseconds past the last whole millisecond, kept within 0..999 even before
  // the epoch, where % yields a negative value. For example, 1234567 µs gives 567, and -1 µs gives
  // (-1 + 1000) % 1000 = 999.
  const auto withinMilli = ((micros % 1000) + 1000) % 1000;
  QString text = localTime(at).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // Extra digits are appended only when there is a remainder. For example, .123 ms plus 456 µs
  // reads ".123456", while an exact millisecond keeps three digits.
  if (withinMilli != 0) text += QStringLiteral("%1").arg(withinMilli, 3, 10, QLatin1Char('0'));
  return text;
}

QString TranscriptSaverKorvel::titleKorvel(Clock::time_point at) {
  // The date part before the 'T' is kept, so the title reads "Recording yyyy-MM-dd" in local time.
  return QStringLiteral("Recording ") + isoLocalTimeKorvel(at).section(QLatin1Char('T'), 0, 0);
}

QString TranscriptSaverKorvel::osVersionKorvel() { return QSysInfo::prettyProductName(); }

json::OrderedObjectKorvel TranscriptSaverKorvel::metadataKorvel(
    Clock::time_point at, const std::optional<audio::AudioDeviceKorvel>& device) {
  json::OrderedObjectKorvel metadata;
  metadata.add(QStringLiteral("platform"), QStringLiteral("linux"))
      .add(QStringLiteral("osVersion"), osVersionKorvel())
      .add(QStringLiteral("recordedAt"), isoLocalTimeKorvel(at));
  // No chosen device means the system's default input, and then the inputDevice key is left out.
  if (device) {
    metadata.add(QStringLiteral("inputDevice"),
                 json::OrderedObjectKorvel()
                     .add(QStringLiteral("id"), qint64(device->deviceIdKorvel()))
                     .add(QStringLiteral("name"), device->nameKorvel())
                     .add(QStringLiteral("manufacturer"), device->manufacturerKorvel()));
  }
  return metadata;
}

qint64 TranscriptSaverKorvel::durationSecondsKorvel(std::chrono::microseconds elapsed) {
  // floor rounds down, also for negative values; 59.9 s gives 59.
  return std::chrono::floor<std::chrono::seconds>(elapsed).count();
}

void TranscriptSaverKorvel::saveKorvel(providers::ProviderContainer& container, const QString& transcript) {
  // The instance is taken before the request so that the callbacks hide the progress message
  // through it.
  MessengerKorvel* messages = MessengerKorvel::instance();
  // When signed out, nothing is sent and no progress is shown.
  if (!container.read(authProviderKorvel).isSignedIn()) {
    MessengerKorvel::showText(QStringLiteral("Sign in to save transcripts to cloud"));
    return;
  }
  MessengerKorvel::showText(QStringLiteral("Saving transcript..."), MessageKindKorvel::Progress, kProgressMs);

  auto failed = [messages](const QString& text) {
    messages->hideCurrent();
    MessengerKorvel::showText(QStringLiteral("Error: ") + text, MessageKindKorvel::Failure);
  };
  // The try covers reading the providers and starting the request. A throw here replaces the
  // progress message with the error, while failures that happen after the request has started
  // arrive in the handler below.
  try {
    const std::shared_ptr<ApiClientKorvel> client = container.read(apiClientProviderKorvel);
    // The duration sent is the state's elapsed time at save time, which after a stop is that of
    // the finished recording.
    const RecordingStateKorvel& recording = container.read(recordingStateProviderKorvel);
    const QString notes = container.read(meetingNotesProviderKorvel);
    const auto device = container.read(selectedInputDeviceProviderKorvel);
    const Clock::time_point now = Clock::now();
    // The container outlives every page, so the outcome is shown after the page closed.
    client
        ->syncTranscriptionKorvel(transcript, titleKorvel(now),
                                  durationSecondsKorvel(recording.recordingDurationKorvel), notes,
                                  metadataKorvel(now, device))
        .handle(&container,
                [messages, failed, client](const Result<ApiResponseKorvel<QVariantMap>>& outcome) {
                  // A failed call and a refusing response lead to different messages; in both
                  // cases the progress message is hidden first.
                  if (outcome.hasError()) {
                    failed(outcome.errorMessage());
                    return;
                  }
                  const ApiResponseKorvel<QVariantMap>& response = outcome.value();
                  messages->hideCurrent();
                  if (response.isSuccessKorvel()) {
                    MessengerKorvel::showText(QStringLiteral("Transcript saved successfully"),
                                              MessageKindKorvel::Success);
                  } else {
                    MessengerKorvel::showText(
                        QStringLiteral("Failed to save: ") + response.errorTextKorvel().value_or(QString()),
                        MessageKindKorvel::Failure);
                  }
                });
  } catch (...) {
    failed(describeException(std::current_exception()));
  }
}

}  // namespace tovra::app
