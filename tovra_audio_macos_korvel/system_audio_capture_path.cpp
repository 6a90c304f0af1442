// The system-audio path of the capture state: the computer's own output, recorded from
// the monitor of the server's default sink by a session that sets itself up in the
// background.

#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"
#include "tovra_audio_macos_korvel/audio_levels.h"
#include "tovra_audio_macos_korvel/capture_log.h"

#include <cmath>

namespace tovra::audio_capture {

// Builds the system-audio session and starts its background set-up, then returns at once, before
// the set-up has finished. The caller owns the session. The block handler captures this, so the
// capture state must outlive the session.
std::unique_ptr<PulseRecordSession> AudioCaptureStateKorvel::setupSystemAudioCaptureKorvel(
    double sampleRate) {
  auto session = std::make_unique<PulseRecordSession>(
      "Tovra system audio",
      [this](const float* data, std::uint32_t frames, std::uint32_t channels, double rate,
             std::uint64_t position) {
        handleSystemAudioSampleBufferKorvel(data, frames, channels, rate, position);
      },
      [](const PulseFailure& reason) {
        // An end the session did not ask for is only logged here. Nothing in this handler clears
        // the recording flag or closes the file.
        logUntaggedWarning("PulseAudio monitor stream stopped with error: " + reason.text);
      },
      [](bool suspended) {
        if (suspended)
          logWarning("System audio source suspended, nothing is recorded from it until it resumes");
        else
          logLine("System audio source resumed");
      });
  // The start never waits for this: its outcome only shows in the log.
  session->beginDefaultSinkMonitor(static_cast<std::uint32_t>(sampleRate),
                                   [](bool ok, const std::string& message) {
                                     // Runs once on the session's thread. It does not run at all
                                     // if stop() comes first.
                                     if (ok)
                                       logLine("System audio capture setup complete");
                                     else
                                       logWarning("Failed to setup system audio: " +
                                                  (message.empty() ? std::string("Unknown error") : message));
                                   });
  return session;
}

// Called for each delivered block, on the session's thread or during drain() on the caller's
// thread, with the session's lock held. Under mutex_ it counts the block, updates the level and
// writes the file. The header refresh and the event are done after mutex_ is released.
void AudioCaptureStateKorvel::handleSystemAudioSampleBufferKorvel(const float* interleaved,
                                                                  std::uint32_t frames,
                                                                  std::uint32_t channels, double rate,
                                                                  std::uint64_t position) {
  // Filled while mutex_ is held and run once it is released, so that this work never holds mutex_.
  HeaderRefresh refresh;
  {
    std::lock_guard lock(mutex_);
    // Blocks that arrive before the start or after the stop are dropped. They are not counted and
    // update neither the level nor the file.
    if (!isRecordingKorvel_) return;
    ++systemBufferCountKorvel_;
    // Both channels count towards the level.
    const std::size_t count = static_cast<std::size_t>(frames) * channels;
    // An empty block leaves the previous level as it was.
    if (count > 0)
      currentSystemLevelKorvel_ =
          smoothedLevel(currentSystemLevelKorvel_, blockLevel(interleaved, count), levelSmoothingKorvel_);
    writeSystemAudioToFileKorvel(interleaved, frames, channels, rate);
    refresh = HeaderRefresh::takeFrom(systemAudioFileKorvel_);
  }
  refresh.run();
  // Milliseconds of audio before this block, counted from the stream's start.
  const auto timestamp = static_cast<std::int64_t>(static_cast<double>(position) * 1000.0 / rate);
  // Sent for every recorded block, even when the file write dropped it.
  sendSystemAudioEvent(interleaved, frames, channels, rate, timestamp);
}

// Called with mutex_ held. The converter is fixed by the first block's rate and channel count and
// produces mono at the file's sample rate.
void AudioCaptureStateKorvel::writeSystemAudioToFileKorvel(const float* interleaved, std::uint32_t frames,
                                                           std::uint32_t channels, double rate) {
  // The file was created by the start; the converter needs the first block's format.
  if (!systemAudioConverterSetUpKorvel_ && systemAudioFileKorvel_) {
    // Set before the attempt, so a converter that cannot be made is tried only once. After that,
    // the check below returns early for every later block.
    systemAudioConverterSetUpKorvel_ = true;
    systemAudioFormatKorvel_ = systemAudioFileKorvel_->sampleRate();
    std::string error;
    systemAudioConverterKorvel_ = MonoResampler::create(rate, *systemAudioFormatKorvel_, channels, &error);
    if (systemAudioConverterKorvel_)
      logLine("System audio converter created: " + formatDouble(rate) + "Hz " + std::to_string(channels) +
              "ch -> " + formatDouble(*systemAudioFormatKorvel_) + "Hz 1ch");
    else
      logWarning("Warning: Could not create system audio converter");
  }
  if (!systemAudioFileKorvel_ || !systemAudioConverterKorvel_ || !systemAudioFormatKorvel_) return;
  // After a failed write (of either file) nothing more goes in.
  if (fileWriteFailedKorvel_) return;
  // A block whose format differs from the first block's is dropped, because the converter was made
  // for that first format.
  if (systemAudioConverterKorvel_->channels() != channels || systemAudioConverterKorvel_->inputRate() != rate)
    return;

  // converted_ is a member reused from block to block; clearing it keeps its storage.
  converted_.clear();
  // The estimate plus 64 samples of slack, so the resampler's output normally fits without
  // reallocating.
  converted_.reserve(MonoResampler::outputCapacity(frames, rate, *systemAudioFormatKorvel_) + 64);
  std::string error;
  const bool converted = systemAudioConverterKorvel_->process(interleaved, frames, converted_, &error);
  // A failed conversion is treated as one that produced nothing. The block is dropped and the
  // error text is not logged.
  if (!converted) converted_.clear();
  // When the resampler gives no output for this block, nothing is written, but the debug line
  // below is still logged.
  if (!converted_.empty()) {
    const WavWriter::AppendResult written =
        appendToFile(*systemAudioFileKorvel_, converted_, "Error writing system audio: ", &error);
    // Failed sets the flag that stops all later writes to both files. LimitReached only returns,
    // without logging.
    if (written == WavWriter::AppendResult::Failed) fileWriteFailedLocked(*systemAudioFileKorvel_, error);
    if (written != WavWriter::AppendResult::Written) return;
  }
  // Only the first three blocks are logged. The counter also includes blocks that were dropped
  // above.
  if (systemBufferCountKorvel_ <= 3)
    logLine("System audio buffer " + std::to_string(systemBufferCountKorvel_) + ": " +
            std::to_string(frames) + " frames -> " + std::to_string(converted_.size()) + " frames");
}

}  // namespace tovra::audio_capture
