/*
 * Backs the home screen from the authentication provider. The constructor watches that provider so
 * that loading follows its status. showUserMenu reads the auth state at the moment of the tap and
 * either asks for sign-in or stores the user's texts and asks for the account sheet.
 */
#include "app/features_korvel/home_korvel/home_screen_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

HomeScreenControllerKorvel::HomeScreenControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(authProviderKorvel);
}

// False whenever no container is reachable; true only while the auth status is the loading one.
bool HomeScreenControllerKorvel::loading() const {
  return container() &&
         container()->read(authProviderKorvel).statusKorvel() == AuthStatusKorvel::loadingKorvel;
}

void HomeScreenControllerKorvel::showUserMenu() {
  if (!container()) return;
  const AuthStateKorvel state = container()->read(authProviderKorvel);
  // A signed-in state that carries no user object is handled like signed out and leads to sign-in.
  if (!state.isSignedIn() || !state.userKorvel()) {
    emit loginRequested();
    return;
  }
  const UserKorvel& user = *state.userKorvel();
  // Without a display name the email becomes the title, and the tier's wire string, upper-cased,
  // becomes the subtitle.
  sheetTitle_ = user.displayNameKorvel().value_or(user.emailKorvel());
  sheetSubtitle_ = user.subscriptionTierKorvel().wireStringKorvel().toUpper();
  publish();
  emit accountSheetRequested();
}

void HomeScreenControllerKorvel::signOut() {
  if (!container()) return;
  // Fire and forget: a failure of the store is carried by the future and goes nowhere.
  container()->notifier(authProviderKorvel)->logoutKorvel();
}

}  // namespace tovra::app
