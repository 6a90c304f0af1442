#pragma once

#include "app/core_korvel/providers_korvel/auth_state_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_list_state_korvel.h"
#include "platform/async/async.h"
#include "platform/providers/providers.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace tovra::app {

// How a deletion ended for the view that asked for it.
enum class DeletionOutcomeKorvel {
  deletedKorvel,  // the service deleted it and the entry left the list
  failedKorvel,   // the entry stays; the state holds the error text
  droppedKorvel,  // the signed-in user changed meanwhile; the answer was ignored
};

// Loads the stored transcripts page by page and deletes them through the web-service
// client read at each request. Nothing here fails to its caller: every failure ends as
// the state's error text.
class TranscriptListNotifierKorvel : public providers::StateNotifier<TranscriptListStateKorvel> {
  Q_OBJECT

 public:
  static constexpr int kPageSizeKorvel = 20;

  explicit TranscriptListNotifierKorvel(providers::ProviderContainer& container);

  // The next page, or with refreshKorvel the first page in place of the whole list.
  // Does nothing while a load runs (a refresh asked for meanwhile is dropped).
  Future<void> loadTranscriptsKorvel(bool refreshKorvel = false);
  // Removes the entry (every entry with this id) once the service has deleted it.
  Future<DeletionOutcomeKorvel> deleteTranscriptKorvel(const QString& id);

  // Follows who is signed in. When another account (or nobody) is signed in than
  // before, the list is emptied and answers to requests sent before are ignored, so no
  // account's titles ever show under another. While the sign-in is still being
  // checked nothing changes.
  void followUserKorvel(const AuthStateKorvel& auth);

  // Where the next page starts: the pages loaded, less the entries the service has
  // deleted since, as those moved every later entry one place up.
  static qint64 nextOffsetKorvel(const TranscriptListStateKorvel& state);

 private:
  QPointer<providers::ProviderContainer> container_;
  // Counts the changes of the signed-in user; an answer to a request sent under an
  // earlier count belongs to someone else.
  quint64 generation_ = 0;
  std::optional<QString> knownUser_;  // "" while nobody is signed in; absent until known
};

}  // namespace tovra::app
