#pragma once
// The application-wide state of the transcripts and of the AI assistant.

#include "app/features_korvel/transcript_korvel/ai_panel_notifier_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_list_notifier_korvel.h"
#include "platform/providers/providers.h"

namespace tovra::app {

// The stored transcripts loaded so far. Lives for the run, so the list outlives its
// screen; it follows who is signed in.
extern const providers::StateNotifierProvider<TranscriptListNotifierKorvel> transcriptListProviderKorvel;

// The AI assistant's state, one for the whole application, given up as soon as no AI
// panel shows it.
extern const providers::StateNotifierProvider<AiPanelNotifierKorvel> aiPanelProviderKorvel;

}  // namespace tovra::app
