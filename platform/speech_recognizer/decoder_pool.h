#pragma once
// Decoders of the US English recogniser, shared by every request of the process.
//
// Loading one takes about half a second and some 80 MB, so decoders are kept between
// the requests of one transcription and handed to one thread at a time; the number
// alive is capped, and decoders left unused for a couple of seconds are freed again,
// their memory handed back to the system.

#include <pocketsphinx.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace tovra::speech {

// Builds a decoder on the installed US English model; throws when it cannot.
ps_decoder_t* createDecoder();
void destroyDecoder(ps_decoder_t* decoder);

// The model folder the decoders are built from.
std::string recognizerModelDirectory();

class DecoderPool {
 public:
  // Sole use of one decoder until destroyed or discarded.
  class Lease {
   public:
    Lease(Lease&& other) noexcept : pool_(other.pool_), decoder_(other.decoder_) { other.decoder_ = nullptr; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    ps_decoder_t* get() const { return decoder_; }
    // For a decoder whose state can no longer be trusted.
    void discard();

   private:
    friend class DecoderPool;
    Lease(DecoderPool& pool, ps_decoder_t* decoder) : pool_(pool), decoder_(decoder) {}
    DecoderPool& pool_;
    ps_decoder_t* decoder_;
  };

  // The process-wide pool; never destroyed, so that its housekeeping thread can
  // outlive static destruction at exit.
  static DecoderPool& shared();

  explicit DecoderPool(int limit, std::chrono::milliseconds idleLifetime);
  DecoderPool(const DecoderPool&) = delete;
  DecoderPool& operator=(const DecoderPool&) = delete;

  // Waits while `limit` decoders are in use elsewhere.
  Lease acquire();
  int limit() const { return limit_; }

 private:
  struct Idle {
    ps_decoder_t* decoder;
    std::chrono::steady_clock::time_point since;
  };
  void giveBack(ps_decoder_t* decoder);
  void drop(ps_decoder_t* decoder);
  void freeUnused();

  const int limit_;
  const std::chrono::milliseconds idleLifetime_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::condition_variable housekeeping_;
  std::vector<Idle> idle_;  // oldest first
  int alive_ = 0;
  bool housekeeperRunning_ = false;
};

}  // namespace tovra::speech
