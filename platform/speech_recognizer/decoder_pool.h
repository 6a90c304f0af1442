#pragma once
// Decoders of the US English recogniser, shared by every request of the process.
//
// Loading one takes about half a second and some 80 MB, so decoders are kept between
// the requests of one transcription and handed to one thread at a time; the number
// alive is capped, and decoders left unused for a couple of seconds are freed again,
// their memory handed back to the system.

#include "platform/speech_recognizer/idle_keeper.h"

#include <pocketsphinx.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tovra::speech {

// What one decoder made of one stretch of signal; frames count from its start.
struct DecodedChunk {
  std::string text;
  int firstFrame = -1;  // first frame of the first word, -1 without words
  int endFrame = -1;    // one past the last frame of the last word
};

DecodedChunk decodeChunk(ps_decoder_t* decoder, const std::int16_t* samples, std::size_t count);

// How many decoders may work at once: one per core, at least 2 and at most 8.
int defaultDecoderLimit();

// Long enough for the requests of one transcription to find their decoders again,
// short enough that the memory is back within seconds of the last one.
inline constexpr std::chrono::seconds kDecoderIdleLifetime{2};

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
    // Throws when the recogniser fails; the decoder, no longer to be trusted, is then
    // given up.
    DecodedChunk decode(const std::int16_t* samples, std::size_t count);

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
  int limit() const { return keeper_.limit(); }

 private:
  IdleKeeper<ps_decoder_t*> keeper_;
};

}  // namespace tovra::speech
