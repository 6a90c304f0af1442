/*
 * Declares the registration screen's fixed texts as a QML value type and its controller as a QML
 * element. The controller takes busy, errorText and finished from the shared account form base. It
 * adds three field messages and two obscure flags, each with its own change signal. submit writes
 * the messages and the two toggles write the flags, so QML never sets these properties directly.
 */
#pragma once

#include "app/features_korvel/auth_korvel/account_form_controller_korvel.h"

#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The fixed texts of the registration screen.
struct RegisterTextsKorvel {
  // The gadget exposes every member as a constant property. The controller's texts() returns a
  // default-constructed instance, so the view always sees these initial values.
  Q_GADGET
  QML_VALUE_TYPE(registerTextsKorvel)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString heading MEMBER heading CONSTANT)
  Q_PROPERTY(QString subheading MEMBER subheading CONSTANT)
  Q_PROPERTY(QString nameLabel MEMBER nameLabel CONSTANT)
  Q_PROPERTY(QString nameHint MEMBER nameHint CONSTANT)
  Q_PROPERTY(QString emailLabel MEMBER emailLabel CONSTANT)
  Q_PROPERTY(QString emailHint MEMBER emailHint CONSTANT)
  Q_PROPERTY(QString passwordLabel MEMBER passwordLabel CONSTANT)
  Q_PROPERTY(QString passwordHint MEMBER passwordHint CONSTANT)
  Q_PROPERTY(QString confirmLabel MEMBER confirmLabel CONSTANT)
  Q_PROPERTY(QString confirmHint MEMBER confirmHint CONSTANT)
  Q_PROPERTY(QString showPassword MEMBER showPassword CONSTANT)
  Q_PROPERTY(QString hidePassword MEMBER hidePassword CONSTANT)
  Q_PROPERTY(QString showConfirmPassword MEMBER showConfirmPassword CONSTANT)
  Q_PROPERTY(QString hideConfirmPassword MEMBER hideConfirmPassword CONSTANT)
  Q_PROPERTY(QString submit MEMBER submit CONSTANT)
  Q_PROPERTY(QString haveAccount MEMBER haveAccount CONSTANT)
  Q_PROPERTY(QString signIn MEMBER signIn CONSTANT)
  Q_PROPERTY(QString freeTierTitle MEMBER freeTierTitle CONSTANT)
  Q_PROPERTY(QString featureMinutes MEMBER featureMinutes CONSTANT)
  Q_PROPERTY(QString featureStorage MEMBER featureStorage CONSTANT)
  Q_PROPERTY(QString featureLocal MEMBER featureLocal CONSTANT)
  Q_PROPERTY(QString featureSync MEMBER featureSync CONSTANT)

 public:
  QString title = QStringLiteral("Create Account");
  QString heading = QStringLiteral("Join Tovra");
  QString subheading = QStringLiteral("Create an account to sync transcripts\nand access cloud features");
  // The field is optional because a blank or whitespace-only name is sent as no display name at
  // all.
  QString nameLabel = QStringLiteral("Name (optional)");
  QString nameHint = QStringLiteral("Enter your name");
  QString emailLabel = QStringLiteral("Email");
  QString emailHint = QStringLiteral("Enter your email");
  QString passwordLabel = QStringLiteral("Password");
  QString passwordHint = QStringLiteral("Create a password");
  QString confirmLabel = QStringLiteral("Confirm Password");
  QString confirmHint = QStringLiteral("Confirm your password");
  QString showPassword = QStringLiteral("Show password");
  QString hidePassword = QStringLiteral("Hide password");
  // These differ from showPassword and hidePassword so that the two toggle buttons carry different
  // texts.
  QString showConfirmPassword = QStringLiteral("Show password confirmation");
  QString hideConfirmPassword = QStringLiteral("Hide password confirmation");
  QString submit = QStringLiteral("Create Account");
  QString haveAccount = QStringLiteral("Already have an account? ");
  QString signIn = QStringLiteral("Sign In");
  QString freeTierTitle = QStringLiteral("Free Tier Includes");
  // The free-tier figures are fixed text here and are not read from the billing service.
  QString featureMinutes = QStringLiteral("60 minutes of cloud transcription/month");
  QString featureStorage = QStringLiteral("1 GB cloud storage");
  QString featureLocal = QStringLiteral("Unlimited local transcription");
  QString featureSync = QStringLiteral("Cross-device sync");

  // The defaulted comparison checks each member, so any two default-constructed instances are
  // equal.
  bool operator==(const RegisterTextsKorvel&) const = default;
};

// The registration form: its texts, the field messages of the last submit, whether
// each password field is hidden, and the submit, which hands the registration to the
// authentication notifier.
class RegisterScreenControllerKorvel : public tovra::app::AccountFormControllerKorvel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::RegisterTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordErrorChanged)
  Q_PROPERTY(QString confirmError READ confirmError NOTIFY confirmErrorChanged)
  Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)
  Q_PROPERTY(bool obscureConfirmPassword READ obscureConfirmPassword NOTIFY obscureConfirmPasswordChanged)

 public:
  explicit RegisterScreenControllerKorvel(QObject* parent = nullptr);

  // The property is CONSTANT and has no change signal, so a new default here only reaches the view
  // through a fresh read.
  RegisterTextsKorvel texts() const { return {}; }
  // Each message is empty after construction and after a submit that passes that field's check.
  QString emailError() const { return emailError_; }
  QString passwordError() const { return passwordError_; }
  QString confirmError() const { return confirmError_; }
  // Both flags start true, so both password fields begin hidden.
  bool obscurePassword() const { return obscurePassword_; }
  bool obscureConfirmPassword() const { return obscureConfirmPassword_; }

  // Validates the fields as typed; when they pass, registers with the e-mail trimmed,
  // the password unchanged and the trimmed name (none when it is empty). Runs in every
  // state, also while a registration is running.
  Q_INVOKABLE void submit(const QString& name, const QString& email, const QString& password,
                          const QString& confirmation);
  Q_INVOKABLE void toggleObscurePassword();
  // This flag is independent of the first one, so one field can be shown while the other stays
  // hidden.
  Q_INVOKABLE void toggleObscureConfirmPassword();

 signals:
  void emailErrorChanged();
  void passwordErrorChanged();
  void confirmErrorChanged();
  void obscurePasswordChanged();
  void obscureConfirmPasswordChanged();

 private:
  QString emailError_;
  QString passwordError_;
  // The confirm check only compares the confirmation with the password. A 5-character password
  // typed identically twice gives an empty confirm message next to a length error.
  QString confirmError_;
  bool obscurePassword_ = true;
  bool obscureConfirmPassword_ = true;
};

}  // namespace tovra::app
