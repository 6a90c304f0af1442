#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"

#include "platform/channels/main_thread.h"
#include "tovra_audio_macos_korvel/capture_log.h"
#include "tovra_audio_macos_korvel/shared/capture_protocol.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tovra::audio_capture {
namespace {

constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 384000.0;

}  // namespace

struct AudioCaptureStateKorvel::StartArguments {
  bool captureMicrophone = true;
  bool captureSystemAudio = true;
  std::optional<std::string> outputPath;
  double sampleRate = 48000.0;
  std::optional<std::int64_t> inputDeviceId;
};

namespace {

using StartArguments = AudioCaptureStateKorvel::StartArguments;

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

using capture::kErrorDomainKorvel;

bool isDiskFull(int errorNumber) { return errorNumber == ENOSPC || errorNumber == EDQUOT; }

CaptureError fileCreationFailure(const std::string& path, const std::string& error, int errorNumber) {
  if (isDiskFull(errorNumber))
    return CaptureError{kErrorDomainKorvel, -5,
                        "The disk is full: there is no room for a recording in " + WavWriter::folderOf(path) +
                            " (" + error + ")"};
  return CaptureError{kErrorDomainKorvel, -5, "Could not create the recording file " + path + ": " + error};
}

struct RecordingFiles {
  std::shared_ptr<WavWriter> microphone;
  std::shared_ptr<WavWriter> systemAudio;

  void discard() {
    if (microphone) microphone->closeAndRemoveIfEmpty();
    if (systemAudio) systemAudio->closeAndRemoveIfEmpty();
  }
};

// Creates the files of a recording, both new ones. A name that is taken (an earlier
// recording, another instance that picked the same millisecond) moves both files on to
// the next candidate name, so that the pair keeps matching names.
std::optional<RecordingFiles> createRecordingFiles(const std::string& path, bool withSystemAudio,
                                                   std::uint32_t rate, CaptureError* failure) {
  for (int attempt = 0; attempt < AudioCaptureStateKorvel::kNameAttempts; ++attempt) {
    const std::string candidate = AudioCaptureStateKorvel::candidatePathFor(path, attempt);
    std::string error;
    int errorNumber = 0;
    RecordingFiles files;
    files.microphone = WavWriter::create(candidate, rate, &error, WavWriter::kMaxDataBytes, &errorNumber);
    if (files.microphone && withSystemAudio) {
      const std::string systemPath = AudioCaptureStateKorvel::systemAudioPathFor(candidate);
      files.systemAudio = WavWriter::create(systemPath, rate, &error, WavWriter::kMaxDataBytes, &errorNumber);
      if (!files.systemAudio) {
        files.discard();
        files.microphone.reset();
        if (errorNumber != EEXIST) {
          *failure = fileCreationFailure(systemPath, error, errorNumber);
          return std::nullopt;
        }
      }
    }
    if (files.microphone) {
      if (attempt > 0) logLine("The name " + path + " is taken, recording to " + candidate);
      return files;
    }
    if (errorNumber != EEXIST) {
      *failure = fileCreationFailure(candidate, error, errorNumber);
      return std::nullopt;
    }
  }
  *failure = CaptureError{
      kErrorDomainKorvel, -5,
      "Could not create the recording file: the name " + path + " and the next ones are all taken"};
  return std::nullopt;
}

}  // namespace

std::string CaptureError::fullText() const {
  return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + description + "\"";
}

namespace {

// The capture states of this process, for a process that ends through exit() without
// unwinding main (Qt ends the program so when it loses its display at a logout).
std::mutex liveStatesMutex;
std::vector<AudioCaptureStateKorvel*>* liveStates = nullptr;  // made once, never freed
pid_t exitHookPid = 0;

}  // namespace

void AudioCaptureStateKorvel::completeFilesOfLiveStates() {
  // A forked child that exits must leave its parent's files alone.
  if (::getpid() != exitHookPid) return;
  std::lock_guard states(liveStatesMutex);
  for (AudioCaptureStateKorvel* state : *liveStates) {
    // The sessions are left to the process's end; what they deliver from now on is
    // dropped, and the files are completed with everything written so far.
    std::lock_guard lock(state->mutex_);
    state->isRecordingKorvel_ = false;
    state->closeFilesLocked(false);
  }
}

AudioCaptureStateKorvel::AudioCaptureStateKorvel(SinkReader readSink) : readSink_(std::move(readSink)) {
  std::lock_guard states(liveStatesMutex);
  if (!liveStates) {
    liveStates = new std::vector<AudioCaptureStateKorvel*>;
    exitHookPid = ::getpid();
    std::atexit(&AudioCaptureStateKorvel::completeFilesOfLiveStates);
  }
  liveStates->push_back(this);
}

AudioCaptureStateKorvel::~AudioCaptureStateKorvel() {
  {
    std::lock_guard states(liveStatesMutex);
    std::erase(*liveStates, this);
  }
  alive_.reset();
  Sessions sessions;
  {
    std::lock_guard lock(mutex_);
    // The recording flag stays set while the sessions hand over what they still hold.
    sessions = Sessions{std::move(microphoneEngineKorvel_), std::move(systemAudioStreamKorvel_)};
  }
  // An application that quits while recording keeps all of it, as a stop would.
  if (sessions.microphone) sessions.microphone->drain();
  if (sessions.systemAudio) sessions.systemAudio->drain();
  {
    std::lock_guard lock(mutex_);
    endRecordingLocked();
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

std::string AudioCaptureStateKorvel::candidatePathFor(const std::string& outputPath, int attempt) {
  if (attempt <= 0) return outputPath;
  const std::size_t slash = outputPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = outputPath.rfind('.');
  const std::size_t cut = (dot != std::string::npos && dot > nameStart) ? dot : outputPath.size();
  return outputPath.substr(0, cut) + "-" + std::to_string(attempt) + outputPath.substr(cut);
}

// A start runs as steps: the arguments, the claim on the capture state, the microphone's
// session, the files (created before the start answers, so that a full disk fails the
// start instead of a recording that writes nothing), the system-audio session, the
// files handed to the state, the microphone's engine, and the answer. A step that
// fails throws its CaptureError; what the earlier steps made is then torn down.
struct AudioCaptureStateKorvel::StartAttempt {
  std::unique_ptr<PulseRecordSession> microphone;
  std::unique_ptr<PulseRecordSession> systemAudio;
  RecordingFiles files;
};

void AudioCaptureStateKorvel::startRecordingKorvel(const channels::Value& arguments,
                                                   channels::MethodResult& result) {
  const StartArguments args = readStartArguments(arguments);
  if (!argumentsUsable(args)) {
    result.error("INVALID_ARGS", QStringLiteral("Invalid arguments"));
    return;
  }
  const std::optional<std::uint64_t> generation = claimRecording();
  if (!generation) {
    result.error("ALREADY_RECORDING", QStringLiteral("Recording already in progress"));
    return;
  }
  logLine("Starting recording - mic:" + std::string(formatBool(args.captureMicrophone)) + ", system:" +
          formatBool(args.captureSystemAudio) + ", sampleRate:" + formatDouble(args.sampleRate) +
          ", deviceId:" + std::to_string(args.inputDeviceId.value_or(-1)));
  StartAttempt attempt;
  try {
    setUpMicrophoneForStart(args, *generation, attempt);
    createFilesForStart(args, attempt);
    if (args.captureSystemAudio) {
      logLine("Setting up system audio capture...");
      attempt.systemAudio = setupSystemAudioCaptureKorvel(args.sampleRate);
    }
    handFilesToState(args, attempt);
    startMicrophoneEngine(attempt);
  } catch (const CaptureError& failure) {
    refuseStart(failure, attempt, result);
    return;
  }
  answerStart(args, attempt, result);
}

std::optional<std::uint64_t> AudioCaptureStateKorvel::claimRecording() {
  std::lock_guard lock(mutex_);
  if (isRecordingKorvel_) return std::nullopt;
  endedPaths_.reset();
  return ++generation_;
}

void AudioCaptureStateKorvel::setUpMicrophoneForStart(const StartArguments& args, std::uint64_t generation,
                                                      StartAttempt& attempt) {
  if (!args.captureMicrophone) return;
  logLine("Setting up microphone capture...");
  std::optional<std::uint32_t> deviceId;
  if (args.inputDeviceId) deviceId = static_cast<std::uint32_t>(*args.inputDeviceId);
  attempt.microphone = setupMicrophoneCaptureKorvel(args.sampleRate, deviceId, generation);
  logLine("Microphone capture setup complete");
}

void AudioCaptureStateKorvel::createFilesForStart(const StartArguments& args, StartAttempt& attempt) {
  if (!args.outputPath) return;
  CaptureError failure;
  const auto fileRate = static_cast<std::uint32_t>(std::lround(args.sampleRate));
  auto created = createRecordingFiles(*args.outputPath, args.captureSystemAudio, fileRate, &failure);
  if (!created) throw failure;
  attempt.files = std::move(*created);
  logLine("Audio file created at " + formatDouble(fileRate) + " Hz, 16-bit PCM");
  if (attempt.files.systemAudio)
    logLine("System audio file created at: " + attempt.files.systemAudio->path());
}

void AudioCaptureStateKorvel::handFilesToState(const StartArguments& args, const StartAttempt& attempt) {
  const RecordingFiles& files = attempt.files;
  {
    std::lock_guard lock(mutex_);
    audioFileKorvel_ = files.microphone;
    outputFileUrlKorvel_ =
        files.microphone ? std::optional<std::string>(files.microphone->path()) : std::nullopt;
    systemAudioFileKorvel_ = files.systemAudio;
    systemAudioFileUrlKorvel_ =
        files.systemAudio ? std::optional<std::string>(files.systemAudio->path()) : std::nullopt;
  }
  if (args.outputPath)
    logLine("Output will be saved to: " + (files.microphone ? files.microphone->path() : *args.outputPath) +
            " at " + formatDouble(args.sampleRate) + " Hz");
}

void AudioCaptureStateKorvel::startMicrophoneEngine(const StartAttempt& attempt) {
  if (!attempt.microphone) {
    logWarning("Warning: No microphone engine to start");
    return;
  }
  logLine("Starting audio engine...");
  PulseFailure pulseFailure;
  if (!attempt.microphone->uncork(&pulseFailure))
    throw CaptureError{kErrorDomainKorvel, -4, "Could not start the input stream: " + pulseFailure.text};
  logLine("Audio engine started successfully");
}

void AudioCaptureStateKorvel::refuseStart(const CaptureError& failure, StartAttempt& attempt,
                                          channels::MethodResult& result) {
  logWarning("ERROR starting recording: " + failure.description);
  result.error("START_FAILED", QString::fromStdString("Failed to start recording: " + failure.description),
               channels::Value(QString::fromStdString(failure.fullText())));
  // Nothing may keep recording while the application believes that it is idle, and
  // the files just made for it hold nothing.
  attempt.microphone.reset();
  attempt.systemAudio.reset();
  std::lock_guard lock(mutex_);
  closeFilesLocked(false);
  attempt.files.discard();
}

void AudioCaptureStateKorvel::answerStart(const StartArguments& args, StartAttempt& attempt,
                                          channels::MethodResult& result) {
  {
    std::lock_guard lock(mutex_);
    microphoneEngineKorvel_ = std::move(attempt.microphone);
    systemAudioStreamKorvel_ = std::move(attempt.systemAudio);
    isRecordingKorvel_ = true;
  }
  const RecordingFiles& files = attempt.files;
  channels::Value::Map reply = {
      {"successKorvel", channels::Value(true)},
      {"messageKorvel", channels::Value("Recording started")},
      {"capturingMicrophoneKorvel", channels::Value(args.captureMicrophone)},
      {"capturingSystemAudioKorvel", channels::Value(args.captureSystemAudio)},
  };
  // The files' real names, which differ from the requested path when it was taken.
  if (files.microphone) {
    reply.emplace_back("outputPathKorvel", pathValue(files.microphone->path()));
    reply.emplace_back(
        "systemOutputPathKorvel",
        pathValue(files.systemAudio ? std::optional<std::string>(files.systemAudio->path()) : std::nullopt));
  }
  result.success(channels::Value(std::move(reply)));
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
  if (ended && paths.first.nothing() && paths.second.nothing()) paths = *ended;
  channels::Value::Map reply = {{"successKorvel", channels::Value(true)}};
  paths.first.addTo(reply, "outputPathKorvel", "outputRescueKorvel");
  paths.second.addTo(reply, "systemOutputPathKorvel", "systemOutputRescueKorvel");
  result.success(channels::Value(std::move(reply)));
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

void AudioCaptureStateKorvel::endRecordingByItself(std::uint64_t generation, const CaptureEndCause& cause) {
  Sessions sessions;
  {
    std::lock_guard lock(mutex_);
    // Stopped meanwhile, or a later recording runs: nothing of this one is left.
    if (generation != generation_ || !isRecordingKorvel_) return;
    sessions = Sessions{std::move(microphoneEngineKorvel_), std::move(systemAudioStreamKorvel_)};
  }
  logWarning(cause.logLine);
  const Paths paths = finishRecording(std::move(sessions));
  {
    std::lock_guard lock(mutex_);
    endedPaths_ = paths;
  }
  std::shared_ptr<channels::EventSink> sink = readSink_();
  if (!sink) {
    logWarning("WARNING: eventSink is nil, cannot tell Flutter that the recording ended");
    return;
  }
  sink->error(QString::fromLatin1(capture::kStreamEndedCodeKorvel), QString::fromStdString(cause.message),
              channels::Value::map({
                  {"reasonKorvel", channels::Value(QString::fromStdString(cause.reasonWord))},
                  {"outputPathKorvel", pathValue(paths.first.path)},
                  {"systemOutputPathKorvel", pathValue(paths.second.path)},
              }));
}

void AudioCaptureStateKorvel::fileWriteFailedLocked(const WavWriter& file, const std::string& error) {
  if (fileWriteFailedKorvel_) return;
  fileWriteFailedKorvel_ = true;
  const bool full = isDiskFull(file.writeErrorNumber());
  CaptureEndCause cause{full ? capture::end_reason::kDiskFull : capture::end_reason::kWriteFailed,
                        (full ? "The disk is full, the recording cannot go on: "
                              : "The recording cannot be written any more: ") +
                            file.path() + ": " + error,
                        "Recording ended, its file cannot take more audio: " + file.path() + ": " + error};
  endRecordingByItselfLater(generation_, std::move(cause));
}

void AudioCaptureStateKorvel::endRecordingByItselfLater(std::uint64_t generation, CaptureEndCause cause) {
  channels::postToMainThread(
      [this, generation, cause = std::move(cause)] { endRecordingByItself(generation, cause); }, aliveGuard_);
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
  // Noticed while recording, the file is saved again at once, so that no later crash
  // can lose it. One attempt that fails for a reason other than a taken name is enough
  // until the stop, which tries again.
  if (file->saveAgainFailure().empty()) saveAgainIfUnnamed(*file);
}

namespace {

// The rescue word the application reads.
const char* rescueWord(WavWriter::Whereabouts why) {
  switch (why) {
    case WavWriter::Whereabouts::folderRemoved:
      return capture::file_rescue::kFolderRemoved;
    case WavWriter::Whereabouts::fileRemoved:
      return capture::file_rescue::kFileRemoved;
    case WavWriter::Whereabouts::named:
    case WavWriter::Whereabouts::fileMoved:
      break;
  }
  return capture::file_rescue::kFileMoved;
}

std::string whatHappened(WavWriter::Whereabouts why, const std::string& path) {
  switch (why) {
    case WavWriter::Whereabouts::folderRemoved:
      return "The recording folder " + WavWriter::folderOf(path) + " was removed";
    case WavWriter::Whereabouts::fileRemoved:
      return "The recording file " + path + " was deleted";
    case WavWriter::Whereabouts::named:
    case WavWriter::Whereabouts::fileMoved:
      break;
  }
  return "The recording file " + path + " was moved or replaced";
}

// A folder that cannot take the file, or has no free name left: a new one beside it
// may.
bool folderUnusable(int errorNumber) {
  return errorNumber == ELOOP || errorNumber == ENOTDIR || errorNumber == EPERM || errorNumber == EACCES ||
         errorNumber == EEXIST;
}

}  // namespace

bool saveAgainIfUnnamed(WavWriter& file, std::string* failure) {
  const WavWriter::Whereabouts why = file.whereabouts();
  if (why == WavWriter::Whereabouts::named) return true;
  const std::string lost = file.path();
  const std::string folder = WavWriter::folderOf(lost);
  std::string error;
  int errorNumber = 0;
  auto saveIn = [&](const std::string& into) {
    for (int attempt = 0; attempt < AudioCaptureStateKorvel::kNameAttempts; ++attempt) {
      const std::string candidate = AudioCaptureStateKorvel::candidatePathFor(
          (into == "/" ? "" : into) + "/" + WavWriter::nameOf(lost), attempt);
      if (file.saveAgain(candidate, why, &error, &errorNumber)) return true;
      if (errorNumber != EEXIST) return false;
    }
    return false;
  };
  bool saved = saveIn(folder);
  for (int n = 1; !saved && folderUnusable(errorNumber) && n < AudioCaptureStateKorvel::kNameAttempts; ++n)
    saved = saveIn(folder + "-" + std::to_string(n));
  if (saved)
    logWarning(whatHappened(why, lost) + " while recording; the recording was saved again at " + file.path());
  else
    logWarning(whatHappened(why, lost) +
               " while recording, and the recording could not be saved again: " + error);
  if (!saved && failure) *failure = error;
  return saved;
}

void AudioCaptureStateKorvel::ClosedFile::addTo(channels::Value::Map& reply, const char* pathKey,
                                                const char* rescueKey) const {
  reply.emplace_back(pathKey, pathValue(path));
  if (!rescuedBecause) return;
  channels::Value::Map rescue = {
      {"reasonKorvel", channels::Value(rescueWord(*rescuedBecause))},
      {"savedKorvel", channels::Value(path.has_value())},
      {"pathKorvel", pathValue(createdAt)},
  };
  if (lostBecause) rescue.emplace_back("errorKorvel", pathValue(*lostBecause));
  reply.emplace_back(rescueKey, channels::Value(std::move(rescue)));
}

AudioCaptureStateKorvel::Paths AudioCaptureStateKorvel::closeFilesLocked(bool log) {
  auto finish = [&](std::shared_ptr<WavWriter>& file, std::unique_ptr<MonoResampler>& converter,
                    std::optional<std::string>& url, const char* closingLine, const char* sizeLine) {
    // The resampler still holds the last few milliseconds: they belong in the file,
    // unless a write failed before (they would follow a gap).
    if (file && converter && !fileWriteFailedKorvel_) {
      converted_.clear();
      std::string error;
      if (converter->flush(converted_, &error) && !converted_.empty())
        file->appendSamples(converted_.data(), converted_.size(), &error);
    }
    ClosedFile closed;
    // A file that lost its name holds the recording all the same: it is saved again
    // before it is closed, unless it holds nothing.
    const bool empty = file && file->dataBytes() == 0;
    std::string failure;
    if (file && !empty && !saveAgainIfUnnamed(*file, &failure)) closed.lostBecause = failure;
    if (file) {
      closed.rescuedBecause =
          closed.lostBecause ? std::optional(file->whereabouts()) : file->savedAgainBecause();
      closed.createdAt = file->createdAt();
      url = file->path();
    }
    if (url && log) {
      logLine(closingLine + *url);
      if (auto size = fileSize(*url)) logLine(sizeLine + std::to_string(*size) + " bytes");
    }
    // A path is reported only for a file that exists. A file that never got any audio
    // (stopped before the first block, or a disk full from the start) is of no use to
    // anyone: it goes again.
    if (file && !closed.lostBecause) closed.path = file->path();
    if (file && file->closeAndRemoveIfEmpty() && log)
      logLine("No audio was written, removed the empty file " + *closed.path);
    if (empty) closed.path.reset();
    file.reset();
    converter.reset();
    url.reset();
    return closed;
  };
  auto microphonePath = finish(audioFileKorvel_, audioConverterKorvel_, outputFileUrlKorvel_,
                               "Closing mic audio file at: ", "Mic audio file size: ");
  microphoneConverterSetUpKorvel_ = false;
  targetFormatKorvel_.reset();
  firstBufferReceivedKorvel_ = false;
  auto systemPath = finish(systemAudioFileKorvel_, systemAudioConverterKorvel_, systemAudioFileUrlKorvel_,
                           "Closing system audio file at: ", "System audio file size: ");
  systemAudioConverterSetUpKorvel_ = false;
  systemAudioFormatKorvel_.reset();
  fileWriteFailedKorvel_ = false;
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
