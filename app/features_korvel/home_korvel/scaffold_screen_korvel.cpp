/*
 * Turns the screen key into the title of its page. setScreenKey signals only on a real change, and
 * that single signal also tells the page to read title again.
 */
#include "app/features_korvel/home_korvel/scaffold_screen_korvel.h"

#include <QHash>

namespace tovra::app {

void ScaffoldScreenKorvel::setScreenKey(const QString& key) {
  if (screenKey_ == key) return;
  screenKey_ = key;
  emit screenKeyChanged();
}

QString ScaffoldScreenKorvel::title() const {
  // Built once, on first use. An unknown or empty key gives an empty title, because QHash::value
  // returns a default QString.
  static const QHash<QString, QString> titles{
      {QStringLiteral("settings"), QStringLiteral("Settings")},
      {QStringLiteral("apiKeys"), QStringLiteral("API Keys")},
      {QStringLiteral("billing"), QStringLiteral("Billing")},
      {QStringLiteral("transcriptList"), QStringLiteral("Transcripts")},
      {QStringLiteral("forgotPassword"), QStringLiteral("Reset Password")},
      {QStringLiteral("recording"), QStringLiteral("New Note")},
  };
  return titles.value(screenKey_);
}

}  // namespace tovra::app
