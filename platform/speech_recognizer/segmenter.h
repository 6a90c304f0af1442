#pragma once
// Splits a 16 kHz mono signal into stretches that are decoded one by one: cut at
// pauses, and long stretches of speech cut again at their quietest moment, so that a
// long recording yields many chunks for parallel decoding. The cuts depend only on
// the signal, never on how many threads decode it.
//
// The signal is measured as it streams past: a recording of any length is held as one
// loudness value per 10 ms frame (about 3 MB an hour), never as its samples.

#include "platform/speech_recognizer/signal_source.h"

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

// The loudness of each 10 ms frame of a signal, fed to it in pieces of any size.
class FrameLevels {
 public:
  // Room for a signal of about this many samples.
  void reserve(std::size_t samples);
  void add(const std::int16_t* samples, std::size_t count);
  // Ends the signal: a last frame shorter than the others is measured as it is.
  void finish();

  std::size_t samples() const { return samples_; }
  std::size_t frames() const { return level_.size(); }
  // In dB above one step of 16-bit PCM; 0 where nothing was recorded.
  double level(std::size_t frame) const { return level_[frame]; }
  bool recorded(std::size_t frame) const { return recorded_[frame]; }

 private:
  void endFrame();

  std::vector<double> level_;
  std::vector<bool> recorded_;
  std::size_t samples_ = 0;
  double sum_ = 0.0;
  std::size_t inFrame_ = 0;
};

// Reads `signal` once from where it stands, measuring each frame.
FrameLevels measureFrames(SignalSource& signal);

std::vector<Chunk> splitMeasuredAtPauses(const FrameLevels& levels, const SegmenterOptions& options = {});
std::vector<Chunk> splitAtPauses(const std::vector<std::int16_t>& samples,
                                 const SegmenterOptions& options = {});

}  // namespace tovra::speech
