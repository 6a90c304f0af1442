/*
 * Converts interleaved float blocks of any channel count into one resampled mono stream. process
 * averages each frame's channels into the reused mono_ buffer. run then feeds that buffer to a
 * single-channel soxr handle and appends whatever it outputs. The handle keeps its filter history
 * across calls, so blocks must arrive in capture order. flush, which passes a null input to end
 * the stream, comes last.
 */
#include "tovra_audio_macos_korvel/mono_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovra::audio_capture {

std::unique_ptr<MonoResampler> MonoResampler::create(double inputRate, double outputRate, unsigned channels,
                                                     std::string* error) {
  // The negated conjunction rejects NaN, infinite, zero and negative rates; NaN would slip past a
  // plain "<= 0" test.
  if (!(std::isfinite(inputRate) && inputRate > 0 && std::isfinite(outputRate) && outputRate > 0) ||
      channels == 0) {
    if (error) *error = "Invalid rates or channel count";
    return nullptr;
  }
  // The low-quality setting hands out samples steadily for every block; the default
  // high quality holds whole blocks back while its longer filter fills.
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
  // Float32 interleaved on both sides; with a single channel this is just a plain float array.
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_error_t failure = nullptr;
  // Always one channel: process downmixes before resampling, so channels_ never reaches soxr.
  soxr_t handle = soxr_create(inputRate, outputRate, 1, &failure, &io, &quality, nullptr);
  // A null handle and a reported error both count as failure; a handle made alongside an error is
  // deleted before returning.
  if (!handle || failure) {
    if (error) *error = soxr_strerror(failure);
    if (handle) soxr_delete(handle);
    return nullptr;
  }
  return std::unique_ptr<MonoResampler>(new MonoResampler(handle, inputRate, outputRate, channels));
}

MonoResampler::MonoResampler(soxr* handle, double inputRate, double outputRate, unsigned channels)
    : handle_(handle), inputRate_(inputRate), outputRate_(outputRate), channels_(channels) {}

MonoResampler::~MonoResampler() { soxr_delete(handle_); }

// Example: 480 frames from 48000 to 16000 gives 480 × 1/3 = 160. One frame at that ratio gives
// 0.33, raised to 1. An infinite or NaN product, as from a zero input rate, also gives 1. Products
// past the uint32 range clamp to its maximum.
std::uint32_t MonoResampler::outputCapacity(std::uint32_t frames, double inputRate, double outputRate) {
  double product = static_cast<double>(frames) * (outputRate / inputRate);
  if (!std::isfinite(product) || product < 1.0) return 1;
  if (product >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(product);
}

// out needs room for frames floats and interleaved for frames × channels floats; one channel is
// copied unchanged.
void MonoResampler::downmix(const float* interleaved, std::size_t frames, unsigned channels, float* out) {
  if (channels == 1) {
    for (std::size_t i = 0; i < frames; ++i) out[i] = interleaved[i];
    return;
  }
  // Multiplying the sum by the reciprocal gives the mean: channels 0.4 and 0.2 give 0.6 × 0.5 =
  // 0.3.
  const float scale = 1.0f / static_cast<float>(channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const float* frame = interleaved + i * channels;
    float sum = 0.0f;
    for (unsigned c = 0; c < channels; ++c) sum += frame[c];
    out[i] = sum * scale;
  }
}

bool MonoResampler::process(const float* interleaved, std::size_t frames, std::vector<float>& out,
                            std::string* error) {
  // mono_ is reused between calls, so its capacity only grows and steady block sizes cause no
  // allocation.
  mono_.resize(frames);
  downmix(interleaved, frames, channels_, mono_.data());
  return run(mono_.data(), frames, out, error);
}

// A null input with zero frames tells soxr the input has ended, so it empties its remaining filter
// tail into out.
bool MonoResampler::flush(std::vector<float>& out, std::string* error) { return run(nullptr, 0, out, error); }

bool MonoResampler::run(const float* mono, std::size_t frames, std::vector<float>& out, std::string* error) {
  // Each pass offers the expected output plus 64 spare samples, and at least 64. For example, 480
  // frames at 48000→16000 gives 224. If soxr fills that, another pass follows.
  const std::size_t room = std::max<std::size_t>(
      64,
      static_cast<std::size_t>(outputCapacity(static_cast<std::uint32_t>(frames), inputRate_, outputRate_)) +
          64);
  std::size_t consumed = 0;
  for (;;) {
    const std::size_t start = out.size();
    // out is grown before the call and cut back to produced afterwards, so it only ever gains real
    // samples.
    out.resize(start + room);
    std::size_t used = 0;
    std::size_t produced = 0;
    // On flush mono is null and frames - consumed is 0, which signals end of input. Otherwise the
    // pointer skips what soxr has already taken.
    soxr_error_t failure = soxr_process(handle_, mono ? mono + consumed : nullptr, frames - consumed, &used,
                                        out.data() + start, room, &produced);
    out.resize(start + produced);
    // Samples produced by passes before a failure stay in out.
    if (failure) {
      if (error) *error = failure;
      return false;
    }
    // soxr may take only part of the input when its output room fills, so the next pass resumes at
    // consumed.
    consumed += used;
    // Done once the input is in and the resampler had less to give than there was room.
    if (consumed >= frames && produced < room) return true;
  }
}

}  // namespace tovra::audio_capture
