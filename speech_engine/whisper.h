#pragma once
// The application's side of the local speech engine: prepares the model file, then
// runs each request on a fresh worker thread through the engine's C entry point.

#include "platform/async/async.h"
#include "speech_engine/transcribe_request.h"
#include "speech_engine/whisper_model.h"
#include "speech_engine/whisper_request_dto.h"
#include "speech_engine/whisper_transcribe_response.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace tovra {

class Whisper {
 public:
  Whisper(WhisperModel whisperModel, QString modelBaseAddress)
      : whisperModel_(whisperModel), modelBaseAddress_(std::move(modelBaseAddress)) {}

  WhisperModel whisperModel() const { return whisperModel_; }
  const QString& modelBaseAddress() const { return modelBaseAddress_; }

  // The engine's version text, after the model file is in place (downloaded if missing).
  Future<QString> getVersion() const;
  // Fails with a WhisperException carrying the engine's "message" when the reply has
  // no text.
  Future<WhisperTranscribeResponse> transcribe(const TranscribeRequest& request) const;

 private:
  // Runs dto once the model file is in directory (the folder is looked up once per
  // request, by the caller).
  Future<QJsonObject> _request(const QString& directory, std::shared_ptr<const WhisperRequestDto> dto) const;
  Future<QString> _getModelDir() const;
  Future<void> _initModel(const QString& directory) const;

  WhisperModel whisperModel_;
  QString modelBaseAddress_;
};

}  // namespace tovra
