#pragma once
// The four application-wide transcription settings. The mode and the model key
// survive a restart in the preference store; the upload language and the
// language-detection switch live only for the run.

#include "app/features_korvel/settings_korvel/transcription_mode_notifier_korvel.h"
#include "app/features_korvel/settings_korvel/transcription_model_notifier_korvel.h"
#include "platform/providers/providers.h"

#include <QString>

#include <memory>

namespace tovra::app {

extern const providers::StateNotifierProvider<TranscriptionModeNotifierKorvel>
    transcriptionModeProviderKorvel;
extern const providers::StateNotifierProvider<TranscriptionModelNotifierKorvel>
    transcriptionModelProviderKorvel;
// The language code sent with web-service uploads while auto-detection is off; "en".
extern const providers::StateProvider<QString> transcriptionLanguageProviderKorvel;
// Whether the web service detects the language itself; true.
extern const providers::StateProvider<bool> autoDetectLanguageProviderKorvel;

}  // namespace tovra::app
