#include "app/features_korvel/auth_korvel/register_screen_controller_korvel.h"

#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

namespace tovra::app {

RegisterScreenControllerKorvel::RegisterScreenControllerKorvel(QObject* parent)
    : AccountFormControllerKorvel(parent) {}

QVariantMap RegisterScreenControllerKorvel::texts() const {
  return {
      {QStringLiteral("title"), QStringLiteral("Create Account")},
      {QStringLiteral("heading"), QStringLiteral("Join Tovra")},
      {QStringLiteral("subheading"),
       QStringLiteral("Create an account to sync transcripts\nand access cloud features")},
      {QStringLiteral("nameLabel"), QStringLiteral("Name (optional)")},
      {QStringLiteral("nameHint"), QStringLiteral("Enter your name")},
      {QStringLiteral("emailLabel"), QStringLiteral("Email")},
      {QStringLiteral("emailHint"), QStringLiteral("Enter your email")},
      {QStringLiteral("passwordLabel"), QStringLiteral("Password")},
      {QStringLiteral("passwordHint"), QStringLiteral("Create a password")},
      {QStringLiteral("confirmLabel"), QStringLiteral("Confirm Password")},
      {QStringLiteral("confirmHint"), QStringLiteral("Confirm your password")},
      {QStringLiteral("showPassword"), QStringLiteral("Show password")},
      {QStringLiteral("hidePassword"), QStringLiteral("Hide password")},
      {QStringLiteral("showConfirmPassword"), QStringLiteral("Show password confirmation")},
      {QStringLiteral("hideConfirmPassword"), QStringLiteral("Hide password confirmation")},
      {QStringLiteral("submit"), QStringLiteral("Create Account")},
      {QStringLiteral("haveAccount"), QStringLiteral("Already have an account? ")},
      {QStringLiteral("signIn"), QStringLiteral("Sign In")},
      {QStringLiteral("freeTierTitle"), QStringLiteral("Free Tier Includes")},
      {QStringLiteral("featureMinutes"), QStringLiteral("60 minutes of cloud transcription/month")},
      {QStringLiteral("featureStorage"), QStringLiteral("1 GB cloud storage")},
      {QStringLiteral("featureLocal"), QStringLiteral("Unlimited local transcription")},
      {QStringLiteral("featureSync"), QStringLiteral("Cross-device sync")},
  };
}

void RegisterScreenControllerKorvel::submit(const QString& name, const QString& email,
                                            const QString& password, const QString& confirmation) {
  emailError_ = emailErrorKorvel(email);
  passwordError_ = newPasswordErrorKorvel(password);
  confirmError_ = confirmPasswordErrorKorvel(confirmation, password);
  emit formChanged();
  if (!emailError_.isEmpty() || !passwordError_.isEmpty() || !confirmError_.isEmpty()) return;
  auto n = notifier();
  if (!n) return;
  followAttempt(n->registerKorvel(email.trimmed(), password, displayNameFromKorvel(name)));
}

void RegisterScreenControllerKorvel::toggleObscurePassword() {
  obscurePassword_ = !obscurePassword_;
  emit formChanged();
}

void RegisterScreenControllerKorvel::toggleObscureConfirmPassword() {
  obscureConfirmPassword_ = !obscureConfirmPassword_;
  emit formChanged();
}

}  // namespace tovra::app
