#include "app/features_korvel/transcript_korvel/transcript_detail_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tovra::app {

namespace {
void showMessage(const QString& text) {
  MessageKorvel message;
  message.text = text;
  MessengerKorvel::instance()->show(std::move(message));
}
}  // namespace

void TranscriptDetailControllerKorvel::copyTranscript() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(transcriptText_);
  showMessage(QStringLiteral("Transcript copied to clipboard"));
}

bool TranscriptDetailControllerKorvel::share() const {
  providers::ProviderContainer* container = providers::ProviderContainer::root();
  if (container && container->read(authProviderKorvel).isSignedIn()) return true;
  showMessage(QStringLiteral("Sign in to share transcripts"));
  return false;
}

}  // namespace tovra::app
