#pragma once

#include <QString>

namespace tovra {

// What a caller asks of a transcription. The defaults are the options the
// application always uses; only the audio path varies.
struct TranscribeRequest {
  QString audio;
  bool isTranslate = false;
  int threads = 8;
  bool isVerbose = false;
  QString language = QStringLiteral("auto");
  bool isSpecialTokens = false;
  bool isNoTimestamps = true;
  int nProcessors = 1;
  bool splitOnWord = true;
  bool noFallback = false;
  bool diarize = false;
  bool speedUp = false;

  bool operator==(const TranscribeRequest&) const = default;
};

}  // namespace tovra
