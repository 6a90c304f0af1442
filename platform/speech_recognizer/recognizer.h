#pragma once
// Speech to text for a 16 kHz mono signal with the US English recogniser.

#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/segmenter.h"
#include "platform/speech_recognizer/signal_source.h"
#include "platform/speech_recognizer/worker_pool.h"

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

// Splits the signal at pauses and decodes the chunks on up to `threads` threads,
// one decoder each; the text does not depend on the number of threads. The signal is
// read twice from its start, once to find the pauses and once to decode, and the
// threads hold only the chunks they decode and a bounded read-ahead. The decoders are decoding processes of
// `processes` when it can start them. A chunk whose process was lost twice, and every
// chunk when none can be started, is decoded in this process instead, on the condition
// that the model cannot end it (see ModelRule::whyNotLoadHere in speech_model.h);
// otherwise the transcription fails saying why. With a null `processes`, every chunk
// is decoded here on the installed model.
Transcript recognize(SignalSource& signal, int threads, const SegmenterOptions& options = {},
                     WorkerPool* processes = &WorkerPool::shared());
Transcript recognize(const std::vector<std::int16_t>& samples, int threads,
                     const SegmenterOptions& options = {}, WorkerPool* processes = &WorkerPool::shared());

}  // namespace tovra::speech
