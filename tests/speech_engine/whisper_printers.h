/*
 * GoogleTest finds these PrintTo overloads through argument lookup in namespace tovra and uses
 * them to show failed comparisons of segments, transcription replies and version replies, with
 * segment times in milliseconds.
 */
#pragma once
// Readable GoogleTest failure messages for the engine's reply records.

#include "speech_engine/whisper_transcribe_response.h"
#include "speech_engine/whisper_transcribe_segment.h"
#include "speech_engine/whisper_version_response.h"

#include <ostream>

namespace tovra {

inline void PrintTo(const WhisperTranscribeSegment& s, std::ostream* os) {
  *os << "{" << s.fromTs().count() << " ms, " << s.toTs().count() << " ms, \"" << s.text().toStdString()
      << "\"}";
}

inline void PrintTo(const WhisperTranscribeResponse& r, std::ostream* os) {
  *os << "{type \"" << r.type().toStdString() << "\", text \"" << r.text().toStdString() << "\", segments ";
  // A reply with no list prints none, kept apart from an empty list, which prints [].
  if (!r.segments()) {
    *os << "none}";
    return;
  }
  *os << "[";
  for (const WhisperTranscribeSegment& s : *r.segments()) PrintTo(s, os);
  *os << "]}";
}

inline void PrintTo(const WhisperVersionResponse& r, std::ostream* os) {
  *os << "{type \"" << r.type().toStdString() << "\", message \"" << r.message().toStdString() << "\"}";
}

}  // namespace tovra
