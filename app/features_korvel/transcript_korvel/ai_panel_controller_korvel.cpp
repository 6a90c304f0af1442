/*
 * Turns the shared AI panel state into what the panel shows, and forwards the panel's controls to
 * the AI notifier. The constructor watches the panel provider and calls follow on every change,
 * and once at start, to refill the summary and chat row models. The other getters read the state
 * afresh through stateIn. Actions do nothing without a container. summarize and send pass along
 * the transcript text that the view set.
 */
#include "app/features_korvel/transcript_korvel/ai_panel_controller_korvel.h"

#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/transcript_korvel/transcript_providers_korvel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

namespace tovra::app {

AiPanelControllerKorvel::AiPanelControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(aiPanelProviderKorvel);
  // Connecting before the first follow leaves no gap for a missed change. The direct call fills
  // the models from the state present now.
  connect(this, &WatchHandle::changed, this, &AiPanelControllerKorvel::follow);
  follow();
}

void AiPanelControllerKorvel::follow() {
  const AiPanelStateKorvel& state = stateIn(container(), aiPanelProviderKorvel);
  QList<TextPiecesModelKorvel::Text> summary;
  // The summary row comes first, then one row per action item; a missing summary or item list adds
  // no rows.
  if (state.summaryKorvel) summary.append({SummaryText, *state.summaryKorvel});
  for (const QString& item : state.actionItemsKorvel.value_or(QStringList()))
    summary.append({ActionItem, withoutCheckBoxKorvel(item)});
  summaryRows_.setTexts(summary);

  QList<TextPiecesModelKorvel::Text> turns;
  // Only "user" is the user's; any other role is drawn as the assistant's.
  for (const ChatMessageKorvel& turn : state.chatHistoryKorvel)
    turns.append(
        {turn.roleKorvel() == QLatin1String("user") ? UserTurn : AssistantTurn, turn.contentKorvel()});
  chat_.setTexts(turns);
}

bool AiPanelControllerKorvel::busy() const {
  return stateIn(container(), aiPanelProviderKorvel).isLoadingKorvel;
}
bool AiPanelControllerKorvel::hasError() const {
  return stateIn(container(), aiPanelProviderKorvel).errorKorvel.has_value();
}
QString AiPanelControllerKorvel::errorText() const {
  // The text is cut to kShownMessageCharsKorvel; with no error it is empty.
  return shortenedKorvel(stateIn(container(), aiPanelProviderKorvel).errorKorvel.value_or(QString()),
                         kShownMessageCharsKorvel);
}
int AiPanelControllerKorvel::selectedStyle() const {
  return int(stateIn(container(), aiPanelProviderKorvel).selectedStyleKorvel);
}
bool AiPanelControllerKorvel::chatEmpty() const {
  return stateIn(container(), aiPanelProviderKorvel).chatHistoryKorvel.isEmpty();
}

QString AiPanelControllerKorvel::withoutCheckBoxKorvel(const QString& item) {
  // Anchored at the start, so only a leading "- [ ] " is removed. The replace works on a copy, so
  // the caller's item stays unchanged.
  static const QRegularExpression marker(QStringLiteral("^- \\[ \\] "));
  QString shown = item;
  return shown.replace(marker, QString());
}

void AiPanelControllerKorvel::selectStyle(int index) {
  const auto styles = SummaryStyleKorvel::values();
  // An index of -1, or one equal to the number of styles, does nothing.
  if (!container() || index < 0 || index >= int(styles.size())) return;
  container()->notifier(aiPanelProviderKorvel)->setStyleKorvel(styles[size_t(index)]);
}

void AiPanelControllerKorvel::summarize() {
  if (container()) container()->notifier(aiPanelProviderKorvel)->summarizeKorvel(transcriptText_);
}

bool AiPanelControllerKorvel::send(const QString& text) {
  const QString question = text.trimmed();
  // Returns false, with nothing sent, for text that is empty after trimming or when there is no
  // container.
  if (question.isEmpty() || !container()) return false;
  container()->notifier(aiPanelProviderKorvel)->sendChatMessageKorvel(question, transcriptText_);
  return true;
}

void AiPanelControllerKorvel::clearError() {
  if (container()) container()->notifier(aiPanelProviderKorvel)->clearErrorKorvel();
}

void AiPanelControllerKorvel::copySummary() const {
  // Copies the full summary rather than the shortened form. The message shows even when no
  // clipboard is available.
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(stateIn(container(), aiPanelProviderKorvel).summaryKorvel.value_or(QString()));
  MessengerKorvel::showText(QStringLiteral("Copied to clipboard"));
}

}  // namespace tovra::app
