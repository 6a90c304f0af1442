/*
 * The sign-in form controller. submit sets both field messages and then publishes. Only when both
 * messages are empty does it pass the trimmed e-mail and the raw password to the notifier's login,
 * whose future followAttempt watches.
 */
#include "app/features_korvel/auth_korvel/login_screen_controller_korvel.h"

#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

namespace tovra::app {

LoginScreenControllerKorvel::LoginScreenControllerKorvel(QObject* parent)
    : AccountFormControllerKorvel(parent) {
  rememberShownValues();
}

void LoginScreenControllerKorvel::submit(const QString& email, const QString& password) {
  emailError_ = emailErrorKorvel(email);
  passwordError_ = loginPasswordErrorKorvel(password);
  publish();
  if (!emailError_.isEmpty() || !passwordError_.isEmpty()) return;
  auto n = notifier();
  if (!n) return;
  followAttempt(n->loginKorvel(email.trimmed(), password));
}

void LoginScreenControllerKorvel::toggleObscurePassword() {
  obscurePassword_ = !obscurePassword_;
  publish();
}

}  // namespace tovra::app
