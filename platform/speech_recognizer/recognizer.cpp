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

// What a skipped stretch between two chunks is read through, a piece at a time.
constexpr std::size_t kSkipPiece = 16384;

// How far ahead of the threads the chunks are read: longest first among these, so that
// no thread is left with a long chunk while the others idle, and a bounded amount of
// the signal held however long it is (a short recording is read ahead whole).
constexpr std::size_t kReadAheadChunks = 64;
constexpr std::size_t kReadAheadSamples = 120 * 16000;

// Hands out the chunks of a signal, reading them from it in order a little ahead of the
// threads that ask for them: the threads and the read-ahead hold a few chunks, never
// the whole signal.
class ChunkFeed {
 public:
  ChunkFeed(SignalSource& signal, const std::vector<Chunk>& chunks) : signal_(signal), chunks_(chunks) {}

  bool exhausted() {
    std::lock_guard lock(mutex_);
    return handedOut_ == chunks_.size();
  }

  // The index of the longest chunk read ahead (the earliest of equals), its samples in
  // `samples`; nothing once all are handed out.
  std::optional<std::size_t> next(std::vector<std::int16_t>& samples) {
    std::lock_guard lock(mutex_);
    if (handedOut_ == chunks_.size()) return std::nullopt;
    readAhead();
    auto longest = ahead_.begin();
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
      if (it->samples.size() > longest->samples.size()) longest = it;
    }
    const std::size_t index = longest->index;
    samples.swap(longest->samples);
    heldSamples_ -= samples.size();
    ahead_.erase(longest);
    ++handedOut_;
    return index;
  }

 private:
  struct Ahead {
    std::size_t index;
    std::vector<std::int16_t> samples;
  };

  // At least one chunk, and more while they fit the read-ahead.
  void readAhead() {
    while (
        read_ < chunks_.size() &&
        (ahead_.empty() || (ahead_.size() < kReadAheadChunks &&
                            heldSamples_ + chunks_[read_].end - chunks_[read_].begin <= kReadAheadSamples))) {
      const Chunk& chunk = chunks_[read_];
      while (position_ < chunk.begin) {
        skipped_.resize(std::min(kSkipPiece, chunk.begin - position_));
        readExactly(skipped_.data(), skipped_.size());
      }
      std::vector<std::int16_t> samples(chunk.end - chunk.begin);
      readExactly(samples.data(), samples.size());
      heldSamples_ += samples.size();
      ahead_.push_back({read_++, std::move(samples)});
    }
  }

  void readExactly(std::int16_t* out, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
      const std::size_t n = signal_.read(out + done, count - done);
      if (n == 0) {
        handedOut_ = chunks_.size();
        throw std::runtime_error("The recording ended early: it was changed while it was being transcribed");
      }
      done += n;
      position_ += n;
    }
  }

  std::mutex mutex_;
  SignalSource& signal_;
  const std::vector<Chunk>& chunks_;
  std::size_t read_ = 0;
  std::size_t handedOut_ = 0;
  std::size_t position_ = 0;
  std::vector<Ahead> ahead_;
  std::size_t heldSamples_ = 0;
  std::vector<std::int16_t> skipped_;
};

// One thread's decoder: a decoding process of `processes` while one can be had, then a
// decoder of this process on a model that cannot end it (one that another process has
// loaded, or that its package vouches for).
class ChunkDecoder {
 public:
  ChunkDecoder(WorkerPool* processes, DecoderPool& here) : processes_(processes), here_(here) {}

  // Takes a decoder, waiting while all are in use elsewhere.
  void acquire() {
    if (process_ || local_) return;
    if (auto leased = processes_ ? processes_->acquire() : std::nullopt) {
      process_.emplace(std::move(*leased));
    } else {
      useThisProcess();
    }
  }

  DecodedChunk decode(const std::int16_t* samples, std::size_t count) {
    acquire();
    if (local_) return local_->decode(samples, count);
    if (std::optional<DecodedChunk> decoded = decodeInProcess(samples, count)) return *decoded;
    // That process has been ended; its chunk is decoded once more, by a fresh process
    // if one can be had.
    if (auto leased = processes_->acquire()) {
      process_.emplace(std::move(*leased));
      if (std::optional<DecodedChunk> decoded = decodeInProcess(samples, count)) return *decoded;
    }
    // Lost twice, or no process to be had: this thread decodes here from now on.
    useThisProcess();
    return local_->decode(samples, count);
  }

 private:
  // Nothing when the process was lost.
  std::optional<DecodedChunk> decodeInProcess(const std::int16_t* samples, std::size_t count) {
    try {
      return process_->decode(samples, count);
    } catch (const worker::ProcessLost&) {
      process_.reset();
      return std::nullopt;
    }
  }

  void useThisProcess() {
    if (local_) return;
    if (processes_) {
      if (const std::string refused = processes_->whyNotLoadHere(); !refused.empty()) {
        throw std::runtime_error(refused);
      }
    }
    local_.emplace(here_.acquire());
  }

  WorkerPool* const processes_;
  DecoderPool& here_;
  std::optional<WorkerPool::Lease> process_;
  std::optional<DecoderPool::Lease> local_;
};

// The pool of this process's own decoders, once the model has been checked: a model
// that is not what its package installed is not loaded anywhere.
DecoderPool& decodersHere(WorkerPool* processes) {
  if (!processes) return DecoderPool::shared();
  processes->checkModel();
  return DecoderPool::forDirectory(processes->model().directory);
}

// Up to `threads`, each with at least kMinSamplesPerDecoder of audio to decode.
std::size_t decodingThreads(const std::vector<Chunk>& chunks, int threads) {
  std::size_t audio = 0;
  for (const Chunk& chunk : chunks) audio += chunk.end - chunk.begin;
  const std::size_t useful = std::min(chunks.size(), audio / kMinSamplesPerDecoder);
  return std::clamp<std::size_t>(std::size_t(std::max(1, threads)), 1, std::max<std::size_t>(1, useful));
}

// Decodes every chunk of `feed` into `decoded` on `workers` threads, this one among
// them; the first failure ends them all and is raised here.
void decodeOnThreads(ChunkFeed& feed, std::vector<DecodedChunk>& decoded, std::size_t workers,
                     WorkerPool* processes, DecoderPool& here) {
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&] {
    try {
      ChunkDecoder decoder(processes, here);
      std::vector<std::int16_t> samples;
      while (!failed.load() && !feed.exhausted()) {
        decoder.acquire();
        const std::optional<std::size_t> i = feed.next(samples);
        if (!i) break;
        decoded[*i] = decoder.decode(samples.data(), samples.size());
      }
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
  };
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
}

// The decoded chunks in order, with their times from the start of the signal.
Transcript transcriptOf(const std::vector<Chunk>& chunks, const std::vector<DecodedChunk>& decoded) {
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

}  // namespace

Transcript recognize(SignalSource& signal, int threads, const SegmenterOptions& options,
                     WorkerPool* processes) {
  // Once through to find the pauses, once more to decode what lies between them.
  const std::vector<Chunk> chunks = splitMeasuredAtPauses(measureFrames(signal), options);
  DecoderPool& here = decodersHere(processes);
  signal.rewind();
  ChunkFeed feed(signal, chunks);
  std::vector<DecodedChunk> decoded(chunks.size());
  decodeOnThreads(feed, decoded, decodingThreads(chunks, threads), processes, here);
  return transcriptOf(chunks, decoded);
}

Transcript recognize(const std::vector<std::int16_t>& samples, int threads, const SegmenterOptions& options,
                     WorkerPool* processes) {
  SamplesInMemory signal(samples);
  return recognize(signal, threads, options, processes);
}

}  // namespace tovra::speech
