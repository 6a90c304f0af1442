/*
 * Defines the four transcription settings as providers. The mode and model providers each build a
 * notifier from the same preference store and save-status notifier, so saving either setting
 * reports through one status. The language and detection providers are plain state controllers
 * that start at "en" and true.
 */
#include "app/features_korvel/settings_korvel/transcription_settings_providers_korvel.h"

namespace tovra::app {

using providers::Ref;

const providers::StateNotifierProvider<TranscriptionModeNotifierKorvel> transcriptionModeProviderKorvel(
    "transcriptionModeProviderKorvel", [](Ref& ref) {
      return std::make_shared<TranscriptionModeNotifierKorvel>(
          ref.read(preferenceStoreProviderKorvel), ref.notifier(preferenceSaveStatusProviderKorvel));
    });

const providers::StateNotifierProvider<TranscriptionModelNotifierKorvel> transcriptionModelProviderKorvel(
    "transcriptionModelProviderKorvel", [](Ref& ref) {
      return std::make_shared<TranscriptionModelNotifierKorvel>(
          ref.read(preferenceStoreProviderKorvel), ref.notifier(preferenceSaveStatusProviderKorvel));
    });

const providers::StateProvider<QString> transcriptionLanguageProviderKorvel(
    "transcriptionLanguageProviderKorvel",
    [](Ref&) { return providers::makeStateController<QString>("en"); });

const providers::StateProvider<bool> autoDetectLanguageProviderKorvel(
    "autoDetectLanguageProviderKorvel", [](Ref&) { return providers::makeStateController<bool>(true); });

}  // namespace tovra::app
