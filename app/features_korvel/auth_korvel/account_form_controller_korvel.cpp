/*
 * The base of the sign-in and registration controllers reads the authentication provider it
 * watches: busy is true only while the status is loading, and errorText is the provider's error
 * text or empty. With no container, busy is false, errorText is empty and clearError does nothing.
 * Subclasses reach the notifier through notifier() and hand each attempt's future to
 * followAttempt.
 */
#include "app/features_korvel/auth_korvel/account_form_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

AccountFormControllerKorvel::AccountFormControllerKorvel(QObject* parent) : WatchHandle(parent) {
  watch(authProviderKorvel);
}

bool AccountFormControllerKorvel::busy() const {
  return container() &&
         container()->read(authProviderKorvel).statusKorvel() == AuthStatusKorvel::loadingKorvel;
}

QString AccountFormControllerKorvel::errorText() const {
  if (!container()) return QString();
  return container()->read(authProviderKorvel).errorTextKorvel().value_or(QString());
}

void AccountFormControllerKorvel::clearError() {
  if (auto n = notifier()) n->clearErrorKorvel();
}

std::shared_ptr<AuthNotifierKorvel> AccountFormControllerKorvel::notifier() const {
  return container() ? container()->notifier(authProviderKorvel) : nullptr;
}

void AccountFormControllerKorvel::followAttempt(Future<bool> attempt) {
  attempt.handle(this, [this](const Result<bool>& outcome) {
    // Only a value of true emits finished; a failed future or a false value emits nothing.
    if (outcome.hasValue() && outcome.value()) emit finished();
  });
}

}  // namespace tovra::app
