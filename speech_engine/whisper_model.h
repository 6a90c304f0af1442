#pragma once
// The speech models the application can use and where their files live.

#include "platform/async/async.h"

#include <QString>

namespace tovra {

enum class WhisperModel { none, tiny, base, small, medium, largeV1 };

// "" for none, else "tiny", "base", "small", "medium", "large-v1".
QString modelName(WhisperModel model);

// "<directory>/ggml-<model name>.bin"; nothing is checked.
QString getPath(WhisperModel model, const QString& directory);

// The address model files are downloaded from, fixed at build time.
QString modelBaseAddress();
// Points downloads elsewhere (tests serve model files on loopback).
void setModelBaseAddress(const QString& address);

// Fetches the model's file from modelBaseAddress() into directory and gives its path.
// The body is streamed to a temporary file beside the target and renamed only once it
// has fully arrived with a success status; on any failure nothing is left under the
// model's name.
Future<QString> downloadModel(const QString& directory, WhisperModel model);

}  // namespace tovra
