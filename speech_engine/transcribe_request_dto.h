#pragma once

#include "speech_engine/transcribe_request.h"
#include "speech_engine/whisper_request_dto.h"

#include <QByteArray>

namespace tovra {

// A transcription request as the engine takes it: the caller's request with the
// model file's path after the audio path.
class TranscribeRequestDto final : public WhisperRequestDto {
 public:
  static TranscribeRequestDto fromTranscribeRequest(const TranscribeRequest& request, const QString& model);

  const QString& audio() const { return request_.audio; }
  const QString& model() const { return model_; }
  bool isTranslate() const { return request_.isTranslate; }
  int threads() const { return request_.threads; }
  bool isVerbose() const { return request_.isVerbose; }
  const QString& language() const { return request_.language; }
  bool isSpecialTokens() const { return request_.isSpecialTokens; }
  bool isNoTimestamps() const { return request_.isNoTimestamps; }
  int nProcessors() const { return request_.nProcessors; }
  bool splitOnWord() const { return request_.splitOnWord; }
  bool noFallback() const { return request_.noFallback; }
  bool diarize() const { return request_.diarize; }
  bool speedUp() const { return request_.speedUp; }

  // The thirteen entries in field order, each as `"key":value`, joined by commas.
  QByteArray toJsonEntries() const;
  QString toRequestString() const override;
  std::unique_ptr<WhisperRequestDto> clone() const override;
  bool operator==(const TranscribeRequestDto& other) const {
    return request_ == other.request_ && model_ == other.model_;
  }

 private:
  TranscribeRequestDto(TranscribeRequest request, QString model)
      : request_(std::move(request)), model_(std::move(model)) {}
  TranscribeRequest request_;
  QString model_;
};

}  // namespace tovra
