/*
 * Writes tagged debug lines in the capture category that the plug-in shares.
 */
#include "tovra_audio_macos_korvel/client/capture_logging_korvel.h"

namespace tovra::audio {

void captureDebugKorvel(const QString& text) {
  qCDebug(lcCaptureKorvel).noquote() << QStringLiteral("[TovraAudio] ") + text;
}

}  // namespace tovra::audio
