// The microphone path of the capture state: the set-up of its session and the work
// done for every block it delivers.

#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"
#include "tovra_audio_macos_korvel/audio_levels.h"
#include "tovra_audio_macos_korvel/capture_log.h"
#include "tovra_audio_macos_korvel/device_ids.h"
#include "tovra_audio_macos_korvel/format_description.h"
#include "tovra_audio_macos_korvel/shared/capture_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tovra::audio_capture {
namespace {

using capture::kErrorDomainKorvel;
// Status of a device that cannot be recorded from: the four characters "!dev".
constexpr std::int32_t kStatusBadDevice = 0x21646576;

// Prints the status's four bytes, from the highest to the lowest, as characters; text has room for
// four of them and the terminator.
std::string fourCharacters(std::int32_t status) {
  const auto u = static_cast<std::uint32_t>(status);
  char text[8];
  std::snprintf(text, sizeof text, "%c%c%c%c", static_cast<char>((u >> 24) & 0xFF),
                static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                static_cast<char>(u & 0xFF));
  return text;
}

}  // namespace

WavWriter::AppendResult appendToFile(WavWriter& file, const std::vector<float>& samples,
                                     const char* failureLine, std::string* error) {
  // Read before the append, so the limit warning is logged once, on the block that first reaches
  // it, and not on every later block.
  const bool wasFull = file.limitReached();
  const WavWriter::AppendResult result = file.appendSamples(samples.data(), samples.size(), error);
  switch (result) {
    case WavWriter::AppendResult::Written:
      break;
    case WavWriter::AppendResult::Failed:
      // The text in error comes from appendSamples, and failureLine puts its prefix in front of
      // it.
      logWarning(failureLine + *error);
      break;
    case WavWriter::AppendResult::LimitReached:
      if (!wasFull) logWarning("WAV size limit of 4 GiB reached, no more audio is written to " + file.path());
      break;
  }
  return result;
}

// Opens a session on the default source or on the source with the requested id, logging each
// choice, and returns it opened corked. It throws CaptureError with code -2, -1 or -3 when
// connecting, finding a usable format or opening fails. The rate argument is unused, and each end
// callback carries the generation the session was set up with.
std::unique_ptr<PulseRecordSession> AudioCaptureStateKorvel::setupMicrophoneCaptureKorvel(
    double, std::optional<std::uint32_t> deviceId, std::uint64_t generation) {
  auto session = std::make_unique<PulseRecordSession>(
      "Tovra microphone",
      [this](const float* data, std::uint32_t frames, std::uint32_t channels, double rate,
             std::uint64_t position) {
        handleMicrophoneBufferKorvel(data, frames, channels, rate, position);
      },
      [this, generation](const PulseFailure& reason) {
        // PA_ERR_KILLED is read as the device going away, and any other failure as the server
        // closing the stream.
        const bool deviceRemoved = reason.code == PA_ERR_KILLED;
        CaptureEndCause cause{
            deviceRemoved ? capture::end_reason::kDeviceRemoved : capture::end_reason::kServerClosed,
            (deviceRemoved ? "The input device went away: " : "The sound server closed the stream: ") +
                reason.text,
            "Microphone stream ended by itself: " + reason.text};
        endRecordingByItselfLater(generation, std::move(cause));
      },
      [this, generation](bool suspended) {
        // A suspended source delivers nothing, for as long as the server or the user
        // keeps it so, while the recording would seem to run on. It ends here, as for a
        // device that went away, with what was recorded until now.
        if (!suspended) return;
        endRecordingByItselfLater(
            generation, CaptureEndCause{capture::end_reason::kDeviceSuspended,
                                        "The input device was suspended: no more audio came from it",
                                        "Microphone source suspended, no more audio arrives"});
      });
  // One failure record is shared by every query and by the open, and each step that fails writes
  // its text into it.
  PulseFailure failure;
  if (!session->connect(&failure))
    throw CaptureError{kErrorDomainKorvel, -2, "Could not connect to the sound server: " + failure.text};

  // Two queries in one connection: the server info names the default source, which is then looked
  // up by that name; if either fails there is no default.
  std::optional<PulseDevice> defaultSource =
      session->withConnection([&](PulseLoop& loop) -> std::optional<PulseDevice> {
        auto server = queryServerInfo(loop, &failure);
        if (!server) return std::nullopt;
        return querySourceByName(loop, server->defaultSourceName, &failure);
      });
  // 0 is never an id, so here it marks no default; deviceIdOf also gives 0 for an index too large
  // to carry an id. E.g. a default source at index 2 has id 3.
  const std::uint32_t defaultId =
      defaultSource ? deviceIdOf(DeviceKind::Source, defaultSource->index).value_or(0) : 0;
  logLine("Default input device ID: " + std::to_string(defaultId));

  std::optional<PulseDevice> source = defaultSource;
  if (deviceId) {
    // An id equal to the default's keeps the default source found above.
    if (*deviceId == defaultId) {
      logLine("Selected device is the default device, using the server's default source");
    } else {
      logLine("Attempting to set non-default input device to ID: " + std::to_string(*deviceId));
      // E.g. id 5 decodes to source index 4 and id 0x80000003 to sink index 2, while id 0 decodes
      // to nothing and no query is made.
      const std::optional<DeviceRef> ref = deviceRefOf(*deviceId);
      std::optional<PulseDevice> target;
      if (ref) {
        target = session->withConnection([&](PulseLoop& loop) {
          return ref->kind == DeviceKind::Source ? querySourceByIndex(loop, ref->index, &failure)
                                                 : querySinkByIndex(loop, ref->index, &failure);
        });
      }
      if (target)
        logLine("Target device name: " + (target->description.empty() ? target->name : target->description));
      else
        logWarning("Could not get device name (status: " + std::to_string(kStatusBadDevice) + ")");
      // A sink found by its id is logged by name but still falls through to the default.
      if (target && ref->kind == DeviceKind::Source) {
        source = target;
        logLine("Successfully set input device to " + std::to_string(*deviceId));
        logLine("Verified current device ID: " +
                std::to_string(deviceIdOf(DeviceKind::Source, target->index).value_or(0)));
      } else {
        // Only a source can be recorded from; anything else keeps the default.
        logWarning("Warning: Could not set input device (status: " + std::to_string(kStatusBadDevice) +
                   "), using default");
        logWarning("Error code as string: '" + fourCharacters(kStatusBadDevice) + "'");
      }
    }
  }

  // With no source these are 0, so both format lines still print before the throw below.
  const double nativeRate = source ? static_cast<double>(source->sampleSpec.rate) : 0.0;
  const std::uint32_t nativeChannels = source ? source->sampleSpec.channels : 0;
  logLine("Native mic format: " + describeFloatFormat(nativeRate, nativeChannels));
  logLine("Sample rate: " + formatDouble(nativeRate) + ", Channels: " + std::to_string(nativeChannels));
  // No source, a zero rate or no channels ends the set-up here with code -1.
  if (!source || !(nativeRate > 0.0) || nativeChannels == 0) {
    logWarning("ERROR: Invalid audio format from input device");
    throw CaptureError{kErrorDomainKorvel, -1, "Invalid audio format from input device"};
  }
  logLine("Using Float32 format for tap");
  // The source's own rate, channel count and channel map are kept; only the sample format is set
  // to native-endian 32-bit float, the type the block callback receives.
  pa_sample_spec spec = source->sampleSpec;
  spec.format = PA_SAMPLE_FLOAT32NE;
  // Corked in PulseAudio terms: the stream is opened but paused.
  if (!session->openCorked(source->name, spec, source->channelMap, &failure))
    throw CaptureError{kErrorDomainKorvel, -3, "Could not open the input stream: " + failure.text};
  return session;
}

void AudioCaptureStateKorvel::handleMicrophoneBufferKorvel(const float* interleaved, std::uint32_t frames,
                                                           std::uint32_t channels, double rate,
                                                           std::uint64_t position) {
  HeaderRefresh refresh;
  {
    // Counting, levels, the first-block log and the file write all happen under mutex_. A block
    // that arrives while isRecordingKorvel_ is false does nothing, not even the send.
    std::lock_guard lock(mutex_);
    if (!isRecordingKorvel_) return;
    ++bufferCountKorvel_;

    // The new block's level is blended into the previous level with levelSmoothingKorvel_ rather
    // than replacing it.
    currentMicLevelKorvel_ = smoothedLevel(currentMicLevelKorvel_, blockLevel(interleaved, frames, channels),
                                           levelSmoothingKorvel_);

    if (!firstBufferReceivedKorvel_) {
      firstBufferReceivedKorvel_ = true;
      logLine("First buffer received - format: " + describeFloatFormat(rate, channels) +
              ", event sink attached: " + formatBool(readSink_() != nullptr));
      float maxSample = 0.0f;
      double sumOfMagnitudes = 0.0;
      // Only the first channel of each frame is checked, at index i * channels, e.g. samples 0, 2,
      // 4 for stereo.
      for (std::uint32_t i = 0; i < frames; ++i) {
        const float x = std::fabs(interleaved[static_cast<std::size_t>(i) * channels]);
        maxSample = std::max(maxSample, x);
        sumOfMagnitudes += x;
      }
      // A first block of zero frames gives a mean of 0 rather than a division by zero.
      const float mean = frames ? static_cast<float>(sumOfMagnitudes / frames) : 0.0f;
      logLine("First buffer audio check - maxSample: " + formatFloat(maxSample) +
              ", avgSample: " + formatFloat(mean));
    }
    writeMicrophoneBufferLocked(interleaved, frames, channels, rate);
    // Taken out under the lock and run after the lock is released, like the send below, which also
    // receives the block's stream position.
    refresh = HeaderRefresh::takeFrom(audioFileKorvel_);
  }
  refresh.run();
  sendAudioDataToFlutterKorvel(interleaved, frames, channels, rate, static_cast<std::int64_t>(position));
}

void AudioCaptureStateKorvel::writeMicrophoneBufferLocked(const float* interleaved, std::uint32_t frames,
                                                          std::uint32_t channels, double rate) {
  // The file was created by the start; the converter needs the first block's format.
  if (!microphoneConverterSetUpKorvel_ && audioFileKorvel_) {
    // Set before the converter is created, so a failed creation is not retried and later blocks
    // take the direct path.
    microphoneConverterSetUpKorvel_ = true;
    // The file's rate, fixed when the start created it, is the converter's target.
    targetFormatKorvel_ = audioFileKorvel_->sampleRate();
    logLine("Source format: " + describeFloatFormat(rate, channels));
    logLine("Intermediate format: " + describeFloatFormat(*targetFormatKorvel_, 1));
    std::string error;
    audioConverterKorvel_ = MonoResampler::create(rate, *targetFormatKorvel_, channels, &error);
    if (audioConverterKorvel_)
      logLine("Audio converter created successfully");
    else
      logWarning("Warning: Could not create audio converter");
  }
  // After a failed write nothing more goes in: the file ends where the disk did.
  if (!audioFileKorvel_ || fileWriteFailedKorvel_) return;

  std::string error;
  // The converter is used only while blocks keep the channel count and rate of the first block it
  // was made for; any other block goes the direct path.
  if (audioConverterKorvel_ && targetFormatKorvel_ && audioConverterKorvel_->channels() == channels &&
      audioConverterKorvel_->inputRate() == rate) {
    converted_.clear();
    // Room for the resampled frames plus 64 of slack, with converted_ reused from block to block.
    converted_.reserve(MonoResampler::outputCapacity(frames, rate, *targetFormatKorvel_) + 64);
    const bool converted = audioConverterKorvel_->process(interleaved, frames, converted_, &error);
    // 3 means failed, 1 no output, 0 frames produced; only the first three blocks are logged.
    const int status = !converted ? 3 : (converted_.empty() ? 1 : 0);
    if (bufferCountKorvel_ <= 3)
      logLine("Buffer " + std::to_string(bufferCountKorvel_) + ": status=" + std::to_string(status) +
              ", inputFrames=" + std::to_string(frames) +
              ", outputFrames=" + std::to_string(converted_.size()));
    if (!converted) {
      logWarning("Conversion error: " + (error.empty() ? std::string("unknown") : error));
    } else if (converted_.empty()) {
      // The few frames of a short last block may all stay inside the resampler, whose
      // tail the close writes out: only a whole block that gives nothing is worth a line.
      if (frames >= kFramesPerBlock) logWarning("WARNING: Output buffer has 0 frames after conversion");
    } else {
      // A write failure marks the file through fileWriteFailedLocked, so the check above stops
      // every later write.
      if (appendToFile(*audioFileKorvel_, converted_, "Error writing audio buffer: ", &error) ==
          WavWriter::AppendResult::Failed)
        fileWriteFailedLocked(*audioFileKorvel_, error);
    }
    return;
  }

  // Without a converter the block can only go in as it is, which the file's format
  // allows only at the file's own rate.
  if (!targetFormatKorvel_ || rate != static_cast<double>(*targetFormatKorvel_)) {
    // E.g. with no converter, a 48000 Hz block and a 16000 Hz file, the block is logged and
    // dropped and the file gets nothing.
    logWarning("Error writing audio buffer directly: the block's rate " + formatDouble(rate) +
               " Hz differs from the file's");
    return;
  }
  converted_.resize(frames);
  // The channels are mixed down to one into converted_, which was sized to one sample per frame.
  MonoResampler::downmix(interleaved, frames, channels, converted_.data());
  if (appendToFile(*audioFileKorvel_, converted_, "Error writing audio buffer directly: ", &error) ==
      WavWriter::AppendResult::Failed)
    fileWriteFailedLocked(*audioFileKorvel_, error);
}

}  // namespace tovra::audio_capture
