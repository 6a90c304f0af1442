#pragma once
// Cuts the chunks a sound server delivers (any size, not always whole frames) into
// blocks of exactly framesPerBlock interleaved float frames.
//
// A block's position is the number of frames delivered before it, holes included, so
// positions count the stream's own time and never the wall clock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tovra::audio_capture {

class FrameReblocker {
 public:
  using BlockHandler =
      std::function<void(const float* interleaved, std::uint32_t frames, std::uint64_t position)>;

  FrameReblocker(unsigned channels, std::uint32_t framesPerBlock, BlockHandler handler);

  // Appends size bytes of interleaved float samples.
  void push(const void* bytes, std::size_t size);
  // Appends size bytes of silence (a hole in the stream).
  void pushSilence(std::size_t size);
  // Hands out the whole frames of an unfinished block as a shorter block (the end of
  // the stream); a fraction of a frame left over can make no sample and is dropped.
  void flush();

  unsigned channels() const { return channels_; }
  std::uint32_t framesPerBlock() const { return framesPerBlock_; }
  // Frames handed out in blocks so far.
  std::uint64_t framesDelivered() const { return position_; }

 private:
  void append(const unsigned char* bytes, std::size_t size);

  unsigned channels_;
  std::uint32_t framesPerBlock_;
  BlockHandler handler_;
  std::vector<float> block_;
  std::size_t blockBytes_;
  std::size_t filled_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace tovra::audio_capture
