#pragma once
// The "audioData" event map of one captured block.

#include "platform/channels/value.h"

#include <cstdint>

namespace tovra::audio_capture {

// Microphone: the samples are channel 0 of the block; the timestamp counts frames.
channels::Value buildMicrophoneEvent(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                     double rate, std::int64_t timestamp);
// System audio: every channel, interleaved as captured; the timestamp is in
// milliseconds.
channels::Value buildSystemAudioEvent(const float* interleaved, std::uint32_t frames, std::uint32_t channels,
                                      double rate, std::int64_t timestamp);

}  // namespace tovra::audio_capture
