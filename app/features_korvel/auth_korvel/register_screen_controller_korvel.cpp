/*
 * The registration form controller. submit computes all three field messages before publishing, so
 * every failing field shows its message at once. It registers through the notifier only when all
 * three are empty. Each toggle flips one obscure flag and publishes.
 */
#include "app/features_korvel/auth_korvel/register_screen_controller_korvel.h"

#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

namespace tovra::app {

RegisterScreenControllerKorvel::RegisterScreenControllerKorvel(QObject* parent)
    : AccountFormControllerKorvel(parent) {
  rememberShownValues();
}

void RegisterScreenControllerKorvel::submit(const QString& name, const QString& email,
                                            const QString& password, const QString& confirmation) {
  emailError_ = emailErrorKorvel(email);
  passwordError_ = newPasswordErrorKorvel(password);
  confirmError_ = confirmPasswordErrorKorvel(confirmation, password);
  publish();
  if (!emailError_.isEmpty() || !passwordError_.isEmpty() || !confirmError_.isEmpty()) return;
  auto n = notifier();
  // With no container there is no notifier, so the submit ends silently after validation.
  if (!n) return;
  followAttempt(n->registerKorvel(email.trimmed(), password, displayNameFromKorvel(name)));
}

void RegisterScreenControllerKorvel::toggleObscurePassword() {
  obscurePassword_ = !obscurePassword_;
  publish();
}

void RegisterScreenControllerKorvel::toggleObscureConfirmPassword() {
  obscureConfirmPassword_ = !obscureConfirmPassword_;
  publish();
}

}  // namespace tovra::app
