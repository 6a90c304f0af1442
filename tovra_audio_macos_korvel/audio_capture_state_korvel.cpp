#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"

#include "platform/channels/main_thread.h"
#include "tovra_audio_macos_korvel/capture_log.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <utility>

namespace tovra::audio_capture {
namespace {

constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 384000.0;

struct StartArguments {
  bool captureMicrophone = true;
  bool captureSystemAudio = true;
  std::optional<std::string> outputPath;
  double sampleRate = 48000.0;
  std::optional<std::int64_t> inputDeviceId;
};

// Each key on its own: absent, null or of another type gives its default.
StartArguments readStartArguments(const channels::Value& arguments) {
  StartArguments a;
  if (const channels::Value* v = arguments.find("captureMicrophoneKorvel"); v && v->isBool())
    a.captureMicrophone = v->asBool();
  if (const channels::Value* v = arguments.find("captureSystemAudioKorvel"); v && v->isBool())
    a.captureSystemAudio = v->asBool();
  if (const channels::Value* v = arguments.find("outputPathKorvel"); v && v->isString())
    a.outputPath = v->asString().toStdString();
  if (const channels::Value* v = arguments.find("sampleRateKorvel"); v && v->isDouble())
    a.sampleRate = v->asDouble();
  if (const channels::Value* v = arguments.find("inputDeviceIdKorvel"); v && v->isInt())
    a.inputDeviceId = v->asInt();
  return a;
}

// Values that the capture cannot honour are refused before anything changes.
bool argumentsUsable(const StartArguments& a) {
  if (!std::isfinite(a.sampleRate) || a.sampleRate < kMinSampleRate || a.sampleRate > kMaxSampleRate)
    return false;
  if (a.inputDeviceId && (*a.inputDeviceId < 0 || *a.inputDeviceId > 0xFFFFFFFFll)) return false;
  // A NUL would cut the path short at the system call and write somewhere else.
  if (a.outputPath && a.outputPath->find('\0') != std::string::npos) return false;
  return true;
}

channels::Value pathValue(const std::optional<std::string>& path) {
  return path ? channels::Value(QString::fromStdString(*path)) : channels::Value();
}

std::optional<long long> fileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

}  // namespace

std::string CaptureError::fullText() const {
  return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + description + "\"";
}

AudioCaptureStateKorvel::AudioCaptureStateKorvel(SinkReader readSink) : readSink_(std::move(readSink)) {}

AudioCaptureStateKorvel::~AudioCaptureStateKorvel() {
  alive_.reset();
  Sessions sessions;
  {
    std::lock_guard lock(mutex_);
    sessions = endRecordingLocked();
  }
  // The sessions call back into this object: they must be gone before it is.
  sessions.microphone.reset();
  sessions.systemAudio.reset();
  std::lock_guard lock(mutex_);
  closeFilesLocked(false);
}

std::string AudioCaptureStateKorvel::systemAudioPathFor(const std::string& outputPath) {
  const std::size_t slash = outputPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = outputPath.rfind('.');
  // Only a dot inside the file name (and not its first character) starts an extension.
  std::string stem = (dot != std::string::npos && dot > nameStart) ? outputPath.substr(0, dot) : outputPath;
  return stem + "_system.wav";
}

void AudioCaptureStateKorvel::startRecordingKorvel(const channels::Value& arguments,
                                                   channels::MethodResult& result) {
  const StartArguments args = readStartArguments(arguments);
  if (!argumentsUsable(args)) {
    result.error("INVALID_ARGS", QStringLiteral("Invalid arguments"));
    return;
  }
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (isRecordingKorvel_) {
      result.error("ALREADY_RECORDING", QStringLiteral("Recording already in progress"));
      return;
    }
    generation = ++generation_;
    endedPaths_.reset();
  }
  logLine("Starting recording - mic:" + std::string(formatBool(args.captureMicrophone)) + ", system:" +
          formatBool(args.captureSystemAudio) + ", sampleRate:" + formatDouble(args.sampleRate) +
          ", deviceId:" + std::to_string(args.inputDeviceId.value_or(-1)));

  std::optional<CaptureError> failure;
  std::unique_ptr<PulseRecordSession> microphone;
  std::unique_ptr<PulseRecordSession> systemAudio;
  if (args.captureMicrophone) {
    logLine("Setting up microphone capture...");
    try {
      std::optional<std::uint32_t> deviceId;
      if (args.inputDeviceId) deviceId = static_cast<std::uint32_t>(*args.inputDeviceId);
      microphone = setupMicrophoneCaptureKorvel(args.sampleRate, deviceId, generation);
      logLine("Microphone capture setup complete");
    } catch (const CaptureError& error) {
      failure = error;
    }
  }
  if (!failure) {
    if (args.captureSystemAudio) {
      logLine("Setting up system audio capture...");
      systemAudio = setupSystemAudioCaptureKorvel(args.sampleRate);
    }
    {
      std::lock_guard lock(mutex_);
      pendingOutputPathKorvel_ = args.outputPath;
      targetSampleRateKorvel_ = args.sampleRate;
    }
    if (args.outputPath)
      logLine("Output will be saved to: " + *args.outputPath + " at " + formatDouble(args.sampleRate) +
              " Hz");
    if (microphone) {
      logLine("Starting audio engine...");
      PulseFailure pulseFailure;
      if (microphone->uncork(&pulseFailure)) {
        logLine("Audio engine started successfully");
      } else {
        failure =
            CaptureError{"TovraAudioKorvel", -4, "Could not start the input stream: " + pulseFailure.text};
      }
    } else {
      logWarning("Warning: No microphone engine to start");
    }
  }

  if (failure) {
    logWarning("ERROR starting recording: " + failure->description);
    result.error("START_FAILED", QString::fromStdString("Failed to start recording: " + failure->description),
                 channels::Value(QString::fromStdString(failure->fullText())));
    // Nothing may keep recording while the application believes that it is idle.
    microphone.reset();
    systemAudio.reset();
    std::lock_guard lock(mutex_);
    pendingOutputPathKorvel_.reset();
    return;
  }

  {
    std::lock_guard lock(mutex_);
    microphoneEngineKorvel_ = std::move(microphone);
    systemAudioStreamKorvel_ = std::move(systemAudio);
    isRecordingKorvel_ = true;
  }
  result.success(channels::Value::map({
      {"successKorvel", channels::Value(true)},
      {"messageKorvel", channels::Value("Recording started")},
      {"capturingMicrophoneKorvel", channels::Value(args.captureMicrophone)},
      {"capturingSystemAudioKorvel", channels::Value(args.captureSystemAudio)},
  }));
}

AudioCaptureStateKorvel::Sessions AudioCaptureStateKorvel::endRecordingLocked() {
  isRecordingKorvel_ = false;
  return Sessions{std::move(microphoneEngineKorvel_), std::move(systemAudioStreamKorvel_)};
}

void AudioCaptureStateKorvel::stopRecordingKorvel(channels::MethodResult& result) {
  logLine("Stopping recording...");
  Sessions sessions;
  std::optional<Paths> ended;
  {
    std::lock_guard lock(mutex_);
    // The recording flag stays set until the sessions have handed over what they hold.
    sessions = Sessions{std::move(microphoneEngineKorvel_), std::move(systemAudioStreamKorvel_)};
    ended = std::exchange(endedPaths_, std::nullopt);
  }
  Paths paths = finishRecording(std::move(sessions));
  // A recording that ended by itself was completed then; this stop hands it over.
  if (ended && !paths.first && !paths.second) paths = *ended;
  result.success(channels::Value::map({
      {"successKorvel", channels::Value(true)},
      {"outputPathKorvel", pathValue(paths.first)},
      {"systemOutputPathKorvel", pathValue(paths.second)},
  }));
}

AudioCaptureStateKorvel::Paths AudioCaptureStateKorvel::finishRecording(Sessions sessions) {
  // What was recorded before this moment still belongs in the files (and the events):
  // the audio the server holds and the unfinished last block.
  if (sessions.microphone) sessions.microphone->drain();
  if (sessions.systemAudio) sessions.systemAudio->drain();
  {
    std::lock_guard lock(mutex_);
    isRecordingKorvel_ = false;
  }
  // A block handler may be waiting for the mutex right now; it must be free while the
  // sessions are stopped.
  if (sessions.microphone) {
    logLine("Stopping microphone engine...");
    sessions.microphone.reset();
  }
  if (sessions.systemAudio) {
    logLine("Stopping system audio stream...");
    sessions.systemAudio.reset();
  }

  Paths paths;
  std::int64_t microphoneBuffers;
  std::int64_t systemBuffers;
  {
    std::lock_guard lock(mutex_);
    paths = closeFilesLocked(true);
    currentMicLevelKorvel_ = 0.0f;
    currentSystemLevelKorvel_ = 0.0f;
    microphoneBuffers = bufferCountKorvel_;
    systemBuffers = systemBufferCountKorvel_;
    bufferCountKorvel_ = 0;
    systemBufferCountKorvel_ = 0;
  }
  logLine("Recording stopped - mic buffers: " + std::to_string(microphoneBuffers) +
          ", system buffers: " + std::to_string(systemBuffers));
  return paths;
}

void AudioCaptureStateKorvel::endRecordingByItself(std::uint64_t generation, const PulseFailure& reason) {
  Sessions sessions;
  {
    std::lock_guard lock(mutex_);
    // Stopped meanwhile, or a later recording runs: nothing of this one is left.
    if (generation != generation_ || !isRecordingKorvel_) return;
    sessions = Sessions{std::move(microphoneEngineKorvel_), std::move(systemAudioStreamKorvel_)};
  }
  logWarning("Microphone stream ended by itself: " + reason.text);
  const Paths paths = finishRecording(std::move(sessions));
  {
    std::lock_guard lock(mutex_);
    endedPaths_ = paths;
  }
  const bool deviceRemoved = reason.code == PA_ERR_KILLED;
  std::shared_ptr<channels::EventSink> sink = readSink_();
  if (!sink) {
    logWarning("WARNING: eventSink is nil, cannot tell Flutter that the recording ended");
    return;
  }
  sink->error(QString::fromLatin1(kStreamEndedCode),
              QString::fromStdString(
                  (deviceRemoved ? "The input device went away: " : "The sound server closed the stream: ") +
                  reason.text),
              channels::Value::map({
                  {"reasonKorvel", channels::Value(deviceRemoved ? "deviceRemoved" : "serverClosed")},
                  {"outputPathKorvel", pathValue(paths.first)},
                  {"systemOutputPathKorvel", pathValue(paths.second)},
              }));
}

HeaderRefresh HeaderRefresh::takeFrom(const std::shared_ptr<WavWriter>& file) {
  if (!file) return {};
  auto due = file->takeHeaderRefresh();
  return due ? HeaderRefresh{file, *due} : HeaderRefresh{};
}

void HeaderRefresh::run() const {
  if (!file) return;
  std::string error;
  if (!file->refreshHeader(dataBytes, &error))
    logWarning("Error updating the header of " + file->path() + ": " + error);
}

AudioCaptureStateKorvel::Paths AudioCaptureStateKorvel::closeFilesLocked(bool log) {
  auto finish = [&](std::shared_ptr<WavWriter>& file, std::unique_ptr<MonoResampler>& converter,
                    std::optional<std::string>& url, const char* closingLine, const char* sizeLine) {
    // The resampler still holds the last few milliseconds: they belong in the file.
    if (file && converter) {
      converted_.clear();
      std::string error;
      if (converter->flush(converted_, &error) && !converted_.empty())
        file->appendSamples(converted_.data(), converted_.size(), &error);
    }
    if (url && log) {
      logLine(closingLine + *url);
      if (auto size = fileSize(*url)) logLine(sizeLine + std::to_string(*size) + " bytes");
    }
    // A path is reported only for a file that exists.
    std::optional<std::string> path = file ? std::optional<std::string>(file->path()) : std::nullopt;
    if (file) file->close();
    file.reset();
    converter.reset();
    url.reset();
    return path;
  };
  auto microphonePath = finish(audioFileKorvel_, audioConverterKorvel_, outputFileUrlKorvel_,
                               "Closing mic audio file at: ", "Mic audio file size: ");
  pendingOutputPathKorvel_.reset();
  audioFileCreatedKorvel_ = false;
  targetFormatKorvel_.reset();
  firstBufferReceivedKorvel_ = false;
  auto systemPath = finish(systemAudioFileKorvel_, systemAudioConverterKorvel_, systemAudioFileUrlKorvel_,
                           "Closing system audio file at: ", "System audio file size: ");
  systemAudioFileCreatedKorvel_ = false;
  systemAudioFormatKorvel_.reset();
  return {microphonePath, systemPath};
}

channels::Value AudioCaptureStateKorvel::getCurrentAudioLevelsKorvel() {
  std::lock_guard lock(mutex_);
  return channels::Value::map({
      {"microphoneLevelKorvel", channels::Value(static_cast<double>(currentMicLevelKorvel_))},
      {"systemAudioLevelKorvel", channels::Value(static_cast<double>(currentSystemLevelKorvel_))},
      {"isRecordingKorvel", channels::Value(isRecordingKorvel_)},
  });
}

bool AudioCaptureStateKorvel::isRecordingKorvel() {
  std::lock_guard lock(mutex_);
  return isRecordingKorvel_;
}

}  // namespace tovra::audio_capture
