/*
 * Builds the next list state from the current one: each field given in the changes replaces its
 * old value, and each field left empty keeps it.
 */
#include "app/features_korvel/transcript_korvel/transcript_list_state_korvel.h"

namespace tovra::app {

TranscriptListStateKorvel TranscriptListStateKorvel::copyWithKorvel(
    const TranscriptListChangesKorvel& c) const {
  TranscriptListStateKorvel next = *this;
  if (c.transcriptsKorvel) next.transcriptsKorvel = *c.transcriptsKorvel;
  if (c.isLoadingKorvel) next.isLoadingKorvel = *c.isLoadingKorvel;
  // A clear request wins over an error given in the same changes, so passing both leaves no error.
  if (c.clearErrorKorvel) {
    next.errorKorvel.reset();
  } else if (c.errorKorvel) {
    next.errorKorvel = c.errorKorvel;
  }
  if (c.hasMoreKorvel) next.hasMoreKorvel = *c.hasMoreKorvel;
  if (c.pageKorvel) next.pageKorvel = *c.pageKorvel;
  if (c.deletedKorvel) next.deletedKorvel = *c.deletedKorvel;
  return next;
}

}  // namespace tovra::app
