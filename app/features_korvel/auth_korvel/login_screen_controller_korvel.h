#pragma once

#include "app/features_korvel/auth_korvel/account_form_controller_korvel.h"

#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The fixed texts of the sign-in screen.
struct LoginTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(loginTextsKorvel)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString heading MEMBER heading CONSTANT)
  Q_PROPERTY(QString subheading MEMBER subheading CONSTANT)
  Q_PROPERTY(QString emailLabel MEMBER emailLabel CONSTANT)
  Q_PROPERTY(QString emailHint MEMBER emailHint CONSTANT)
  Q_PROPERTY(QString passwordLabel MEMBER passwordLabel CONSTANT)
  Q_PROPERTY(QString passwordHint MEMBER passwordHint CONSTANT)
  Q_PROPERTY(QString showPassword MEMBER showPassword CONSTANT)
  Q_PROPERTY(QString hidePassword MEMBER hidePassword CONSTANT)
  Q_PROPERTY(QString forgotPassword MEMBER forgotPassword CONSTANT)
  Q_PROPERTY(QString submit MEMBER submit CONSTANT)
  Q_PROPERTY(QString noAccount MEMBER noAccount CONSTANT)
  Q_PROPERTY(QString signUp MEMBER signUp CONSTANT)
  Q_PROPERTY(QString continueWithout MEMBER continueWithout CONSTANT)
  Q_PROPERTY(QString note MEMBER note CONSTANT)

 public:
  QString title = QStringLiteral("Sign In");
  QString heading = QStringLiteral("Welcome to Tovra");
  QString subheading = QStringLiteral("AI-powered meeting transcription");
  QString emailLabel = QStringLiteral("Email");
  QString emailHint = QStringLiteral("Enter your email");
  QString passwordLabel = QStringLiteral("Password");
  QString passwordHint = QStringLiteral("Enter your password");
  QString showPassword = QStringLiteral("Show password");
  QString hidePassword = QStringLiteral("Hide password");
  QString forgotPassword = QStringLiteral("Forgot password?");
  QString submit = QStringLiteral("Sign In");
  QString noAccount = QStringLiteral("Don't have an account? ");
  QString signUp = QStringLiteral("Sign Up");
  QString continueWithout = QStringLiteral("Continue without account");
  QString note =
      QStringLiteral("Local transcription works without an account.\nCloud features require sign in.");

  bool operator==(const LoginTextsKorvel&) const = default;
};

// The sign-in form: its texts, the field messages of the last submit, whether the
// password is hidden, and the submit itself, which hands the sign-in to the
// authentication notifier.
class LoginScreenControllerKorvel : public tovra::app::AccountFormControllerKorvel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::LoginTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordErrorChanged)
  Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)

 public:
  explicit LoginScreenControllerKorvel(QObject* parent = nullptr);

  LoginTextsKorvel texts() const { return {}; }
  QString emailError() const { return emailError_; }
  QString passwordError() const { return passwordError_; }
  bool obscurePassword() const { return obscurePassword_; }

  // Validates both fields as typed; when they pass, signs in with the e-mail trimmed
  // and the password unchanged. Runs in every state, also while a sign-in is running.
  Q_INVOKABLE void submit(const QString& email, const QString& password);
  Q_INVOKABLE void toggleObscurePassword();

 signals:
  void emailErrorChanged();
  void passwordErrorChanged();
  void obscurePasswordChanged();

 private:
  QString emailError_;
  QString passwordError_;
  bool obscurePassword_ = true;
};

}  // namespace tovra::app
