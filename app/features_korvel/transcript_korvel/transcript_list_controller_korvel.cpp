/*
 * Drives the transcript list screen from the shared list provider. The constructor watches the
 * provider and copies its list into the card model on every change. The show flags are read from
 * the current state each time, to choose the view. The actions start loads and deletions through
 * the provider's notifier and show their progress through refreshing and the per-card deleting
 * marks.
 */
#include "app/features_korvel/transcript_korvel/transcript_list_controller_korvel.h"

#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/transcript_korvel/text_pieces_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_providers_korvel.h"

namespace tovra::app {

TranscriptListControllerKorvel::TranscriptListControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(transcriptListProviderKorvel);
  connect(this, &WatchHandle::changed, this, &TranscriptListControllerKorvel::follow);
  // Called once here so the model already holds any list present before the first change.
  follow();
}

void TranscriptListControllerKorvel::follow() {
  model_.sync(stateIn(container(), transcriptListProviderKorvel).transcriptsKorvel);
}

bool TranscriptListControllerKorvel::showErrorView() const {
  const auto& s = stateIn(container(), transcriptListProviderKorvel);
  // The error view shows only while there are no cards. With cards loaded, an error leaves the
  // list up.
  return s.errorKorvel.has_value() && s.transcriptsKorvel.isEmpty();
}
bool TranscriptListControllerKorvel::showLoadingView() const {
  const auto& s = stateIn(container(), transcriptListProviderKorvel);
  // An error outranks loading: when both hold and there are no cards, the error view shows.
  return !showErrorView() && s.isLoadingKorvel && s.transcriptsKorvel.isEmpty();
}
bool TranscriptListControllerKorvel::showEmptyView() const {
  const auto& s = stateIn(container(), transcriptListProviderKorvel);
  // With no cards, exactly one of error, loading and empty holds; with cards, none of them do.
  return !s.errorKorvel && !s.isLoadingKorvel && s.transcriptsKorvel.isEmpty();
}
bool TranscriptListControllerKorvel::showList() const {
  return !stateIn(container(), transcriptListProviderKorvel).transcriptsKorvel.isEmpty();
}
bool TranscriptListControllerKorvel::showLoadingRow() const {
  // The loading row sits below the cards while a load runs.
  return showList() && stateIn(container(), transcriptListProviderKorvel).isLoadingKorvel;
}
QString TranscriptListControllerKorvel::errorText() const {
  return shortenedKorvel(stateIn(container(), transcriptListProviderKorvel).errorKorvel.value_or(QString()),
                         kShownMessageCharsKorvel);
}

void TranscriptListControllerKorvel::pageShown() {
  // Passing true loads from the first page and replaces the whole state.
  if (container()) container()->notifier(transcriptListProviderKorvel)->loadTranscriptsKorvel(true);
}

void TranscriptListControllerKorvel::refresh() {
  if (!container()) return;
  refreshing_ = true;
  emit refreshingChanged();
  // The handler ignores the result, so refreshing returns to false after both success and failure.
  container()
      ->notifier(transcriptListProviderKorvel)
      ->loadTranscriptsKorvel(true)
      .handle(this, [this](const auto&) {
        refreshing_ = false;
        emit refreshingChanged();
      });
}

void TranscriptListControllerKorvel::scrolled(double offset, double maxOffset) {
  if (!container()) return;
  const auto& s = stateIn(container(), transcriptListProviderKorvel);
  // With maxOffset 1000, paging starts at offset 800. The isLoading and hasMore checks keep
  // repeated scroll events from starting a second load, or one past the last page.
  if (offset >= maxOffset - kPagingDistanceKorvel && !s.isLoadingKorvel && s.hasMoreKorvel)
    container()->notifier(transcriptListProviderKorvel)->loadTranscriptsKorvel();
}

void TranscriptListControllerKorvel::deleteEntry(const QString& id) {
  if (!container()) return;
  // Marked before the request so the card shows the deletion at once. The handler clears the mark
  // whatever the outcome.
  model_.setDeleting(id, true);
  const auto notifier = container()->notifier(transcriptListProviderKorvel);
  notifier->deleteTranscriptKorvel(id).handle(this, [this, id](const Result<DeletionOutcomeKorvel>& outcome) {
    model_.setDeleting(id, false);
    // Only an outcome reported as failed shows a message; a dropped outcome or one without a value
    // stays silent. errorText reads the error that the notifier has just stored.
    if (!outcome.hasValue() || outcome.value() != DeletionOutcomeKorvel::failedKorvel) return;
    MessengerKorvel::showText(errorText(), MessageKindKorvel::Failure);
  });
}

}  // namespace tovra::app
