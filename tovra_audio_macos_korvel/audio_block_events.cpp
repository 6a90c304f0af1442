// The audio-block events: one "audioData" map per block of each source, built on the
// capture thread and delivered by the event sink on the main thread.

#include "tovra_audio_macos_korvel/audio_block_events.h"

#include "tovra_audio_macos_korvel/audio_capture_state_korvel.h"
#include "tovra_audio_macos_korvel/capture_log.h"

#include <bit>
#include <cstring>

namespace tovra::audio_capture {
namespace {

// The floats as little-endian bytes, Base64 with padding and no line breaks.
QString base64OfFloats(const float* samples, std::size_t count, std::size_t stride) {
  QByteArray bytes(static_cast<qsizetype>(count * 4), Qt::Uninitialized);
  char* out = bytes.data();
  for (std::size_t i = 0; i < count; ++i) {
    auto bits = std::bit_cast<std::uint32_t>(samples[i * stride]);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    std::memcpy(out + i * 4, &bits, 4);
  }
  return QString::fromLatin1(bytes.toBase64());
}

channels::Value eventMap(const char* source, std::int64_t timestamp, double rate, std::uint32_t channels,
                         std::uint32_t frames, QString data) {
  return channels::Value::map({
      {"typeKorvel", channels::Value("audioData")},
      {"sourceKorvel", channels::Value(source)},
      {"timestampKorvel", channels::Value(timestamp)},
      {"sampleRateKorvel", channels::Value(rate)},
      {"channelCountKorvel", channels::Value(channels)},
      {"frameCountKorvel", channels::Value(static_cast<std::int64_t>(frames))},
      {"dataKorvel", channels::Value(std::move(data))},
  });
}

}  // namespace

channels::Value buildMicrophoneEvent(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                     double rate, std::int64_t timestamp) {
  return eventMap("microphone", timestamp, rate, channels, frames,
                  base64OfFloats(interleaved, frames, channels));
}

channels::Value buildSystemAudioEvent(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                      double rate, std::int64_t timestamp) {
  return eventMap("systemAudio", timestamp, rate, channels, frames,
                  base64OfFloats(interleaved, static_cast<std::size_t>(frames) * channels, 1));
}

void AudioCaptureStateKorvel::sendAudioDataToFlutterKorvel(const float* interleaved, std::uint32_t frames,
                                                           std::uint32_t channels, double rate,
                                                           std::int64_t timestamp) {
  std::shared_ptr<channels::EventSink> sink = readSink_();
  if (!sink) {
    // Nobody listens yet, or any more: the block still reaches the file, so this is
    // commentary (one line per block), not a failure.
    logLine("WARNING: eventSink is nil, cannot send audio data to Flutter");
    return;
  }
  if (frames == 0) return;
  // The sink delivers on the main thread and drops what was put in before a cancel.
  sink->success(buildMicrophoneEvent(interleaved, frames, channels, rate, timestamp));
}

void AudioCaptureStateKorvel::sendSystemAudioEvent(const float* interleaved, std::uint32_t frames,
                                                   std::uint32_t channels, double rate,
                                                   std::int64_t timestamp) {
  std::shared_ptr<channels::EventSink> sink = readSink_();
  if (!sink) return;
  sink->success(buildSystemAudioEvent(interleaved, frames, channels, rate, timestamp));
}

}  // namespace tovra::audio_capture
