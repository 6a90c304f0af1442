#pragma once

#include "app/features_korvel/transcript_korvel/ai_panel_state_korvel.h"
#include "platform/async/async.h"
#include "platform/providers/providers.h"

#include <QPointer>
#include <QString>

namespace tovra::app {

// Runs the summary and chat requests of the AI assistant through the web-service
// client. Nothing here fails to its caller: every failure ends as the state's error
// text. Answers that arrive after the state was given up are dropped.
class AiPanelNotifierKorvel : public providers::StateNotifier<AiPanelStateKorvel> {
  Q_OBJECT

 public:
  explicit AiPanelNotifierKorvel(providers::ProviderContainer& container);

  void setStyleKorvel(SummaryStyleKorvel style);
  void clearErrorKorvel();
  Future<void> summarizeKorvel(const QString& transcriptText);
  // Sends message as given, with every earlier turn as the history.
  Future<void> sendChatMessageKorvel(const QString& message, const QString& transcriptText);

 private:
  void finishWithError(const QString& text);
  // The credits were spent: the balance is fetched again when next shown.
  void creditsSpent();

  QPointer<providers::ProviderContainer> container_;
};

}  // namespace tovra::app
