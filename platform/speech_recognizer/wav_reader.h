#pragma once
// Reads a RIFF/WAVE file of 16-bit linear PCM (any rate, any channel count) and hands
// back the mono 16 kHz signal the recogniser works on, a piece at a time: a recording
// of any length costs the same few hundred kilobytes to read.

#include "platform/speech_recognizer/signal_source.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct soxr;  // soxr's resampler, soxr_t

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

// The file's mono 16 kHz signal: channels are averaged, other rates resampled. The file
// stays open while the stream lives, so a recording removed or renamed meanwhile is
// still read to its end; one cut short meanwhile fails the read, saying so. Each pass
// from the start gives the same samples.
class WavStream final : public SignalSource {
 public:
  // Throws AudioFileError when the file cannot be read as such audio.
  explicit WavStream(std::string path);
  ~WavStream() override;
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  const WavFormat& format() const { return format_; }
  std::size_t read(std::int16_t* out, std::size_t max) override;
  void rewind() override;
  std::size_t expectedSamples() const override;
  // The memory its buffers hold, set by the format alone and not by the file's length.
  std::size_t bufferBytes() const;

 private:
  struct ResamplerDeleter {
    void operator()(::soxr* s) const;
  };
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // The next block of the file into `ready_`; false at the end.
  bool fill();
  void startResampler();
  void resample(const float* in, std::size_t count, bool last);

  const std::string path_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  WavFormat format_;
  std::uint64_t dataOffset_ = 0;
  std::uint64_t framesLeft_ = 0;
  bool flushed_ = false;
  std::uint64_t produced_ = 0;
  // soxr's state, for a rate other than 16 kHz.
  std::unique_ptr<::soxr, ResamplerDeleter> resampler_;
  std::vector<unsigned char> raw_;
  std::vector<float> mono_;
  std::vector<float> resampled_;
  std::vector<std::int16_t> ready_;
  std::size_t readyAt_ = 0;
};

// Mono 16 kHz samples of the whole file at once, for short files.
std::vector<std::int16_t> readWavAs16kMono(const std::string& path, WavFormat* format = nullptr);

}  // namespace tovra::speech
