#pragma once

#include "app/features_korvel/transcript_korvel/transcript_list_model_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_texts_korvel.h"
#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The transcript list screen's side in C++: which view shows (error, loading, empty or
// the cards), the cards as a model, paging on scroll, pull-to-refresh and deletion.
// The list itself lives in the application-wide provider and outlives the screen.
class TranscriptListControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::TranscriptListTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(tovra::app::TranscriptListModelKorvel* model READ model CONSTANT)
  Q_PROPERTY(bool showErrorView READ showErrorView NOTIFY showErrorViewChanged)
  Q_PROPERTY(bool showLoadingView READ showLoadingView NOTIFY showLoadingViewChanged)
  Q_PROPERTY(bool showEmptyView READ showEmptyView NOTIFY showEmptyViewChanged)
  Q_PROPERTY(bool showList READ showList NOTIFY showListChanged)
  Q_PROPERTY(bool showLoadingRow READ showLoadingRow NOTIFY showLoadingRowChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

 public:
  // Paging starts when the view is this close to its end.
  static constexpr double kPagingDistanceKorvel = 200;

  explicit TranscriptListControllerKorvel(QObject* parent = nullptr);

  TranscriptListTextsKorvel texts() const { return {}; }
  TranscriptListModelKorvel* model() { return &model_; }
  bool showErrorView() const;
  bool showLoadingView() const;
  bool showEmptyView() const;
  bool showList() const;
  bool showLoadingRow() const;
  // The message of the last failure, cut to what the error view can show.
  QString errorText() const;
  bool refreshing() const { return refreshing_; }

  // After the screen's first frame: the list is fetched again from its first page.
  Q_INVOKABLE void pageShown();
  // "Try Again" and the pull at the top edge; refreshing stays true until it is done.
  Q_INVOKABLE void refresh();
  // Every move of the list: the next page once the view is near its end.
  Q_INVOKABLE void scrolled(double offset, double maxOffset);
  // The user confirmed the deletion: the card stays away until the service answers and
  // comes back with a message when the service refuses.
  Q_INVOKABLE void deleteEntry(const QString& id);

 signals:
  void refreshingChanged();
  void showErrorViewChanged();
  void showLoadingViewChanged();
  void showEmptyViewChanged();
  void showListChanged();
  void showLoadingRowChanged();
  void errorTextChanged();

 private:
  void follow();

  TranscriptListModelKorvel model_;
  bool refreshing_ = false;
};

}  // namespace tovra::app
