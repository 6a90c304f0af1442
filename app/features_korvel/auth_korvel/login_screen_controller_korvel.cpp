#include "app/features_korvel/auth_korvel/login_screen_controller_korvel.h"

#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

namespace tovra::app {

LoginScreenControllerKorvel::LoginScreenControllerKorvel(QObject* parent)
    : AccountFormControllerKorvel(parent) {}

QVariantMap LoginScreenControllerKorvel::texts() const {
  return {
      {QStringLiteral("title"), QStringLiteral("Sign In")},
      {QStringLiteral("heading"), QStringLiteral("Welcome to Tovra")},
      {QStringLiteral("subheading"), QStringLiteral("AI-powered meeting transcription")},
      {QStringLiteral("emailLabel"), QStringLiteral("Email")},
      {QStringLiteral("emailHint"), QStringLiteral("Enter your email")},
      {QStringLiteral("passwordLabel"), QStringLiteral("Password")},
      {QStringLiteral("passwordHint"), QStringLiteral("Enter your password")},
      {QStringLiteral("showPassword"), QStringLiteral("Show password")},
      {QStringLiteral("hidePassword"), QStringLiteral("Hide password")},
      {QStringLiteral("forgotPassword"), QStringLiteral("Forgot password?")},
      {QStringLiteral("submit"), QStringLiteral("Sign In")},
      {QStringLiteral("noAccount"), QStringLiteral("Don't have an account? ")},
      {QStringLiteral("signUp"), QStringLiteral("Sign Up")},
      {QStringLiteral("continueWithout"), QStringLiteral("Continue without account")},
      {QStringLiteral("note"),
       QStringLiteral("Local transcription works without an account.\nCloud features require sign in.")},
  };
}

void LoginScreenControllerKorvel::submit(const QString& email, const QString& password) {
  emailError_ = emailErrorKorvel(email);
  passwordError_ = loginPasswordErrorKorvel(password);
  emit formChanged();
  if (!emailError_.isEmpty() || !passwordError_.isEmpty()) return;
  auto n = notifier();
  if (!n) return;
  followAttempt(n->loginKorvel(email.trimmed(), password));
}

void LoginScreenControllerKorvel::toggleObscurePassword() {
  obscurePassword_ = !obscurePassword_;
  emit formChanged();
}

}  // namespace tovra::app
