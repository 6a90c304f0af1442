#pragma once
// Speech to text for a 16 kHz mono signal with the US English recogniser.

#include "platform/speech_recognizer/segmenter.h"

#include <pocketsphinx.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tovra::speech {

// Times in units of 10 ms from the start of the signal.
struct Segment {
  std::int64_t fromTs = 0;
  std::int64_t toTs = 0;
  std::string text;
};

struct Transcript {
  std::string text;
  std::vector<Segment> segments;
};

// What one decoder made of one stretch of signal; frames count from its start.
struct DecodedChunk {
  std::string text;
  int firstFrame = -1;  // first frame of the first word, -1 without words
  int endFrame = -1;    // one past the last frame of the last word
};

DecodedChunk decodeChunk(ps_decoder_t* decoder, const std::int16_t* samples, std::size_t count);

// Splits the signal at pauses and decodes the chunks on up to `threads` threads,
// one decoder each; the text does not depend on the number of threads.
Transcript recognize(const std::vector<std::int16_t>& samples, int threads,
                     const SegmenterOptions& options = {});

}  // namespace tovra::speech
