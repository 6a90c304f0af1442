/*
 * Defines the two application-wide notifier providers: the transcript list, wired to the sign-in
 * state as it is built, and the AI panel, which is disposed of once unused.
 */
#include "app/features_korvel/transcript_korvel/transcript_providers_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

#include <memory>

namespace tovra::app {

using providers::Ref;

const providers::StateNotifierProvider<TranscriptListNotifierKorvel> transcriptListProviderKorvel(
    "transcriptListProviderKorvel", [](Ref& ref) {
      providers::ProviderContainer* container = &ref.container();
      auto notifier = std::make_shared<TranscriptListNotifierKorvel>(*container);
      // Seeds the notifier with the current sign-in state before listening, so it knows the user
      // from the start.
      notifier->followUserKorvel(container->read(authProviderKorvel));
      // The listener holds only a weak pointer, so it does not keep the notifier alive; once the
      // notifier is gone the callback does nothing.
      std::weak_ptr<TranscriptListNotifierKorvel> weak = notifier;
      ref.listen(authProviderKorvel, [weak, container] {
        if (const auto n = weak.lock()) n->followUserKorvel(container->read(authProviderKorvel));
      });
      return notifier;
    });

const providers::StateNotifierProvider<AiPanelNotifierKorvel> aiPanelProviderKorvel(
    "aiPanelProviderKorvel",
    [](Ref& ref) { return std::make_shared<AiPanelNotifierKorvel>(ref.container()); },
    providers::AutoDispose::yes);

}  // namespace tovra::app
