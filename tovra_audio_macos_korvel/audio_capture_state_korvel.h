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
//
// Both files of a recording are created by the start, before it answers, and are always
// new files: a name that is taken gets the next free one ("<name>-1.wav", ...), and the
// start's answer and the stop's name the files actually written. A file that cannot be
// created (a full disk) fails the start.
//
// A microphone stream that ends by itself (the server quit, the device went away), or a
// file that cannot take more audio (the disk is full), ends the recording as a stop
// would, on the main thread, keeps the paths for the next "stopRecording" and tells the
// application through an error event on the event channel (code kStreamEndedCodeKorvel,
// details: the reason word and both paths). Nothing is appended after a failed write,
// so the file holds the recording from its start up to that moment, without a gap.
//
// The recording's files are complete however the application ends short of a crash: a
// destroyed state finishes the recording as a stop does, and a process that ends
// through exit() without unwinding completes them at its exit.
//
// A file whose name stops leading to it while it is written (its folder removed, the
// file deleted, renamed or replaced) is saved again, with everything it holds, as soon
// as the once-a-second header refresh notices it, and once more at the stop: under its
// own name when that can be made again, else the next free one, else in a new folder
// beside its own. The stop's reply names the file where it now is and says what
// happened to it ("outputRescueKorvel", "systemOutputRescueKorvel"); a file that could
// not be saved again gets a null path and the reason.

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

// Appends samples to file; logs failureLine and the reason (also put in error) when that
// fails, and once when the file reaches its size limit. The header refresh that may
// fall due is left to a HeaderRefresh taken afterwards.
WavWriter::AppendResult appendToFile(WavWriter& file, const std::vector<float>& samples,
                                     const char* failureLine, std::string* error);

// Why a recording ended without a stop, as the application is told.
struct CaptureEndCause {
  std::string reasonWord;  // one of capture::end_reason
  std::string message;
  std::string logLine;
};

// Saves file again when its name no longer leads to it (see above), and logs what
// became of it. False while it has no name, with the reason in failure. Serialised
// with the file's appends.
bool saveAgainIfUnnamed(WavWriter& file, std::string* failure = nullptr);

// A header refresh taken from a file under the state's mutex and run after it is
// released: the sync to disk it waits for must not hold up the other source, the stop
// or the level queries. It also looks whether the file still has its name.
struct HeaderRefresh {
  std::shared_ptr<WavWriter> file;
  std::uint64_t dataBytes = 0;
  // Under the mutex.
  static HeaderRefresh takeFrom(const std::shared_ptr<WavWriter>& file);
  // Without the mutex, serialised with the file's appends (on its session's thread).
  void run() const;
};

class AudioCaptureStateKorvel {
 public:
  // Reads the event sink of the plug-in (safe from any thread).
  using SinkReader = std::function<std::shared_ptr<channels::EventSink>()>;

  explicit AudioCaptureStateKorvel(SinkReader readSink);
  // Stops whatever runs and completes the files as a stop does (what the sound server
  // still holds included), without log lines or replies.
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
  // The name tried for a recording's file at the given attempt: outputPath itself at
  // attempt 0, then the same with "-<attempt>" before its extension.
  static std::string candidatePathFor(const std::string& outputPath, int attempt);
  // How many names a start tries before it gives up.
  static constexpr int kNameAttempts = 100;

  // What a start asked for, read from its arguments.
  struct StartArguments;

 private:
  // What the steps of a start made so far (audio_capture_state_korvel.cpp); the steps
  // below, in their order.
  struct StartAttempt;
  // The capture state is free: a new recording's generation.
  std::optional<std::uint64_t> claimRecording();
  void setUpMicrophoneForStart(const StartArguments& args, std::uint64_t generation, StartAttempt& attempt);
  void createFilesForStart(const StartArguments& args, StartAttempt& attempt);
  void handFilesToState(const StartArguments& args, const StartAttempt& attempt);
  void startMicrophoneEngine(const StartAttempt& attempt);
  void refuseStart(const CaptureError& failure, StartAttempt& attempt, channels::MethodResult& result);
  void answerStart(const StartArguments& args, StartAttempt& attempt, channels::MethodResult& result);

  std::unique_ptr<PulseRecordSession> setupMicrophoneCaptureKorvel(double sampleRate,
                                                                   std::optional<std::uint32_t> deviceId,
                                                                   std::uint64_t generation);
  std::unique_ptr<PulseRecordSession> setupSystemAudioCaptureKorvel(double sampleRate);

  void handleMicrophoneBufferKorvel(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                    double rate, std::uint64_t position);
  // Writes the block to the microphone file, if there is one. Every block is sent as an
  // event whatever became of it here.
  void writeMicrophoneBufferLocked(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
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
  // A file of a recording as the stop hands it over.
  struct ClosedFile {
    // Null when there is no file: none was made, it held nothing, or it is lost.
    std::optional<std::string> path;
    // Its name was taken from it while recording: why, where it was created, and, when
    // it could not be saved again, the reason (its path is null then).
    std::optional<WavWriter::Whereabouts> rescuedBecause;
    std::string createdAt;
    std::optional<std::string> lostBecause;

    bool nothing() const { return !path && !lostBecause; }
    void addTo(channels::Value::Map& reply, const char* pathKey, const char* rescueKey) const;
  };
  using Paths = std::pair<ClosedFile, ClosedFile>;
  // Under the mutex: the recording is over; hands out the sessions to be stopped.
  Sessions endRecordingLocked();
  // Main thread, without the mutex: delivers what the sessions still hold, ends the
  // recording, stops the sessions and completes the files, with the stop's log lines.
  // The files' paths.
  Paths finishRecording(Sessions sessions);
  // Under the mutex, with no session left running: writes the resamplers' tails and
  // closes both files; returns what became of them.
  Paths closeFilesLocked(bool log);
  // At the process's exit (std::atexit): completes the files of every recording still
  // under way, as far as they got.
  static void completeFilesOfLiveStates();
  // Main thread: recording number generation ended by itself.
  void endRecordingByItself(std::uint64_t generation, const CaptureEndCause& cause);
  // From a session's thread (which cannot stop its own session): has the main thread
  // end recording number generation, unless a stop or a later start gets there first.
  void endRecordingByItselfLater(std::uint64_t generation, CaptureEndCause cause);
  // Under the mutex, on a session's thread: a file refused audio. Writes no more and has
  // the main thread end the recording.
  void fileWriteFailedLocked(const WavWriter& file, const std::string& error);

  SinkReader readSink_;
  std::mutex mutex_;
  // Jobs posted to the main thread hold this weakly, through aliveGuard_ (which is
  // never written after construction, so capture threads may copy it).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  const std::weak_ptr<const void> aliveGuard_{alive_};

  bool isRecordingKorvel_ = false;
  // Counts the starts, so that the end of an earlier recording never ends a later one.
  std::uint64_t generation_ = 0;
  // The paths of a recording that ended by itself, for the stop that follows it.
  std::optional<Paths> endedPaths_;
  std::unique_ptr<PulseRecordSession> microphoneEngineKorvel_;
  // Held from the start of its set-up, so that a stop can always tear it down.
  std::unique_ptr<PulseRecordSession> systemAudioStreamKorvel_;
  std::optional<std::string> outputFileUrlKorvel_;
  std::shared_ptr<WavWriter> audioFileKorvel_;
  // The files are created by the start; the converters are set up by the first block of
  // each source, whose format they need.
  bool microphoneConverterSetUpKorvel_ = false;
  std::unique_ptr<MonoResampler> audioConverterKorvel_;
  std::optional<std::uint32_t> targetFormatKorvel_;  // the file's rate
  bool firstBufferReceivedKorvel_ = false;
  std::int64_t bufferCountKorvel_ = 0;
  std::shared_ptr<WavWriter> systemAudioFileKorvel_;
  std::optional<std::string> systemAudioFileUrlKorvel_;
  std::unique_ptr<MonoResampler> systemAudioConverterKorvel_;
  std::optional<std::uint32_t> systemAudioFormatKorvel_;
  bool systemAudioConverterSetUpKorvel_ = false;
  std::int64_t systemBufferCountKorvel_ = 0;
  // A write to either file failed during this recording.
  bool fileWriteFailedKorvel_ = false;
  float currentMicLevelKorvel_ = 0.0f;
  float currentSystemLevelKorvel_ = 0.0f;
  static constexpr float levelSmoothingKorvel_ = 0.3f;

  std::vector<float> converted_;
};

}  // namespace tovra::audio_capture
