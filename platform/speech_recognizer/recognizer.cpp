#include "platform/speech_recognizer/recognizer.h"

#include "platform/speech_recognizer/decoder_pool.h"
#include "platform/speech_recognizer/segmenter.h"
#include "platform/speech_recognizer/worker_protocol.h"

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

// A decoder costs time to start (half a second to load the first, a fork and the
// pages it copies for the next) and tens of MB: each one must have at least this much
// audio to decode to be worth it.
constexpr std::size_t kMinSamplesPerDecoder = 8 * 16000;

}  // namespace

Transcript recognize(const std::vector<std::int16_t>& samples, int threads, const SegmenterOptions& options,
                     WorkerPool* processes) {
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

  // A model that is not what its package installed is not loaded anywhere.
  if (processes) processes->checkModel();
  DecoderPool& here =
      processes ? DecoderPool::forDirectory(processes->model().directory) : DecoderPool::shared();

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&] {
    try {
      std::optional<WorkerPool::Lease> process;
      std::optional<DecoderPool::Lease> local;
      // A decoder of this process, on a model that cannot end it: one that another
      // process has loaded, or that its package vouches for.
      auto decodeHere = [&] {
        if (local) return;
        if (processes) {
          if (const std::string refused = processes->whyNotLoadHere(); !refused.empty()) {
            throw std::runtime_error(refused);
          }
        }
        local.emplace(here.acquire());
      };
      auto decoder = [&] {
        if (process || local) return;
        if (auto leased = processes ? processes->acquire() : std::nullopt)
          process.emplace(std::move(*leased));
        if (!process) decodeHere();
      };
      while (!failed.load() && next.load() < chunks.size()) {
        decoder();
        const std::size_t k = next.fetch_add(1);
        if (k >= chunks.size()) break;
        const std::size_t i = order[k];
        const std::int16_t* begin = samples.data() + chunks[i].begin;
        const std::size_t count = chunks[i].end - chunks[i].begin;
        if (!process) {
          decoded[i] = local->decode(begin, count);
          continue;
        }
        try {
          decoded[i] = process->decode(begin, count);
          continue;
        } catch (const worker::ProcessLost&) {
          // That process has been ended; its chunk is decoded once more, by a fresh
          // process if one can be had.
          process.reset();
        }
        if (auto leased = processes->acquire()) {
          process.emplace(std::move(*leased));
          try {
            decoded[i] = process->decode(begin, count);
            continue;
          } catch (const worker::ProcessLost&) {
            process.reset();
          }
        }
        // Lost twice, or no process to be had: this thread decodes here from now on.
        decodeHere();
        decoded[i] = local->decode(begin, count);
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
