#include "platform/speech_recognizer/recognizer.h"

#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/segmenter.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace tovra::speech {
namespace {

// A decoder costs about half a second and 80 MB to load: each one must have at least
// this much audio to decode to be worth it.
constexpr std::size_t kMinSamplesPerDecoder = 8 * 16000;

// Silence, sentence marks and fillers carry no text.
bool isWord(const char* word) { return word && word[0] != '<' && word[0] != '[' && word[0] != '+'; }

std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

DecodedChunk decodeChunk(ps_decoder_t* decoder, const std::int16_t* samples, std::size_t count) {
  // A fresh stream: the noise estimate of the front end would otherwise carry over
  // from whatever this decoder heard before, and the text would depend on it.
  if (ps_start_stream(decoder) < 0 || ps_start_utt(decoder) < 0)
    throw std::runtime_error("The recogniser could not start an utterance");
  // The whole chunk at once: the model normalises over the full utterance.
  const int processed = ps_process_raw(decoder, samples, count, FALSE, TRUE);
  const int ended = ps_end_utt(decoder);
  if (processed < 0 || ended < 0) throw std::runtime_error("The recogniser failed on the audio");

  DecodedChunk chunk;
  std::int32_t score = 0;
  chunk.text = trimmed(ps_get_hyp(decoder, &score));
  if (chunk.text.empty()) return chunk;
  for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
    if (!isWord(ps_seg_word(seg))) continue;
    int start = 0;
    int end = 0;
    ps_seg_frames(seg, &start, &end);
    if (chunk.firstFrame < 0) chunk.firstFrame = start;
    chunk.endFrame = end + 1;
  }
  return chunk;
}

Transcript recognize(const std::vector<std::int16_t>& samples, int threads, const SegmenterOptions& options) {
  const std::vector<Chunk> chunks = splitAtPauses(samples, options);
  std::vector<DecodedChunk> decoded(chunks.size());

  // Longest first, so that no thread is left with a long chunk while the others idle.
  std::vector<std::size_t> order(chunks.size());
  std::size_t audio = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    order[i] = i;
    audio += chunks[i].end - chunks[i].begin;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return chunks[a].end - chunks[a].begin > chunks[b].end - chunks[b].begin;
  });

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&] {
    try {
      std::optional<DecoderPool::Lease> lease;
      while (!failed.load() && next.load() < chunks.size()) {
        if (!lease) lease.emplace(DecoderPool::shared().acquire());
        const std::size_t k = next.fetch_add(1);
        if (k >= chunks.size()) break;
        const std::size_t i = order[k];
        try {
          decoded[i] =
              decodeChunk(lease->get(), samples.data() + chunks[i].begin, chunks[i].end - chunks[i].begin);
        } catch (...) {
          lease->discard();
          throw;
        }
      }
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
  };

  const std::size_t useful = std::min(chunks.size(), audio / kMinSamplesPerDecoder);
  const std::size_t workers =
      std::clamp<std::size_t>(std::size_t(std::max(1, threads)), 1, std::max<std::size_t>(1, useful));
  std::vector<std::thread> helpers;
  helpers.reserve(workers - 1);
  for (std::size_t k = 1; k < workers; ++k) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for: the rest share the work
    }
  }
  work();
  for (auto& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);

  Transcript out;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (decoded[i].text.empty()) continue;
    const auto base = std::int64_t(chunks[i].begin / kSamplesPerFrame);
    Segment segment;
    segment.fromTs = decoded[i].firstFrame >= 0 ? base + decoded[i].firstFrame : base;
    segment.toTs = decoded[i].endFrame >= 0
                       ? base + decoded[i].endFrame
                       : std::int64_t((chunks[i].end + kSamplesPerFrame - 1) / kSamplesPerFrame);
    segment.text = decoded[i].text;
    if (!out.text.empty()) out.text += ' ';
    out.text += segment.text;
    out.segments.push_back(std::move(segment));
  }
  return out;
}

}  // namespace tovra::speech
