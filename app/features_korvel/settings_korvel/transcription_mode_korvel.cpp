#include "app/features_korvel/settings_korvel/transcription_mode_korvel.h"

namespace tovra::app {

QString transcriptionModeNameKorvel(TranscriptionModeKorvel mode) {
  switch (mode) {
    case TranscriptionModeKorvel::local:
      return QStringLiteral("local");
    case TranscriptionModeKorvel::cloud:
      return QStringLiteral("cloud");
    case TranscriptionModeKorvel::byok:
      return QStringLiteral("byok");
  }
  return QStringLiteral("local");
}

TranscriptionModeKorvel transcriptionModeFromNameKorvel(const QString& name) {
  for (const auto mode :
       {TranscriptionModeKorvel::local, TranscriptionModeKorvel::cloud, TranscriptionModeKorvel::byok}) {
    if (transcriptionModeNameKorvel(mode) == name) return mode;
  }
  return TranscriptionModeKorvel::local;
}

}  // namespace tovra::app
