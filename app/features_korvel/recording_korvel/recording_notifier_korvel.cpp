#include "app/features_korvel/recording_korvel/recording_notifier_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/features_korvel/recording_korvel/recording_clock_korvel.h"
#include "app/features_korvel/recording_korvel/recording_directory_korvel.h"
#include "app/features_korvel/recording_korvel/recording_providers_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"
#include "tovra_audio_macos_korvel/client/capture_logging_korvel.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace tovra::app {

using audio::AudioDataEventKorvel;
using audio::MicrophonePermissionKorvel;
using audio::RecordingConfigKorvel;
using std::chrono::duration_cast;
using std::chrono::microseconds;

namespace {

// Why the microphone cannot be used, by what the plug-in's check answered.
QString microphoneRefusal(MicrophonePermissionKorvel checked) {
  switch (checked) {
    case MicrophonePermissionKorvel::unavailable:
      return QStringLiteral("Microphone unavailable. No sound server is running.");
    case MicrophonePermissionKorvel::unknown:
      return QStringLiteral("Microphone unavailable. The sound server did not answer.");
    case MicrophonePermissionKorvel::granted:
    case MicrophonePermissionKorvel::denied:
    case MicrophonePermissionKorvel::restricted:
    case MicrophonePermissionKorvel::notDetermined:
      break;
  }
  return QStringLiteral("Microphone access denied. The sound server refused the connection.");
}

// What the screen says when the plug-in ended the recording by itself.
QString captureEndMessage(audio::CaptureEndReasonKorvel reason) {
  switch (reason) {
    case audio::CaptureEndReasonKorvel::serverClosed:
      return QStringLiteral("Recording stopped: the sound server closed the stream.");
    case audio::CaptureEndReasonKorvel::deviceRemoved:
      return QStringLiteral(
          "Recording stopped: the microphone was disconnected. Only the part recorded until then was saved.");
    case audio::CaptureEndReasonKorvel::deviceSuspended:
      return QStringLiteral(
          "Recording stopped: the microphone was suspended and gave no more sound. Only the part recorded "
          "until "
          "then was saved.");
    case audio::CaptureEndReasonKorvel::diskFull:
      return QStringLiteral(
          "Recording stopped: the disk is full. Only the part recorded until then was saved.");
    case audio::CaptureEndReasonKorvel::writeFailed:
      return QStringLiteral(
          "Recording stopped: the recording could not be written to disk. Only the part recorded until then "
          "was saved.");
    case audio::CaptureEndReasonKorvel::unknown:
      break;
  }
  return QStringLiteral("Recording stopped: the capture ended unexpectedly.");
}

// What the screen says when a file of the recording lost its name while it was
// recorded (its folder was removed, it was deleted, moved or replaced), and whether the
// plug-in could save it again; nullopt when nothing of the kind happened.
std::optional<QString> fileRescueMessage(const audio::RecordingStopKorvel& stop) {
  const auto& microphone = stop.outputRescueKorvel;
  const auto& system = stop.systemOutputRescueKorvel;
  if (!microphone && !system) return std::nullopt;
  QString message;
  const QString file = microphone ? QStringLiteral("recording") : QStringLiteral("system audio");
  switch ((microphone ? microphone : system)->reasonKorvel) {
    case audio::FileRescueReasonKorvel::folderRemoved:
      message = QStringLiteral("The recordings folder was removed during the recording.");
      break;
    case audio::FileRescueReasonKorvel::fileRemoved:
      message = QStringLiteral("The %1 file was deleted during the recording.").arg(file);
      break;
    case audio::FileRescueReasonKorvel::fileMoved:
      message = QStringLiteral("The %1 file was moved or replaced during the recording.").arg(file);
      break;
  }
  if (microphone) {
    message += microphone->savedKorvel && stop.outputPathKorvel
                   ? QStringLiteral(" The recording was saved again at %1.").arg(*stop.outputPathKorvel)
                   : QStringLiteral(" The recording could not be saved: %1.").arg(microphone->errorKorvel);
  }
  if (system) {
    message +=
        system->savedKorvel && stop.systemOutputPathKorvel
            ? QStringLiteral(" The system audio was saved again at %1.").arg(*stop.systemOutputPathKorvel)
            : QStringLiteral(" The system audio could not be saved: %1.").arg(system->errorKorvel);
  }
  return message;
}

// Messages shown together, one after the other.
std::optional<QString> joined(const std::optional<QString>& first, const std::optional<QString>& second) {
  if (!first) return second;
  if (!second) return first;
  return *first + QLatin1Char(' ') + *second;
}

QString permissionWord(MicrophonePermissionKorvel permission) {
  switch (permission) {
    case MicrophonePermissionKorvel::granted:
      return QStringLiteral("granted");
    case MicrophonePermissionKorvel::denied:
      return QStringLiteral("denied");
    case MicrophonePermissionKorvel::restricted:
      return QStringLiteral("restricted");
    case MicrophonePermissionKorvel::notDetermined:
      return QStringLiteral("notDetermined");
    case MicrophonePermissionKorvel::unavailable:
      return QStringLiteral("unavailable");
    case MicrophonePermissionKorvel::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

}  // namespace

RecordingNotifierKorvel::RecordingNotifierKorvel(providers::Ref& ref)
    : StateNotifier(RecordingStateKorvel{}),
      container_(&ref.container()),
      audioKorvel_(ref.read(audioPluginMessengerProviderKorvel)),
      durationClockKorvel_(ref.read(recordingClockProviderKorvel)) {
  connect(durationClockKorvel_.get(), &RecordingClockKorvel::tick, this,
          &RecordingNotifierKorvel::_onTickKorvel);
}

RecordingNotifierKorvel::~RecordingNotifierKorvel() { cancelCaptureFollowersKorvel(); }

void RecordingNotifierKorvel::dispose() {
  cancelCaptureFollowersKorvel();
  StateNotifier::dispose();
}

void RecordingNotifierKorvel::cancelCaptureFollowersKorvel() {
  audioSubscriptionKorvel_.cancel();
  durationClockKorvel_->stopTicking();
}

WhisperModel RecordingNotifierKorvel::_getWhisperModelKorvel(const QString& modelKey) {
  if (modelKey == QLatin1String("ggml-tiny.bin")) return WhisperModel::tiny;
  if (modelKey == QLatin1String("ggml-base.bin")) return WhisperModel::base;
  if (modelKey == QLatin1String("ggml-small.bin")) return WhisperModel::small;
  if (modelKey == QLatin1String("ggml-medium.bin")) return WhisperModel::medium;
  // The settings offer "Large v3" under this key, but the engine's largest model file
  // is large-v1.
  if (modelKey == QLatin1String("ggml-large-v3.bin")) return WhisperModel::largeV1;
  return WhisperModel::base;
}

double RecordingNotifierKorvel::levelOfKorvel(const QList<float>& samples) {
  if (samples.isEmpty()) return 0.0;
  double sum = 0.0;
  for (const float sample : samples) {
    const double wide = sample;
    sum += wide * wide;
  }
  const double rms = std::sqrt(sum / double(samples.size()));
  // NaN samples must not reach the meters.
  if (!(rms >= 0.0)) return 0.0;
  return std::clamp(rms * 3.0, 0.0, 1.0);
}

Future<void> RecordingNotifierKorvel::loadWhisperModelKorvel(const QString& modelKey) {
  update({.isModelLoadingKorvel = true,
          .statusMessageKorvel = QStringLiteral("Loading %1 model...").arg(modelKey),
          .clearErrorKorvel = true});
  whisperKorvel_.emplace(_getWhisperModelKorvel(modelKey), modelBaseAddress());
  return whisperKorvel_->getVersion().handle(this, [this](const Result<QString>& version) {
    if (version.hasValue()) {
      update({.isModelLoadedKorvel = !version.value().isEmpty(),
              .isModelLoadingKorvel = false,
              .clearStatusKorvel = true});
    } else {
      update({.isModelLoadingKorvel = false,
              .errorMessageKorvel = QStringLiteral("Failed to load model: ") + version.errorMessage(),
              .clearStatusKorvel = true});
    }
  });
}

// A start runs as steps, each named below: the mode's precondition, the microphone
// permission (asked for when not granted yet), the file in the private recording
// folder, the level subscription and the plug-in's start, and its answer.
Future<void> RecordingNotifierKorvel::startRecordingKorvel() {
  if (!container_ || !_modeAllowsStartKorvel()) return Future<void>::ready();
  return _microphonePermissionKorvel()
      .then(this, [this](bool granted) { return _startCaptureKorvel(granted); })
      .recover(this, [this](std::exception_ptr error) {
        // The plug-in missing, the recording folder refused: the start ends here, shown
        // in the error card rather than as a status that never goes away.
        _startFailedKorvel(describeException(error));
      });
}

bool RecordingNotifierKorvel::_modeAllowsStartKorvel() {
  const TranscriptionModeKorvel mode = container_->read(transcriptionModeProviderKorvel);
  const bool signedIn = container_->read(authProviderKorvel).isSignedIn();
  if (mode == TranscriptionModeKorvel::local && !state().isModelLoadedKorvel) {
    update({.errorMessageKorvel = QStringLiteral("Please load a Whisper model first")});
    return false;
  }
  if (mode == TranscriptionModeKorvel::cloud && !signedIn) {
    update({.errorMessageKorvel = QStringLiteral("Please sign in to use cloud transcription")});
    return false;
  }
  return true;
}

Future<bool> RecordingNotifierKorvel::_microphonePermissionKorvel() {
  return audioKorvel_.checkMicrophonePermissionKorvel().then(
      this, [this](MicrophonePermissionKorvel permission) -> Future<bool> {
        audio::captureDebugKorvel(QStringLiteral("Microphone permission: ") + permissionWord(permission));
        checkedPermission_ = permission;
        if (permission == MicrophonePermissionKorvel::granted) return Future<bool>::ready(true);
        audio::captureDebugKorvel(QStringLiteral("Requesting microphone permission..."));
        update({.statusMessageKorvel = QStringLiteral("Requesting microphone access...")});
        return audioKorvel_.requestMicrophonePermissionKorvel().then(this, [](bool granted) {
          audio::captureDebugKorvel(QStringLiteral("Microphone permission request result: ") +
                                    (granted ? QStringLiteral("true") : QStringLiteral("false")));
          return granted;
        });
      });
}

Future<void> RecordingNotifierKorvel::_startCaptureKorvel(bool granted) {
  if (!granted) {
    update({.errorMessageKorvel = microphoneRefusal(checkedPermission_), .clearStatusKorvel = true});
    return Future<void>::ready();
  }
  update({.statusMessageKorvel = QStringLiteral("Preparing to record..."),
          .clearErrorKorvel = true,
          .clearTranscriptKorvel = true});
  return recordingDirectoryKorvel().then(this, [this](const QString& directory) {
    const QString path = directory + QStringLiteral("/tovra_recording_") +
                         QString::number(durationClockKorvel_->wallMsecsSinceEpoch()) +
                         QStringLiteral(".wav");
    _listenToAudioKorvel();
    return audioKorvel_.startRecordingWithDetailsKorvel(_recordingConfigKorvel(path))
        .then(this,
              [this, path](const audio::RecordingStartKorvel& start) { _startAnsweredKorvel(path, start); });
  });
}

void RecordingNotifierKorvel::_listenToAudioKorvel() {
  // A start that follows a failed or repeated one replaces the earlier subscription
  // instead of adding a second listener beside it (every block would count twice); the
  // one clock is restarted on success.
  audioSubscriptionKorvel_.cancel();
  eventCount_ = 0;
  audioSubscriptionKorvel_ = audioKorvel_.audioStreamKorvel().listen(
      [this](const AudioDataEventKorvel& event) { _onAudioDataKorvel(event); },
      [this](std::exception_ptr error) { _onAudioStreamErrorKorvel(error); });
}

RecordingConfigKorvel RecordingNotifierKorvel::_recordingConfigKorvel(const QString& path) const {
  const auto& device = container_->read(selectedInputDeviceProviderKorvel);
  return RecordingConfigKorvel(true, container_->read(captureSystemAudioProviderKorvel), path, 16000.0,
                               device ? std::optional(device->deviceIdKorvel()) : std::nullopt);
}

void RecordingNotifierKorvel::_startAnsweredKorvel(const QString& path,
                                                   const audio::RecordingStartKorvel& start) {
  if (!start.successKorvel) {
    _startFailedKorvel(start.errorKorvel.value_or(QStringLiteral("Unknown error")));
    return;
  }
  recordingStartTimeKorvel_ = durationClockKorvel_->steadyNow();
  durationClockKorvel_->startTicking(kTickKorvel);
  // The plug-in names the file it created: another one than asked for when that name
  // was taken.
  update({.isRecordingKorvel = true,
          .recordingDurationKorvel = microseconds(0),
          .currentRecordingPathKorvel = start.outputPathKorvel.value_or(path),
          .transcriptionFailedKorvel = false,
          .recordingCutShortKorvel = false,
          .clearStatusKorvel = true});
}

void RecordingNotifierKorvel::_startFailedKorvel(const QString& reason) {
  dropSubscriptionOfFailedStartKorvel();
  // The plug-in's own refusal already says so.
  const QString prefix = QStringLiteral("Failed to start recording: ");
  update({.errorMessageKorvel = reason.startsWith(prefix) ? reason : prefix + reason,
          .clearStatusKorvel = true});
}

void RecordingNotifierKorvel::dropSubscriptionOfFailedStartKorvel() {
  // A start refused while an earlier capture runs (a second press during the start)
  // leaves that capture its levels.
  if (!state().isRecordingKorvel) audioSubscriptionKorvel_.cancel();
}

void RecordingNotifierKorvel::_onAudioDataKorvel(const AudioDataEventKorvel& event) {
  ++eventCount_;
  const double level = levelOfKorvel(event.dataKorvel());
  if (eventCount_ % 50 == 1) {
    audio::captureDebugKorvel(QStringLiteral("Audio event #%1 from %2, level %3")
                                  .arg(eventCount_)
                                  .arg(event.sourceKorvel())
                                  .arg(level, 0, 'f', 3));
  }
  if (event.sourceKorvel() == QLatin1String("microphone")) {
    update({.micLevelKorvel = level});
  } else if (event.sourceKorvel() == QLatin1String("systemAudio")) {
    update({.systemLevelKorvel = level});
  }
}

void RecordingNotifierKorvel::_onTickKorvel() {
  if (!recordingStartTimeKorvel_) return;
  update({.recordingDurationKorvel =
              duration_cast<microseconds>(durationClockKorvel_->steadyNow() - *recordingStartTimeKorvel_)});
}

void RecordingNotifierKorvel::_onAudioStreamErrorKorvel(std::exception_ptr error) {
  const std::optional<audio::CaptureEndKorvel> end = audio::CaptureEndKorvel::fromStreamErrorKorvel(error);
  if (!end) {
    audio::captureDebugKorvel(QStringLiteral("Dropped an unreadable audio block: ") +
                              describeException(error));
    return;
  }
  audio::captureDebugKorvel(QStringLiteral("The capture ended by itself: ") + end->messageKorvel);
  if (!state().isRecordingKorvel) return;
  // The plug-in has completed the file; the stop collects and transcribes it as after
  // a press of the stop button.
  finishCaptureKorvel(captureEndMessage(end->reasonKorvel));
}

Future<void> RecordingNotifierKorvel::stopRecordingKorvel() { return finishCaptureKorvel(std::nullopt); }

Future<void> RecordingNotifierKorvel::finishCaptureKorvel(const std::optional<QString>& endMessage) {
  cancelCaptureFollowersKorvel();
  update({.statusMessageKorvel = QStringLiteral("Stopping recording...")});
  return audioKorvel_.stopRecordingWithDetailsKorvel()
      .then(this,
            [this, endMessage](const audio::RecordingStopKorvel& stop) -> Future<void> {
              // A recording that ended by itself holds only what came before its end: its
              // transcript says so. A file that had to be saved again is said so too.
              const std::optional<QString> message = joined(endMessage, fileRescueMessage(stop));
              update({.isRecordingKorvel = false,
                      .micLevelKorvel = 0.0,
                      .systemLevelKorvel = 0.0,
                      .errorMessageKorvel = message,
                      .recordingCutShortKorvel = endMessage.has_value(),
                      .clearStatusKorvel = true});
              const std::optional<QString>& path = stop.outputPathKorvel;
              if (!path || path->isEmpty()) return Future<void>::ready();
              const QFileInfo file(*path);
              // Gone between the stop and now: never without a word.
              if (!file.isFile()) {
                const QString gone = QStringLiteral("The recording file is no longer there: ") + *path;
                update({.errorMessageKorvel = joined(message, gone)});
                return Future<void>::ready();
              }
              // Why the recording ended stays on screen while what it caught is transcribed.
              if (file.size() > 100) return _transcribeRecordingKorvel(*path, message.has_value());
              if (!message)
                update({.errorMessageKorvel =
                            QStringLiteral("Recording file is too small. No audio captured?")});
              return Future<void>::ready();
            })
      .recover(this, [this](std::exception_ptr error) {
        // Without an answer from the plug-in nothing is known to be recording any more
        // (the levels and the timer already stopped); say so instead of staying in
        // "Stopping recording..." for good.
        update({.isRecordingKorvel = false,
                .micLevelKorvel = 0.0,
                .systemLevelKorvel = 0.0,
                .errorMessageKorvel = QStringLiteral("Failed to stop recording: ") + describeException(error),
                .clearStatusKorvel = true});
      });
}

Future<void> RecordingNotifierKorvel::_transcribeRecordingKorvel(const QString& path, bool keepError) {
  const TranscriptionModeKorvel mode =
      container_ ? container_->read(transcriptionModeProviderKorvel) : TranscriptionModeKorvel::local;
  // The file being transcribed is the one to offer again should this fail (the plug-in
  // names the file it completed).
  update({.isTranscribingKorvel = true,
          .currentRecordingPathKorvel = path,
          .transcriptionFailedKorvel = false,
          .clearErrorKorvel = !keepError});
  Future<QString> text = mode == TranscriptionModeKorvel::cloud  ? _transcribeCloudKorvel(path)
                         : mode == TranscriptionModeKorvel::byok ? _transcribeByokKorvel(path)
                                                                 : _transcribeLocalKorvel(path);
  return text.handle(this, [this](const Result<QString>& outcome) {
    if (outcome.hasValue()) {
      update({.isTranscribingKorvel = false, .transcriptKorvel = outcome.value()});
    } else {
      update({.isTranscribingKorvel = false,
              .errorMessageKorvel = QStringLiteral("Transcription failed: ") + outcome.errorMessage(),
              .transcriptionFailedKorvel = true});
    }
  });
}

Future<void> RecordingNotifierKorvel::transcribeAgainKorvel() {
  const RecordingStateKorvel& s = state();
  if (!container_ || s.isRecordingKorvel || s.isTranscribingKorvel || !s.transcriptionFailedKorvel ||
      !s.currentRecordingPathKorvel)
    return Future<void>::ready();
  // A refused precondition says what is missing and leaves the file to be tried again.
  if (!_modeAllowsStartKorvel()) return Future<void>::ready();
  const QString path = *s.currentRecordingPathKorvel;
  if (!QFileInfo(path).isFile()) {
    update({.errorMessageKorvel = QStringLiteral("The recording file is no longer there: ") + path,
            .transcriptionFailedKorvel = false});
    return Future<void>::ready();
  }
  return _transcribeRecordingKorvel(path);
}

Future<QString> RecordingNotifierKorvel::_transcribeLocalKorvel(const QString& path) {
  if (!whisperKorvel_ || !state().isModelLoadedKorvel) {
    return Future<QString>::failedWith(RecordingFailureKorvel(QStringLiteral("Whisper model not loaded")));
  }
  // The request's defaults are what a recording asks for: 8 threads, no timestamps, and
  // the language detected by the engine ("auto"); the language settings are for the
  // web service.
  TranscribeRequest request;
  request.audio = path;
  return whisperKorvel_->transcribe(request).then(
      this, [](const WhisperTranscribeResponse& response) { return response.text(); });
}

Future<QString> RecordingNotifierKorvel::_transcribeCloudKorvel(const QString& path) {
  return upload(true, path);
}

Future<QString> RecordingNotifierKorvel::_transcribeByokKorvel(const QString& path) {
  return upload(false, path);
}

Future<QString> RecordingNotifierKorvel::upload(bool paidWithCredits, const QString& path) {
  if (!container_) return Future<QString>::failedWith(RecordingFailureKorvel(QStringLiteral("Closed")));
  const std::optional<QString> language =
      container_->read(autoDetectLanguageProviderKorvel)
          ? std::nullopt
          : std::optional<QString>(container_->read(transcriptionLanguageProviderKorvel));
  const std::shared_ptr<ApiClientKorvel> client = container_->read(apiClientProviderKorvel);
  auto request = paidWithCredits ? client->transcribeCloudKorvel(path, language)
                                 : client->transcribeByokKorvel(path, language);
  return request.then(this,
                      [this, client, paidWithCredits](
                          const ApiResponseKorvel<TranscriptionResultKorvel>& response) -> QString {
                        if (response.isSuccessKorvel() && response.dataKorvel()) {
                          // Credits were spent: whoever shows the balance fetches it again.
                          if (paidWithCredits && container_)
                            container_->invalidate(creditBalanceProviderKorvel);
                          return response.dataKorvel()->textKorvel();
                        }
                        throw RecordingFailureKorvel(response.errorTextKorvel().value_or(
                            paidWithCredits ? QStringLiteral("Cloud transcription failed")
                                            : QStringLiteral("BYOK transcription failed")));
                      });
}

void RecordingNotifierKorvel::clearErrorKorvel() { update({.clearErrorKorvel = true}); }

}  // namespace tovra::app
