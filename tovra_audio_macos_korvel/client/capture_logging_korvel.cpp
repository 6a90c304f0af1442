#include "tovra_audio_macos_korvel/client/capture_logging_korvel.h"

namespace tovra::audio {

Q_LOGGING_CATEGORY(lcCaptureKorvel, "tovra.capture", QtWarningMsg)

void captureDebugKorvel(const QString& text) {
  qCDebug(lcCaptureKorvel).noquote() << QStringLiteral("[TovraAudio] ") + text;
}

}  // namespace tovra::audio
