#include "app/features_korvel/home_korvel/home_screen_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

HomeScreenControllerKorvel::HomeScreenControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(authProviderKorvel);
}

bool HomeScreenControllerKorvel::loading() const {
  return container() &&
         container()->read(authProviderKorvel).statusKorvel() == AuthStatusKorvel::loadingKorvel;
}

QVariantMap HomeScreenControllerKorvel::texts() const {
  return {
      {QStringLiteral("title"), QStringLiteral("Tovra")},
      {QStringLiteral("settingsButton"), QStringLiteral("Settings")},
      {QStringLiteral("newNote"), QStringLiteral("New Note")},
      {QStringLiteral("newNoteSubtitle"), QStringLiteral("Start recording your meeting")},
      {QStringLiteral("recentNotes"), QStringLiteral("Recent Notes")},
      {QStringLiteral("viewAll"), QStringLiteral("View All")},
      {QStringLiteral("noNotes"), QStringLiteral("No notes yet")},
      {QStringLiteral("noNotesHint"), QStringLiteral("Tap \"New Note\" to start your first meeting")},
      {QStringLiteral("settings"), QStringLiteral("Settings")},
      {QStringLiteral("apiKeys"), QStringLiteral("API Keys")},
      {QStringLiteral("billing"), QStringLiteral("Billing")},
      {QStringLiteral("signOut"), QStringLiteral("Sign Out")},
      {QStringLiteral("accountSheet"), QStringLiteral("Account")},
  };
}

void HomeScreenControllerKorvel::showUserMenu() {
  if (!container()) return;
  const AuthStateKorvel state = container()->read(authProviderKorvel);
  if (!state.isSignedIn() || !state.userKorvel()) {
    emit loginRequested();
    return;
  }
  const UserKorvel& user = *state.userKorvel();
  sheetTitle_ = user.displayNameKorvel().value_or(user.emailKorvel());
  sheetSubtitle_ = user.subscriptionTierKorvel().wireStringKorvel().toUpper();
  emit sheetChanged();
  emit accountSheetRequested();
}

void HomeScreenControllerKorvel::signOut() {
  if (!container()) return;
  // Fire and forget: a failure of the store is carried by the future and goes nowhere.
  container()->notifier(authProviderKorvel)->logoutKorvel();
}

}  // namespace tovra::app
