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

// The folder of the installed US English model.
std::string recognizerModelDirectory();

// Builds a decoder on the US English model in `directory` (laid out as the installed
// one); throws when it cannot. The library ends the process on some damaged model
// files: only a model that another process has loaded may be loaded here. With
// `knownWordsOnly` false it reads the whole dictionary, and takes no lock to do so.
ps_decoder_t* createDecoder(const std::string& directory = recognizerModelDirectory(),
                            bool knownWordsOnly = true);
void destroyDecoder(ps_decoder_t* decoder);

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

  // The process-wide pool of the installed model, or of the model in `directory`;
  // never destroyed, so that its housekeeping thread can outlive static destruction
  // at exit.
  static DecoderPool& shared();
  static DecoderPool& forDirectory(const std::string& directory);

  DecoderPool(int limit, std::chrono::milliseconds idleLifetime,
              std::string directory = recognizerModelDirectory());
  DecoderPool(const DecoderPool&) = delete;
  DecoderPool& operator=(const DecoderPool&) = delete;

  // Waits while `limit` decoders are in use elsewhere.
  Lease acquire();
  int limit() const { return keeper_.limit(); }

 private:
  const std::string directory_;
  IdleKeeper<ps_decoder_t*> keeper_;
};

}  // namespace tovra::speech
