#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"

#include "tovra_audio_macos_korvel/capture_log.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>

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
  {
    std::lock_guard lock(mutex_);
    if (isRecordingKorvel_) {
      result.error("ALREADY_RECORDING", QStringLiteral("Recording already in progress"));
      return;
    }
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
      microphone = setupMicrophoneCaptureKorvel(args.sampleRate, deviceId);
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
      logLine("Warning: No microphone engine to start");
    }
  }

  if (failure) {
    logLine("ERROR starting recording: " + failure->description);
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
  {
    std::lock_guard lock(mutex_);
    sessions = endRecordingLocked();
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

  std::optional<std::string> microphonePath;
  std::optional<std::string> systemPath;
  std::int64_t microphoneBuffers;
  std::int64_t systemBuffers;
  {
    std::lock_guard lock(mutex_);
    std::tie(microphonePath, systemPath) = closeFilesLocked(true);
    currentMicLevelKorvel_ = 0.0f;
    currentSystemLevelKorvel_ = 0.0f;
    microphoneBuffers = bufferCountKorvel_;
    systemBuffers = systemBufferCountKorvel_;
    bufferCountKorvel_ = 0;
    systemBufferCountKorvel_ = 0;
  }
  logLine("Recording stopped - mic buffers: " + std::to_string(microphoneBuffers) +
          ", system buffers: " + std::to_string(systemBuffers));
  result.success(channels::Value::map({
      {"successKorvel", channels::Value(true)},
      {"outputPathKorvel", pathValue(microphonePath)},
      {"systemOutputPathKorvel", pathValue(systemPath)},
  }));
}

std::pair<std::optional<std::string>, std::optional<std::string>> AudioCaptureStateKorvel::closeFilesLocked(
    bool log) {
  auto finish = [&](std::unique_ptr<WavWriter>& file, std::unique_ptr<MonoResampler>& converter,
                    std::optional<std::string>& url, const char* closingLine, const char* sizeLine) {
    // The resampler still holds the last few milliseconds: they belong in the file.
    if (file && converter) {
      converted_.clear();
      std::string error;
      if (converter->flush(converted_, &error) && !converted_.empty())
        file->append(converted_.data(), converted_.size(), &error);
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
