#include "app/features_korvel/settings_korvel/preference_save_status_korvel.h"

#include "platform/embedder/views_log.h"

namespace tovra::app {

PreferenceSaveStatusNotifierKorvel::PreferenceSaveStatusNotifierKorvel() : StateNotifier({}) {}

void PreferenceSaveStatusNotifierKorvel::savedKorvel() {
  if (!state().failing) return;
  PreferenceSaveStatusKorvel next = state();
  next.failing = false;
  setState(std::move(next));
}

void PreferenceSaveStatusNotifierKorvel::failedKorvel(const QString& reason) {
  if (state().failing) return;
  const QString message = messageKorvel(reason);
  qCWarning(lcViews, "%s", qPrintable(message));
  setState(PreferenceSaveStatusKorvel{true, state().failedSpells + 1, message});
}

QString PreferenceSaveStatusNotifierKorvel::messageKorvel(const QString& reason) {
  QString why = reason.trimmed();
  if (why.endsWith(u'.')) why.chop(1);
  if (why.isEmpty()) why = QStringLiteral("the preferences file cannot be written");
  return QStringLiteral("The setting could not be saved: %1. It holds until Tovra quits.").arg(why);
}

const providers::StateNotifierProvider<PreferenceSaveStatusNotifierKorvel> preferenceSaveStatusProviderKorvel(
    "preferenceSaveStatusProviderKorvel",
    [](providers::Ref&) { return std::make_shared<PreferenceSaveStatusNotifierKorvel>(); });

}  // namespace tovra::app
