#include "platform/speech_recognizer/segmenter.h"

#include <algorithm>
#include <cmath>

namespace tovra::speech {
namespace {

// Mean square below one step of 16-bit PCM: nothing was recorded there.
constexpr double kDigitalSilence = 1.0;

double percentile(std::vector<double> values, double p) {
  const auto k = std::size_t(p * double(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
  return values[k];
}

}  // namespace

std::vector<Chunk> splitAtPauses(const std::vector<std::int16_t>& samples, const SegmenterOptions& options) {
  const std::size_t frames = (samples.size() + kSamplesPerFrame - 1) / kSamplesPerFrame;
  std::vector<double> level(frames);
  std::vector<bool> recorded(frames);
  std::vector<double> recordedLevels;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::size_t begin = f * kSamplesPerFrame;
    const std::size_t end = std::min(samples.size(), begin + kSamplesPerFrame);
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * double(samples[i]);
    const double meanSquare = sum / double(end - begin);
    recorded[f] = meanSquare >= kDigitalSilence;
    level[f] = 10.0 * std::log10(std::max(meanSquare, kDigitalSilence));
    if (recorded[f]) recordedLevels.push_back(level[f]);
  }
  if (recordedLevels.empty()) return {};

  // The threshold sits between the background and the voice of this very recording,
  // so that quiet and loud microphones split alike.
  const double background = percentile(recordedLevels, 0.10);
  const double voice = percentile(recordedLevels, 0.95);
  const bool flat = voice - background < options.contrastDb;
  const double threshold = background + 0.35 * (voice - background);
  std::vector<bool> loud(frames);
  for (std::size_t f = 0; f < frames; ++f) loud[f] = recorded[f] && (flat || level[f] >= threshold);

  struct Span {
    std::size_t begin, end;
  };
  std::vector<Span> spans;
  const auto minPause = std::size_t(std::max(1, options.minPauseFrames));
  std::size_t f = 0;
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
    if (loudCount >= std::size_t(std::max(1, options.minSpeechFrames))) spans.push_back(span);
  }

  const auto padding = std::size_t(std::max(0, options.paddingFrames));
  std::size_t previousEnd = 0;
  // Padding never reaches into the previous utterance.
  for (auto& span : spans) {
    span.begin = std::max(previousEnd, span.begin > padding ? span.begin - padding : 0);
    span.end = std::min(frames, span.end + padding);
    previousEnd = span.end;
  }

  auto smoothed = [&](std::size_t at) {
    const std::size_t from = at >= 2 ? at - 2 : 0;
    const std::size_t to = std::min(frames, at + 3);
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += level[i];
    return sum / double(to - from);
  };

  const auto maxChunk = std::size_t(std::max(2, options.maxChunkFrames));
  std::vector<Chunk> chunks;
  for (const auto& span : spans) {
    if (span.end <= span.begin) continue;
    std::size_t begin = span.begin;
    while (span.end - begin > maxChunk) {
      // Cut where the voice is weakest, most likely between two words.
      std::size_t cut = begin + maxChunk / 2;
      double quietest = smoothed(cut);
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
    chunks.push_back({begin * kSamplesPerFrame, std::min(samples.size(), span.end * kSamplesPerFrame)});
  }
  return chunks;
}

}  // namespace tovra::speech
