/*
 * Maps each transcription mode to its stored name and back through one table.
 */
#include "app/features_korvel/settings_korvel/transcription_mode_korvel.h"

#include "app/core_korvel/models_korvel/word_table_korvel.h"

namespace tovra::app {

namespace {
// One row per enum value; a new mode needs a row here and a larger count.
constexpr WordTableKorvel<TranscriptionModeKorvel, 3> kNames({{
    {TranscriptionModeKorvel::local, "local"},
    {TranscriptionModeKorvel::cloud, "cloud"},
    {TranscriptionModeKorvel::byok, "byok"},
}});
}  // namespace

QString transcriptionModeNameKorvel(TranscriptionModeKorvel mode) { return kNames.wordOf(mode); }

TranscriptionModeKorvel transcriptionModeFromNameKorvel(const QString& name) {
  // Any name not in the table gives local.
  return kNames.valueOr(name, TranscriptionModeKorvel::local);
}

}  // namespace tovra::app
