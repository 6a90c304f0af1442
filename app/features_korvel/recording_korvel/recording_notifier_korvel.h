#pragma once

#include "app/features_korvel/recording_korvel/recording_state_korvel.h"
#include "platform/async/async.h"
#include "platform/channels/stream.h"
#include "platform/providers/providers.h"
#include "speech_engine/whisper.h"
#include "tovra_audio_macos_korvel/client/tovra_audio_macos_korvel.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tovra::app {

class RecordingClockKorvel;

// A failure raised with a message M; its text is "Exception: " followed by M.
class RecordingFailureKorvel : public std::runtime_error {
 public:
  explicit RecordingFailureKorvel(const QString& message)
      : std::runtime_error(("Exception: " + message).toStdString()) {}
};

// The one recording of the application: prepares the local speech model, starts and
// stops the capture through the plug-in client, turns audio blocks into two levels,
// advances the elapsed time once a second and has the finished file transcribed in the
// mode set at the moment of the stop.
//
// Operations are called without waiting; their outcome shows in the state only (the
// futures complete when the operation is over, for callers that want to wait). The
// notifier guards nothing against overlapping calls: the recording screen decides what
// may be pressed. Results that arrive after the notifier is gone are dropped.
class RecordingNotifierKorvel : public providers::StateNotifier<RecordingStateKorvel> {
  Q_OBJECT

 public:
  // Reads the plug-in messenger now; other providers when each operation needs them.
  explicit RecordingNotifierKorvel(providers::Ref& ref);
  ~RecordingNotifierKorvel() override;

  // Completes once the version probe (with the model download it may need) answered or
  // failed.
  virtual Future<void> loadWhisperModelKorvel(const QString& modelKey);
  // Completes once the capture runs or was refused.
  virtual Future<void> startRecordingKorvel();
  // Completes once the plug-in stopped and the qualifying file was transcribed.
  virtual Future<void> stopRecordingKorvel();
  virtual void clearErrorKorvel();
  // Transcribes the last recording's file again after its transcription failed, in the
  // mode set now and with that mode's preconditions; the file is only read. Completes
  // once that transcription finished; does nothing while a capture or a transcription
  // runs.
  virtual Future<void> transcribeAgainKorvel();
  // Ends the level subscription and the timer; the plug-in keeps whatever it does.
  void dispose();

  // The block's RMS times 3, clamped to 0..1; 0 for an empty block.
  static double levelOfKorvel(const QList<float>& samples);

  static constexpr auto kTickKorvel = std::chrono::seconds(1);

 private:
  // Tests check the private rules through this.
  friend struct RecordingRulesProbe;

  // The model a stored model key names; every key that is not a local model file name
  // gives the base model.
  static WhisperModel _getWhisperModelKorvel(const QString& modelKey);
  void cancelCaptureFollowersKorvel();
  // The steps of a start, in order.
  bool _modeAllowsStartKorvel();
  Future<bool> _microphonePermissionKorvel();
  Future<void> _startCaptureKorvel(bool granted);
  void _listenToAudioKorvel();
  audio::RecordingConfigKorvel _recordingConfigKorvel(const QString& path) const;
  void _startAnsweredKorvel(const QString& path, const audio::RecordingStartKorvel& start);
  void _startFailedKorvel(const QString& reason);
  void dropSubscriptionOfFailedStartKorvel();
  void _onAudioDataKorvel(const audio::AudioDataEventKorvel& event);
  // An error on the audio stream: a recording the plug-in ended by itself ends here
  // too, with endMessage on screen; anything else is an unreadable block.
  void _onAudioStreamErrorKorvel(std::exception_ptr error);
  Future<void> finishCaptureKorvel(const std::optional<QString>& endMessage);
  void _onTickKorvel();
  // keepError: the error on screen stays while the transcription runs.
  Future<void> _transcribeRecordingKorvel(const QString& path, bool keepError = false);
  Future<QString> _transcribeLocalKorvel(const QString& path);
  Future<QString> _transcribeCloudKorvel(const QString& path);
  Future<QString> _transcribeByokKorvel(const QString& path);
  Future<QString> upload(bool paidWithCredits, const QString& path);
  void update(const RecordingChangesKorvel& changes) { setState(state().copyWithKorvel(changes)); }

  QPointer<providers::ProviderContainer> container_;
  audio::TovraAudioMacosKorvel audioKorvel_;
  channels::StreamSubscription audioSubscriptionKorvel_;
  // Measures and paces the elapsed time: steady, so a change of the wall clock neither
  // makes it jump nor run backwards.
  std::shared_ptr<RecordingClockKorvel> durationClockKorvel_;
  std::optional<std::chrono::steady_clock::time_point> recordingStartTimeKorvel_;
  std::optional<Whisper> whisperKorvel_;
  int eventCount_ = 0;
  audio::MicrophonePermissionKorvel checkedPermission_ = audio::MicrophonePermissionKorvel::unknown;
};

}  // namespace tovra::app
