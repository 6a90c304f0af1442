#pragma once
// The capture state of the plug-in and the recording session built on it: start,
// stop, levels, and the per-block work of the microphone and system-audio paths.
//
// Threads: start, stop and the level queries run on the main thread; microphone
// blocks arrive on the microphone session's thread and system-audio blocks on the
// system session's thread, each with that session's mainloop lock held. One mutex
// guards every field below. The order is always a session's mainloop lock first, then
// the mutex; the main thread never holds the mutex while it waits for a session, and
// it stops sessions only after taking them out of the state.

#include "platform/channels/event_sink.h"
#include "platform/channels/method_result.h"
#include "platform/channels/value.h"
#include "tovra_audio_macos_korvel/mono_resampler.h"
#include "tovra_audio_macos_korvel/pulse_record_session.h"
#include "tovra_audio_macos_korvel/wav_writer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovra::audio_capture {

// A failed start, in the shape the application receives it.
struct CaptureError {
  std::string domain;
  int code = 0;
  std::string description;
  // The complete textual form sent as the error's details.
  std::string fullText() const;
};

// Appends samples to file; logs failureLine and the reason when that fails, and once
// when the file reaches its size limit. True when the samples were written.
bool appendToFile(WavWriter& file, const std::vector<float>& samples, const char* failureLine);

class AudioCaptureStateKorvel {
 public:
  // Reads the event sink of the plug-in (safe from any thread).
  using SinkReader = std::function<std::shared_ptr<channels::EventSink>()>;

  explicit AudioCaptureStateKorvel(SinkReader readSink);
  // Stops whatever runs and completes the files, without log lines or replies.
  ~AudioCaptureStateKorvel();
  AudioCaptureStateKorvel(const AudioCaptureStateKorvel&) = delete;
  AudioCaptureStateKorvel& operator=(const AudioCaptureStateKorvel&) = delete;

  // arguments must be a string-keyed map. Replies once, before returning.
  void startRecordingKorvel(const channels::Value& arguments, channels::MethodResult& result);
  // Replies the stop map once, before returning.
  void stopRecordingKorvel(channels::MethodResult& result);
  channels::Value getCurrentAudioLevelsKorvel();
  bool isRecordingKorvel();

  // The system-audio file that goes with a microphone file: the same path without its
  // extension (taken from the file name only), then "_system.wav".
  static std::string systemAudioPathFor(const std::string& outputPath);

 private:
  std::unique_ptr<PulseRecordSession> setupMicrophoneCaptureKorvel(double sampleRate,
                                                                   std::optional<std::uint32_t> deviceId);
  std::unique_ptr<PulseRecordSession> setupSystemAudioCaptureKorvel(double sampleRate);

  void handleMicrophoneBufferKorvel(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                    double rate, std::uint64_t position);
  // Returns false when the block is not to be sent as an event.
  bool writeMicrophoneBufferLocked(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                   double rate);
  void handleSystemAudioSampleBufferKorvel(const float* interleaved, std::uint32_t frames,
                                           std::uint32_t channels, double rate, std::uint64_t position);
  void writeSystemAudioToFileKorvel(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                    double rate);
  void sendAudioDataToFlutterKorvel(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                    double rate, std::int64_t timestamp);
  void sendSystemAudioEvent(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                            double rate, std::int64_t timestamp);

  struct Sessions {
    std::unique_ptr<PulseRecordSession> microphone;
    std::unique_ptr<PulseRecordSession> systemAudio;
  };
  // Under the mutex: the recording is over; hands out the sessions to be stopped.
  Sessions endRecordingLocked();
  // Under the mutex, with no session left running: writes the resamplers' tails and
  // closes both files; returns their paths (null when no file was created).
  std::pair<std::optional<std::string>, std::optional<std::string>> closeFilesLocked(bool log);

  SinkReader readSink_;
  std::mutex mutex_;

  bool isRecordingKorvel_ = false;
  std::unique_ptr<PulseRecordSession> microphoneEngineKorvel_;
  // Held from the start of its set-up, so that a stop can always tear it down.
  std::unique_ptr<PulseRecordSession> systemAudioStreamKorvel_;
  std::optional<std::string> outputFileUrlKorvel_;
  std::unique_ptr<WavWriter> audioFileKorvel_;
  std::optional<std::string> pendingOutputPathKorvel_;
  bool audioFileCreatedKorvel_ = false;
  double targetSampleRateKorvel_ = 16000.0;
  std::unique_ptr<MonoResampler> audioConverterKorvel_;
  std::optional<std::uint32_t> targetFormatKorvel_;  // the file's rate
  bool firstBufferReceivedKorvel_ = false;
  std::int64_t bufferCountKorvel_ = 0;
  std::unique_ptr<WavWriter> systemAudioFileKorvel_;
  std::optional<std::string> systemAudioFileUrlKorvel_;
  std::unique_ptr<MonoResampler> systemAudioConverterKorvel_;
  std::optional<std::uint32_t> systemAudioFormatKorvel_;
  bool systemAudioFileCreatedKorvel_ = false;
  std::int64_t systemBufferCountKorvel_ = 0;
  float currentMicLevelKorvel_ = 0.0f;
  float currentSystemLevelKorvel_ = 0.0f;
  static constexpr float levelSmoothingKorvel_ = 0.3f;

  std::vector<float> converted_;
};

}  // namespace tovra::audio_capture
