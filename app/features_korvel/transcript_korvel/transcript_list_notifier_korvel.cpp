/*
 * Keeps the app-wide transcript list state: it loads pages of summaries from the API client,
 * deletes entries, and clears everything when the signed-in user changes. Each request records
 * generation_ before it starts. followUserKorvel raises generation_ on a user change, so a handler
 * that sees a different value drops its answer. Paging offsets take account of the entries deleted
 * since the pages were loaded.
 */
#include "app/features_korvel/transcript_korvel/transcript_list_notifier_korvel.h"

#include "app/core_korvel/models_korvel/json_korvel.h"
#include "app/core_korvel/providers_korvel/providers_korvel.h"

#include <algorithm>

namespace tovra::app {

namespace {

// A missing list in the answer gives an empty page, not an error. Each element is read as an
// object under the same key.
QList<TranscriptSummaryKorvel> readPage(const QVariantMap& answer) {
  const QString key = QStringLiteral("transcriptsKorvel");
  QList<TranscriptSummaryKorvel> entries;
  const auto list = json::optionalList(answer, key);
  if (!list) return entries;
  entries.reserve(list->size());
  for (const QVariant& element : *list) {
    entries.append(TranscriptSummaryKorvel::fromJsonKorvel(json::objectElement(element, key)));
  }
  return entries;
}

// Adds a prefix to the described exception, for failures thrown while an answer is read.
QString errorText(const std::exception_ptr& error) {
  return QStringLiteral("Error: ") + describeException(error);
}

}  // namespace

TranscriptListNotifierKorvel::TranscriptListNotifierKorvel(providers::ProviderContainer& container)
    : StateNotifier(TranscriptListStateKorvel{}), container_(&container) {}

qint64 TranscriptListNotifierKorvel::nextOffsetKorvel(const TranscriptListStateKorvel& state) {
  // The offset of the next page is lowered by the number of deletions made since the first page.
  // For 2 pages of 20 and 3 deletions it is 40 - 3 = 37, and it never goes below 0.
  return std::max<qint64>(0, qint64(state.pageKorvel) * kPageSizeKorvel - state.deletedKorvel);
}

Future<void> TranscriptListNotifierKorvel::loadTranscriptsKorvel(bool refreshKorvel) {
  // One load at a time. A call during a load, or without a container, gets an already finished
  // future and changes nothing.
  if (state().isLoadingKorvel || !container_) return Future<void>::ready();
  if (refreshKorvel) {
    // A refresh drops the list, page count, deletion count and error, and keeps only the loading
    // mark. A further page keeps the list and clears only the error.
    TranscriptListStateKorvel loading;
    loading.isLoadingKorvel = true;
    setState(std::move(loading));
  } else {
    setState(state().copyWithKorvel({.isLoadingKorvel = true, .clearErrorKorvel = true}));
  }
  // Read after setState: for a refresh both are 0, and for a further page copyWith has kept the
  // current values.
  const int page = refreshKorvel ? 0 : state().pageKorvel;
  const qint64 offset = refreshKorvel ? 0 : nextOffsetKorvel(state());
  const quint64 generation = generation_;
  const auto client = container_->read(apiClientProviderKorvel);
  return futureOf([&] { return client->getTranscriptsKorvel(offset); })
      .handle(this,
              [this, generation, page, refreshKorvel](const Result<ApiResponseKorvel<QVariantMap>>& outcome) {
                // A user change since the request began makes this answer stale. It is dropped and
                // the already reset state stays as it is.
                if (generation != generation_) return;
                try {
                  const ApiResponseKorvel<QVariantMap>& response = outcome.value();
                  // A failed answer, or one without data, ends loading with the service's error
                  // text or a default, and the list stays.
                  if (!response.isSuccessKorvel() || !response.dataKorvel()) {
                    setState(state().copyWithKorvel({.isLoadingKorvel = false,
                                                     .errorKorvel = response.errorTextKorvel().value_or(
                                                         QStringLiteral("Failed to load transcripts"))}));
                    return;
                  }
                  const QList<TranscriptSummaryKorvel> entries = readPage(*response.dataKorvel());
                  // A full page means more may follow; a short one ends paging.
                  const bool hasMore = entries.size() >= kPageSizeKorvel;
                  // A refresh answer replaces the whole state with this first page and sets page
                  // 1.
                  if (refreshKorvel) {
                    TranscriptListStateKorvel first;
                    first.transcriptsKorvel = entries;
                    first.hasMoreKorvel = hasMore;
                    first.pageKorvel = 1;
                    setState(std::move(first));
                  } else {
                    // A further page appends to the current list and advances the page from the
                    // value captured when the request started.
                    setState(state().copyWithKorvel({.transcriptsKorvel = state().transcriptsKorvel + entries,
                                                     .isLoadingKorvel = false,
                                                     .hasMoreKorvel = hasMore,
                                                     .pageKorvel = page + 1}));
                  }
                } catch (...) {
                  // Any exception, whether from reading the outcome or from parsing the page, ends
                  // loading with the exception's text as the error.
                  setState(state().copyWithKorvel(
                      {.isLoadingKorvel = false, .errorKorvel = errorText(std::current_exception())}));
                }
              });
}

Future<DeletionOutcomeKorvel> TranscriptListNotifierKorvel::deleteTranscriptKorvel(const QString& id) {
  // Without a container the deletion is reported as dropped rather than failed, so the controller
  // shows no message.
  if (!container_) return Future<DeletionOutcomeKorvel>::ready(DeletionOutcomeKorvel::droppedKorvel);
  const quint64 generation = generation_;
  const auto client = container_->read(apiClientProviderKorvel);
  return futureOf([&] { return client->deleteTranscriptKorvel(id); })
      .handle(this, [this, generation, id](const Result<ApiResponseKorvel<bool>>& outcome) {
        // A stale answer after a user change is dropped and leaves the state untouched.
        if (generation != generation_) return DeletionOutcomeKorvel::droppedKorvel;
        try {
          const ApiResponseKorvel<bool>& response = outcome.value();
          // A refusal stores the error and keeps the list, so the card comes back.
          if (!response.isSuccessKorvel()) {
            setState(state().copyWithKorvel({.errorKorvel = response.errorTextKorvel().value_or(
                                                 QStringLiteral("Failed to delete transcript"))}));
            return DeletionOutcomeKorvel::failedKorvel;
          }
          // Removes every entry with this id and counts one deletion, which nextOffsetKorvel takes
          // off the next page's offset.
          QList<TranscriptSummaryKorvel> kept;
          for (const TranscriptSummaryKorvel& entry : state().transcriptsKorvel) {
            if (entry.idKorvel() != id) kept.append(entry);
          }
          setState(state().copyWithKorvel(
              {.transcriptsKorvel = std::move(kept), .deletedKorvel = state().deletedKorvel + 1}));
          return DeletionOutcomeKorvel::deletedKorvel;
        } catch (...) {
          setState(state().copyWithKorvel({.errorKorvel = errorText(std::current_exception())}));
          return DeletionOutcomeKorvel::failedKorvel;
        }
      });
}

void TranscriptListNotifierKorvel::followUserKorvel(const AuthStateKorvel& auth) {
  const AuthStatusKorvel status = auth.statusKorvel();
  // Initial and loading auth states are skipped, so only settled states are compared.
  if (status == AuthStatusKorvel::initialKorvel || status == AuthStatusKorvel::loadingKorvel) return;
  // Being signed out, or signed in without a user object, counts as the empty user.
  const QString user = auth.isSignedIn() && auth.userKorvel() ? auth.userKorvel()->emailKorvel() : QString();
  // The first settled state only records the user. A later, different user, including a sign-out,
  // makes running requests stale and clears the list.
  if (knownUser_ && *knownUser_ != user) {
    ++generation_;
    setState(TranscriptListStateKorvel{});
  }
  knownUser_ = user;
}

}  // namespace tovra::app
