#pragma once
// Splits a 16 kHz mono signal into stretches that are decoded one by one: cut at
// pauses, and long stretches of speech cut again at their quietest moment, so that a
// long recording yields many chunks for parallel decoding. The cuts depend only on
// the signal, never on how many threads decode it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovra::speech {

inline constexpr std::size_t kSamplesPerFrame = 160;  // 10 ms at 16 kHz

struct SegmenterOptions {
  int minPauseFrames = 25;    // a quiet stretch this long ends an utterance
  int paddingFrames = 30;     // kept on both sides of an utterance
  int maxChunkFrames = 1000;  // longer stretches of speech are cut again
  int minSpeechFrames = 3;    // louder stretches shorter than this are clicks
  double contrastDb = 6.0;    // below this loudness range the signal is not split
};

// Sample ranges [begin, end), in order, not overlapping.
struct Chunk {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<Chunk> splitAtPauses(const std::vector<std::int16_t>& samples,
                                 const SegmenterOptions& options = {});

}  // namespace tovra::speech
