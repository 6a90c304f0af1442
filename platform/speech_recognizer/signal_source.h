#pragma once
// A 16 kHz mono signal read from its start in pieces, as often as needed: the recogniser
// reads a recording once to find its pauses and once more to decode it, and holds only
// the pieces it is working on.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovra::speech {

class SignalSource {
 public:
  virtual ~SignalSource() = default;
  // Up to `max` samples into `out`, following those read before; 0 at the end.
  virtual std::size_t read(std::int16_t* out, std::size_t max) = 0;
  // Back to the first sample.
  virtual void rewind() = 0;
  // About how many samples there are, for reserving room; 0 when unknown.
  virtual std::size_t expectedSamples() const { return 0; }
};

// Samples already in memory.
class SamplesInMemory final : public SignalSource {
 public:
  explicit SamplesInMemory(const std::vector<std::int16_t>& samples) : samples_(samples) {}
  std::size_t read(std::int16_t* out, std::size_t max) override {
    const std::size_t n = std::min(max, samples_.size() - position_);
    std::copy_n(samples_.data() + position_, n, out);
    position_ += n;
    return n;
  }
  void rewind() override { position_ = 0; }
  std::size_t expectedSamples() const override { return samples_.size(); }

 private:
  const std::vector<std::int16_t>& samples_;
  std::size_t position_ = 0;
};

}  // namespace tovra::speech
