#pragma once
// Reads a RIFF/WAVE file of 16-bit linear PCM (any rate, any channel count) and hands
// back the mono 16 kHz signal the recogniser works on.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tovra::speech {

inline constexpr int kRecognizerSampleRate = 16000;

// Raised with a message that is fit to show the user.
class AudioFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WavFormat {
  int channels = 0;
  int sampleRate = 0;
  std::uint64_t frames = 0;
};

// Mono 16 kHz samples of the whole file: channels are averaged, other rates resampled.
std::vector<std::int16_t> readWavAs16kMono(const std::string& path, WavFormat* format = nullptr);

}  // namespace tovra::speech
