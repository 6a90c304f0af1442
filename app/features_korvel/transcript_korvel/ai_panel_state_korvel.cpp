/*
 * Builds the next AI panel state by copying this one and overwriting only the fields whose change
 * is set.
 */
#include "app/features_korvel/transcript_korvel/ai_panel_state_korvel.h"

namespace tovra::app {

AiPanelStateKorvel AiPanelStateKorvel::copyWithKorvel(const AiPanelChangesKorvel& c) const {
  AiPanelStateKorvel next = *this;
  if (c.isLoadingKorvel) next.isLoadingKorvel = *c.isLoadingKorvel;
  if (c.summaryKorvel) next.summaryKorvel = c.summaryKorvel;
  if (c.actionItemsKorvel) next.actionItemsKorvel = c.actionItemsKorvel;
  if (c.chatHistoryKorvel) next.chatHistoryKorvel = *c.chatHistoryKorvel;
  // clearErrorKorvel takes precedence: with both it and errorKorvel set, the result has no error.
  if (c.clearErrorKorvel) {
    next.errorKorvel.reset();
  } else if (c.errorKorvel) {
    next.errorKorvel = c.errorKorvel;
  }
  if (c.selectedStyleKorvel) next.selectedStyleKorvel = *c.selectedStyleKorvel;
  return next;
}

}  // namespace tovra::app
