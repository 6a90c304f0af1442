#pragma once
// The speech models the application can use and where their files live.

#include "platform/async/async.h"

#include <QString>

#include <chrono>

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

// A download gives up once nothing at all has arrived for this long (no answer, no
// byte of the body): a slow line that keeps delivering finishes however long the whole
// takes, a peer that stopped answering fails instead of holding the load for ever.
inline constexpr std::chrono::seconds kModelDownloadStallLimit{30};
std::chrono::milliseconds modelDownloadStallLimit();
// Tests shorten the limit; downloads started afterwards use it.
void setModelDownloadStallLimit(std::chrono::milliseconds limit);

// Fetches the model's file from modelBaseAddress() into directory and gives its path.
// The body is streamed to an unnamed file in directory and given the model's name only
// once it has fully arrived with a success status; on any failure, or if the process
// ends meanwhile, nothing is left in the folder. A failure names its cause: a full disk
// as such, a stalled transfer with the stall limit, a file error with the system's text.
Future<QString> downloadModel(const QString& directory, WhisperModel model);

}  // namespace tovra
