#pragma once

#include "app/features_korvel/auth_korvel/account_form_controller_korvel.h"

#include <QVariantMap>

namespace tovra::app {

// The sign-in form: its texts, the field messages of the last submit, whether the
// password is hidden, and the submit itself, which hands the sign-in to the
// authentication notifier.
class LoginScreenControllerKorvel : public AccountFormControllerKorvel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QString emailError READ emailError NOTIFY formChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY formChanged)
  Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY formChanged)

 public:
  explicit LoginScreenControllerKorvel(QObject* parent = nullptr);

  QVariantMap texts() const;
  QString emailError() const { return emailError_; }
  QString passwordError() const { return passwordError_; }
  bool obscurePassword() const { return obscurePassword_; }

  // Validates both fields as typed; when they pass, signs in with the e-mail trimmed
  // and the password unchanged. Runs in every state, also while a sign-in is running.
  Q_INVOKABLE void submit(const QString& email, const QString& password);
  Q_INVOKABLE void toggleObscurePassword();

 signals:
  void formChanged();

 private:
  QString emailError_;
  QString passwordError_;
  bool obscurePassword_ = true;
};

}  // namespace tovra::app
