/*
 * Backs the transcript detail screen. Setting the text splits it again into the blocks model,
 * setting the title refreshes the shortened title, and the copy and share actions report through
 * messages.
 */
#include "app/features_korvel/transcript_korvel/transcript_detail_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tovra::app {

TranscriptDetailControllerKorvel::TranscriptDetailControllerKorvel(QObject* parent) : QObject(parent) {
  // Starts with one empty block, so the view has a row before any text is set.
  blocks_.setTexts({{0, QString()}});
}

void TranscriptDetailControllerKorvel::setTranscriptText(const QString& text) {
  if (text == transcriptText_) return;
  transcriptText_ = text;
  // The whole transcript is a single text of kind 0, so its first and last blocks also mark the
  // edges of the run.
  blocks_.setTexts({{0, transcriptText_}});
  emit transcriptTextChanged();
}

void TranscriptDetailControllerKorvel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  emit titleChanged();
}

void TranscriptDetailControllerKorvel::copyTranscript() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(transcriptText_);
  MessengerKorvel::showText(QStringLiteral("Transcript copied to clipboard"));
}

bool TranscriptDetailControllerKorvel::share() const {
  providers::ProviderContainer* container = providers::ProviderContainer::root();
  // Without a provider container, the user counts as not signed in.
  if (container && container->read(authProviderKorvel).isSignedIn()) return true;
  MessengerKorvel::showText(QStringLiteral("Sign in to share transcripts"));
  return false;
}

}  // namespace tovra::app
