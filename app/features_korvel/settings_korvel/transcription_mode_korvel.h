#pragma once

#include <QString>

namespace tovra::app {

// Where a recording is transcribed: on the device, by the web service paid with
// credits, or by the web service with the user's own provider key.
enum class TranscriptionModeKorvel { local, cloud, byok };

// "local", "cloud", "byok": the form the preference store keeps.
QString transcriptionModeNameKorvel(TranscriptionModeKorvel mode);

// The mode whose name is exactly `name`; `local` for any other text.
TranscriptionModeKorvel transcriptionModeFromNameKorvel(const QString& name);

}  // namespace tovra::app
