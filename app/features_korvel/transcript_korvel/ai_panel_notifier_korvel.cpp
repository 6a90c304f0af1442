/*
 * Holds the AI panel state and runs summary and chat requests through the client read from the
 * container. Each request first publishes a loading state with the error cleared. When the answer
 * arrives, the result is published, or an error text through finishWithError, and a success then
 * invalidates the credit balance. If the container is gone, the call returns a ready future
 * without calling the client.
 */
#include "app/features_korvel/transcript_korvel/ai_panel_notifier_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

AiPanelNotifierKorvel::AiPanelNotifierKorvel(providers::ProviderContainer& container)
    : StateNotifier(AiPanelStateKorvel{}), container_(&container) {}

void AiPanelNotifierKorvel::setStyleKorvel(SummaryStyleKorvel style) {
  setState(state().copyWithKorvel({.selectedStyleKorvel = style}));
}

void AiPanelNotifierKorvel::clearErrorKorvel() {
  setState(state().copyWithKorvel({.clearErrorKorvel = true}));
}

void AiPanelNotifierKorvel::finishWithError(const QString& text) {
  setState(state().copyWithKorvel({.isLoadingKorvel = false, .errorKorvel = text}));
}

void AiPanelNotifierKorvel::creditsSpent() {
  // Skipped once the notifier is no longer mounted or the container is gone.
  if (mounted() && container_) container_->invalidate(creditBalanceProviderKorvel);
}

Future<void> AiPanelNotifierKorvel::summarizeKorvel(const QString& transcriptText) {
  setState(state().copyWithKorvel({.isLoadingKorvel = true, .clearErrorKorvel = true}));
  if (!container_) return Future<void>::ready();
  // Read after the loading state is set, so the request uses the style selected at this moment.
  const SummaryStyleKorvel style = state().selectedStyleKorvel;
  const auto client = container_->read(apiClientProviderKorvel);
  return futureOf([&] { return client->summarizeKorvel(style, transcriptText); })
      .handle(this, [this](const Result<ApiResponseKorvel<SummaryResultKorvel>>& outcome) {
        try {
          // Any exception thrown while reading the outcome lands in the catch and ends as "Error:
          // " plus its description.
          const auto& response = outcome.value();
          // A failed response, or one without data, ends with the server's error text or a fixed
          // fallback.
          if (!response.isSuccessKorvel() || !response.dataKorvel()) {
            finishWithError(response.errorTextKorvel().value_or(QStringLiteral("Failed to summarize")));
            return;
          }
          const SummaryResultKorvel& summary = *response.dataKorvel();
          // The summary and its items both replace the old ones; the chat history is left as it
          // was.
          setState(state().copyWithKorvel({.isLoadingKorvel = false,
                                           .summaryKorvel = summary.summaryKorvel(),
                                           .actionItemsKorvel = summary.actionItemsKorvel()}));
          creditsSpent();
        } catch (...) {
          finishWithError(QStringLiteral("Error: ") + describeException(std::current_exception()));
        }
      });
}

Future<void> AiPanelNotifierKorvel::sendChatMessageKorvel(const QString& message,
                                                          const QString& transcriptText) {
  QList<ChatMessageKorvel> turns = state().chatHistoryKorvel;
  // Every earlier turn, answered or not; never the question being asked.
  const QList<ChatMessageKorvel> history = turns;
  // The question shows in the history at once, before any answer. On failure it stays there with
  // no reply after it.
  turns.append(ChatMessageKorvel::userKorvel(message));
  setState(state().copyWithKorvel(
      {.isLoadingKorvel = true, .chatHistoryKorvel = std::move(turns), .clearErrorKorvel = true}));
  if (!container_) return Future<void>::ready();
  const auto client = container_->read(apiClientProviderKorvel);
  return futureOf([&] { return client->chatWithTranscriptKorvel(history, message, transcriptText); })
      .handle(this, [this](const Result<ApiResponseKorvel<ChatResponseKorvel>>& outcome) {
        try {
          const auto& response = outcome.value();
          if (!response.isSuccessKorvel() || !response.dataKorvel()) {
            finishWithError(response.errorTextKorvel().value_or(QStringLiteral("Failed to get response")));
            return;
          }
          // Reread at answer time, so the reply is appended after whatever the history holds then.
          QList<ChatMessageKorvel> turns = state().chatHistoryKorvel;
          turns.append(ChatMessageKorvel::assistantKorvel(response.dataKorvel()->responseKorvel()));
          setState(state().copyWithKorvel({.isLoadingKorvel = false, .chatHistoryKorvel = std::move(turns)}));
          creditsSpent();
        } catch (...) {
          finishWithError(QStringLiteral("Error: ") + describeException(std::current_exception()));
        }
      });
}

}  // namespace tovra::app
