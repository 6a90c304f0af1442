/*
 * Measures the loudness of each 160-sample frame as samples arrive, then turns those levels into
 * sample ranges to decode. Feed FrameLevels with add, call finish once, then split: loud frames
 * are picked against this recording's own background and voice levels, runs of them separated by a
 * long enough quiet stretch become utterances, utterances are padded, and any longer than
 * maxChunkFrames are cut again at their quietest smoothed point. measureFrames streams a
 * SignalSource through this and splitAtPauses does it for samples in memory; both give the same
 * levels.
 */
#include "platform/speech_recognizer/segmenter.h"

#include <algorithm>
#include <cmath>

namespace tovra::speech {
namespace {

// Mean square below one step of 16-bit PCM: nothing was recorded there.
constexpr double kDigitalSilence = 1.0;

// The value at `p` of the way through `values` in order; the values are reordered.
double percentile(std::vector<double>& values, double p) {
  // Index floor(p·(n−1)): with 21 values and p = 0.10 it is 2, the third smallest. Callers must
  // pass a non-empty vector.
  const auto k = std::size_t(p * double(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
  return values[k];
}

// Which frames are louder than the background, or none when nothing was recorded.
std::vector<bool> loudFrames(const FrameLevels& levels, const SegmenterOptions& options) {
  const std::size_t frames = levels.frames();
  std::vector<double> recordedLevels;
  for (std::size_t f = 0; f < frames; ++f) {
    if (levels.recorded(f)) recordedLevels.push_back(levels.level(f));
  }
  if (recordedLevels.empty()) return {};
  // The threshold sits between the background and the voice of this very recording,
  // so that quiet and loud microphones split alike.
  const double background = percentile(recordedLevels, 0.10);
  // With a background of 20 dB and a voice of 60 dB, the threshold below is 20 + 0.35·40 = 34 dB.
  const double voice = percentile(recordedLevels, 0.95);
  // Below contrastDb, every recorded frame counts as loud, so only stretches of digital silence
  // can separate utterances.
  const bool flat = voice - background < options.contrastDb;
  const double threshold = background + 0.35 * (voice - background);
  std::vector<bool> loud(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    // Frames that were not recorded are never loud, not even in a flat signal.
    loud[f] = levels.recorded(f) && (flat || levels.level(f) >= threshold);
  }
  return loud;
}

}  // namespace

void FrameLevels::reserve(std::size_t samples) {
  // Rounds up so that a partial last frame is counted: 16001 samples give 101 frames.
  const std::size_t frames = (samples + kSamplesPerFrame - 1) / kSamplesPerFrame;
  level_.reserve(frames);
  recorded_.reserve(frames);
}

void FrameLevels::add(const std::int16_t* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The running sum and inFrame_ survive between calls, so a frame may span two pieces.
    sum_ += double(samples[i]) * double(samples[i]);
    if (++inFrame_ == kSamplesPerFrame) endFrame();
  }
  samples_ += count;
}

void FrameLevels::finish() {
  // Without this a trailing partial frame is dropped; a second call does nothing because endFrame
  // left inFrame_ at 0.
  if (inFrame_ > 0) endFrame();
}

void FrameLevels::endFrame() {
  // Divides by the samples actually in the frame, so a short last frame is not made quieter.
  const double meanSquare = sum_ / double(inFrame_);
  recorded_.push_back(meanSquare >= kDigitalSilence);
  // The clamp keeps levels at 0 dB or more: a mean square of 10000 gives 40 dB.
  level_.push_back(10.0 * std::log10(std::max(meanSquare, kDigitalSilence)));
  sum_ = 0.0;
  inFrame_ = 0;
}

FrameLevels measureFrames(SignalSource& signal) {
  FrameLevels levels;
  levels.reserve(signal.expectedSamples());
  std::vector<std::int16_t> piece(16384);
  while (const std::size_t n = signal.read(piece.data(), piece.size())) levels.add(piece.data(), n);
  levels.finish();
  return levels;
}

std::vector<Chunk> splitAtPauses(const std::vector<std::int16_t>& samples, const SegmenterOptions& options) {
  FrameLevels levels;
  levels.add(samples.data(), samples.size());
  levels.finish();
  return splitMeasuredAtPauses(levels, options);
}

std::vector<Chunk> splitMeasuredAtPauses(const FrameLevels& levels, const SegmenterOptions& options) {
  const std::size_t frames = levels.frames();
  const std::size_t sampleCount = levels.samples();
  const std::vector<bool> loud = loudFrames(levels, options);
  // A signal with no recorded frame yields no chunks at all.
  if (loud.empty()) return {};

  struct Span {
    std::size_t begin, end;
  };
  std::vector<Span> spans;
  const auto minPause = std::size_t(std::max(1, options.minPauseFrames));
  std::size_t f = 0;
  // The outer loop skips quiet frames, and the inner loop grows a span while loud frames keep
  // coming. With minPause 25, loud frames 10 to 59 and quiet from 60, the inner loop breaks at
  // frame 84, and the span is [10, 60), since end only advances on loud frames.
  while (f < frames) {
    while (f < frames && !loud[f]) ++f;
    if (f == frames) break;
    Span span{f, f};
    std::size_t loudCount = 0;
    std::size_t quiet = 0;
    for (; f < frames; ++f) {
      if (loud[f]) {
        ++loudCount;
        quiet = 0;
        span.end = f + 1;
      } else if (++quiet >= minPause) {
        break;
      }
    }
    // Spans with too few loud frames are dropped as clicks, but their frames are still used up by
    // the scan.
    if (loudCount >= std::size_t(std::max(1, options.minSpeechFrames))) spans.push_back(span);
  }

  const auto padding = std::size_t(std::max(0, options.paddingFrames));
  std::size_t previousEnd = 0;
  // Padding never reaches into the previous utterance.
  for (auto& span : spans) {
    // The begin is clamped to the previous padded end: with a previous end of 130, a begin of 140
    // and padding 30, the begin becomes 130.
    span.begin = std::max(previousEnd, span.begin > padding ? span.begin - padding : 0);
    span.end = std::min(frames, span.end + padding);
    previousEnd = span.end;
  }

  // The mean level over frames at−2 to at+2, trimmed at the signal's ends, so that a single quiet
  // frame does not attract the cut.
  auto smoothed = [&](std::size_t at) {
    const std::size_t from = at >= 2 ? at - 2 : 0;
    const std::size_t to = std::min(frames, at + 3);
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += levels.level(i);
    return sum / double(to - from);
  };

  // At least 2, so that maxChunk/2 is at least 1 and each cut moves begin forward.
  const auto maxChunk = std::size_t(std::max(2, options.maxChunkFrames));
  std::vector<Chunk> chunks;
  for (const auto& span : spans) {
    // Skips a span that padding and clamping have left empty.
    if (span.end <= span.begin) continue;
    std::size_t begin = span.begin;
    while (span.end - begin > maxChunk) {
      // Cut where the voice is weakest, most likely between two words.
      std::size_t cut = begin + maxChunk / 2;
      double quietest = smoothed(cut);
      // Searches [begin+maxChunk/2, begin+maxChunk], keeping the earliest of equal minima, so
      // every chunk except the last of a span is between half and all of maxChunk frames long.
      for (std::size_t i = cut + 1; i <= begin + maxChunk; ++i) {
        const double v = smoothed(i);
        if (v < quietest) {
          quietest = v;
          cut = i;
        }
      }
      chunks.push_back({begin * kSamplesPerFrame, cut * kSamplesPerFrame});
      begin = cut;
    }
    // The last frame may be partial, so the end is clamped to the number of samples.
    chunks.push_back({begin * kSamplesPerFrame, std::min(sampleCount, span.end * kSamplesPerFrame)});
  }
  return chunks;
}

}  // namespace tovra::speech
