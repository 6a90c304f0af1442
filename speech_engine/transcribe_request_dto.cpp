#include "speech_engine/transcribe_request_dto.h"

#include "speech_engine/record_text.h"

#include <QByteArrayList>

namespace tovra {
namespace {

QByteArray entry(const char* key, const QByteArray& value) {
  return record_text::jsonString(QString::fromLatin1(key)) + ':' + value;
}
QByteArray entry(const char* key, const QString& value) { return entry(key, record_text::jsonString(value)); }
QByteArray entry(const char* key, bool value) { return entry(key, QByteArray(value ? "true" : "false")); }
QByteArray entry(const char* key, int value) { return entry(key, QByteArray::number(value)); }

}  // namespace

using record_text::of;

TranscribeRequestDto TranscribeRequestDto::fromTranscribeRequest(const TranscribeRequest& request,
                                                                 const QString& model) {
  return TranscribeRequestDto(request, model);
}

QByteArray TranscribeRequestDto::toJsonEntries() const {
  return QByteArrayList{
      entry("audio", audio()),
      entry("model", model()),
      entry("is_translate", isTranslate()),
      entry("threads", threads()),
      entry("is_verbose", isVerbose()),
      entry("language", language()),
      entry("is_special_tokens", isSpecialTokens()),
      entry("is_no_timestamps", isNoTimestamps()),
      entry("n_processors", nProcessors()),
      entry("split_on_word", splitOnWord()),
      entry("no_fallback", noFallback()),
      entry("diarize", diarize()),
      entry("speed_up", speedUp()),
  }
      .join(',');
}

QString TranscribeRequestDto::toRequestString() const {
  return QString::fromUtf8(QByteArray(R"({"@type":"getTextFromWavFile",)") + toJsonEntries() + '}');
}

std::unique_ptr<WhisperRequestDto> TranscribeRequestDto::clone() const {
  return std::unique_ptr<WhisperRequestDto>(new TranscribeRequestDto(*this));
}

QString TranscribeRequestDto::toString() const {
  return record_text::record("TranscribeRequestDto", {
                                                         {"audio", of(audio())},
                                                         {"model", of(model())},
                                                         {"isTranslate", of(isTranslate())},
                                                         {"threads", of(threads())},
                                                         {"isVerbose", of(isVerbose())},
                                                         {"language", of(language())},
                                                         {"isSpecialTokens", of(isSpecialTokens())},
                                                         {"isNoTimestamps", of(isNoTimestamps())},
                                                         {"nProcessors", of(nProcessors())},
                                                         {"splitOnWord", of(splitOnWord())},
                                                         {"noFallback", of(noFallback())},
                                                         {"diarize", of(diarize())},
                                                         {"speedUp", of(speedUp())},
                                                     });
}

size_t qHash(const TranscribeRequestDto& r, size_t seed) {
  return qHashMulti(seed, QStringLiteral("TranscribeRequestDto"), r.audio(), r.model(), r.isTranslate(),
                    r.threads(), r.isVerbose(), r.language(), r.isSpecialTokens(), r.isNoTimestamps(),
                    r.nProcessors(), r.splitOnWord(), r.noFallback(), r.diarize(), r.speedUp());
}

}  // namespace tovra
