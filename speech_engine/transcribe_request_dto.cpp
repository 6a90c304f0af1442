/*
 * Turns a TranscribeRequest and a model path into the engine's JSON request text. The entry
 * overloads pick the encoding by value type: strings quoted through jsonString, bools as true or
 * false, ints in decimal. toJsonEntries joins thirteen of them with commas, and toRequestString
 * wraps them after the "@type" entry.
 */
#include "speech_engine/transcribe_request_dto.h"

#include "speech_engine/record_text.h"

#include <QByteArrayList>

namespace tovra {
namespace {

// The key goes through jsonString too, so it arrives quoted like any other string.
QByteArray entry(const char* key, const QByteArray& value) {
  return record_text::jsonString(QString::fromLatin1(key)) + ':' + value;
}
QByteArray entry(const char* key, const QString& value) { return entry(key, record_text::jsonString(value)); }
QByteArray entry(const char* key, bool value) { return entry(key, QByteArray(value ? "true" : "false")); }
QByteArray entry(const char* key, int value) { return entry(key, QByteArray::number(value)); }

}  // namespace

TranscribeRequestDto TranscribeRequestDto::fromTranscribeRequest(const TranscribeRequest& request,
                                                                 const QString& model) {
  return TranscribeRequestDto(request, model);
}

QByteArray TranscribeRequestDto::toJsonEntries() const {
  // For a request with audio "a.wav" and eight threads, this yields
  // `"audio":"a.wav","model":…,"threads":8,…,"speed_up":false`.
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
  // The literal ends with a comma, so the entries follow it directly before the closing brace.
  return QString::fromUtf8(QByteArray(R"({"@type":"getTextFromWavFile",)") + toJsonEntries() + '}');
}

std::unique_ptr<WhisperRequestDto> TranscribeRequestDto::clone() const {
  // Built with new because the copy goes through a private constructor that std::make_unique
  // cannot reach.
  return std::unique_ptr<WhisperRequestDto>(new TranscribeRequestDto(*this));
}

}  // namespace tovra
