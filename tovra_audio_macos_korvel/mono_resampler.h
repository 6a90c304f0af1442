#pragma once
// Turns captured blocks into the mono signal of a recording file: the mean of the
// channels, resampled from the capture rate to the file's rate.
//
// The resampler keeps its history from block to block and is fed every input frame:
// each call consumes its whole block and returns everything the resampler has ready,
// and flush() returns the tail at the end of the recording, so the file holds the
// input's duration times the ratio.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct soxr;

namespace tovra::audio_capture {

class MonoResampler {
 public:
  // Null (with error set) when the rates are not usable.
  static std::unique_ptr<MonoResampler> create(double inputRate, double outputRate, unsigned channels,
                                               std::string* error);
  ~MonoResampler();
  MonoResampler(const MonoResampler&) = delete;
  MonoResampler& operator=(const MonoResampler&) = delete;

  // Consumes frames interleaved frames of channels() channels and appends the output
  // to out. False (with error set) when the resampler failed.
  bool process(const float* interleaved, std::size_t frames, std::vector<float>& out, std::string* error);
  // Appends what the resampler still holds; the stream ends here.
  bool flush(std::vector<float>& out, std::string* error);

  unsigned channels() const { return channels_; }
  double inputRate() const { return inputRate_; }
  double outputRate() const { return outputRate_; }

  // The output size a one-shot conversion of frames input frames is given room for:
  // max(1, frames x ratio truncated). Kept for the "Buffer" log lines and as the first
  // guess of the output size.
  static std::uint32_t outputCapacity(std::uint32_t frames, double inputRate, double outputRate);

  // out[i] = mean of the channels of frame i.
  static void downmix(const float* interleaved, std::size_t frames, unsigned channels, float* out);

 private:
  MonoResampler(soxr* handle, double inputRate, double outputRate, unsigned channels);
  bool run(const float* mono, std::size_t frames, std::vector<float>& out, std::string* error);

  soxr* handle_;
  double inputRate_;
  double outputRate_;
  unsigned channels_;
  std::vector<float> mono_;
};

}  // namespace tovra::audio_capture
