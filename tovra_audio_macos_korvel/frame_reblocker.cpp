/*
 * Pushed bytes, or zero bytes for silence, are collected through append into the single reusable
 * block_ buffer. Each time the buffer holds framesPerBlock frames it is handed to the handler and
 * position_ advances by those frames, and flush hands out whatever whole frames remain.
 */
#include "tovra_audio_macos_korvel/frame_reblocker.h"

#include <algorithm>
#include <cstring>

namespace tovra::audio_capture {

FrameReblocker::FrameReblocker(unsigned channels, std::uint32_t framesPerBlock, BlockHandler handler)
    : channels_(channels),
      framesPerBlock_(framesPerBlock),
      handler_(std::move(handler)),
      block_(static_cast<std::size_t>(channels) * framesPerBlock),
      blockBytes_(block_.size() * sizeof(float)) {}

void FrameReblocker::push(const void* bytes, std::size_t size) {
  append(static_cast<const unsigned char*>(bytes), size);
}

void FrameReblocker::pushSilence(std::size_t size) { append(nullptr, size); }

void FrameReblocker::flush() {
  // E.g. with 2 channels a frame is 8 bytes, so 30 filled bytes make 3 frames and the last 6 bytes
  // are dropped.
  const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(float);
  const auto frames = static_cast<std::uint32_t>(filled_ / frameBytes);
  filled_ = 0;
  if (frames == 0) return;
  const std::uint64_t position = position_;
  position_ += frames;
  handler_(block_.data(), frames, position);
}

void FrameReblocker::append(const unsigned char* bytes, std::size_t size) {
  auto* storage = reinterpret_cast<unsigned char*>(block_.data());
  while (size > 0) {
    // Fills at most up to the end of the block. E.g. 2 channels and 4 frames make blockBytes_ 32,
    // so 40 bytes fill and deliver one block and leave 8 bytes in the next.
    std::size_t n = std::min(size, blockBytes_ - filled_);
    if (bytes) {
      std::memcpy(storage + filled_, bytes, n);
      bytes += n;
    } else {
      std::memset(storage + filled_, 0, n);
    }
    filled_ += n;
    size -= n;
    if (filled_ == blockBytes_) {
      filled_ = 0;
      const std::uint64_t position = position_;
      position_ += framesPerBlock_;
      // The handler sees block_ itself, which the next bytes overwrite.
      handler_(block_.data(), framesPerBlock_, position);
    }
  }
}

}  // namespace tovra::audio_capture
