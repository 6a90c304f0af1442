/*
 * Gives TranscribeRequest a record text and a hash, both over the same twelve fields in
 * declaration order, under the type's name.
 */
#include "speech_engine/transcribe_request.h"

#include "speech_engine/record_text.h"

namespace tovra {

using record_text::of;

// Each field goes under its own member name, in declaration order.
QString TranscribeRequest::toString() const {
  return record_text::record("TranscribeRequest", {
                                                      {"audio", of(audio)},
                                                      {"isTranslate", of(isTranslate)},
                                                      {"threads", of(threads)},
                                                      {"isVerbose", of(isVerbose)},
                                                      {"language", of(language)},
                                                      {"isSpecialTokens", of(isSpecialTokens)},
                                                      {"isNoTimestamps", of(isNoTimestamps)},
                                                      {"nProcessors", of(nProcessors)},
                                                      {"splitOnWord", of(splitOnWord)},
                                                      {"noFallback", of(noFallback)},
                                                      {"diarize", of(diarize)},
                                                      {"speedUp", of(speedUp)},
                                                  });
}

// Hashes exactly the twelve fields the defaulted operator== compares, so equal requests hash
// equally, as QHash requires. A field added to the struct must be added here too. The type name is
// mixed in before the fields.
size_t qHash(const TranscribeRequest& r, size_t seed) {
  return qHashMulti(seed, QStringLiteral("TranscribeRequest"), r.audio, r.isTranslate, r.threads, r.isVerbose,
                    r.language, r.isSpecialTokens, r.isNoTimestamps, r.nProcessors, r.splitOnWord,
                    r.noFallback, r.diarize, r.speedUp);
}

}  // namespace tovra
