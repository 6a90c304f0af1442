#pragma once

#include "app/features_korvel/auth_korvel/account_form_controller_korvel.h"

#include <QVariantMap>

namespace tovra::app {

// The registration form: its texts, the field messages of the last submit, whether
// each password field is hidden, and the submit, which hands the registration to the
// authentication notifier.
class RegisterScreenControllerKorvel : public AccountFormControllerKorvel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QString emailError READ emailError NOTIFY formChanged)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY formChanged)
  Q_PROPERTY(QString confirmError READ confirmError NOTIFY formChanged)
  Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY formChanged)
  Q_PROPERTY(bool obscureConfirmPassword READ obscureConfirmPassword NOTIFY formChanged)

 public:
  explicit RegisterScreenControllerKorvel(QObject* parent = nullptr);

  QVariantMap texts() const;
  QString emailError() const { return emailError_; }
  QString passwordError() const { return passwordError_; }
  QString confirmError() const { return confirmError_; }
  bool obscurePassword() const { return obscurePassword_; }
  bool obscureConfirmPassword() const { return obscureConfirmPassword_; }

  // Validates the fields as typed; when they pass, registers with the e-mail trimmed,
  // the password unchanged and the trimmed name (none when it is empty). Runs in every
  // state, also while a registration is running.
  Q_INVOKABLE void submit(const QString& name, const QString& email, const QString& password,
                          const QString& confirmation);
  Q_INVOKABLE void toggleObscurePassword();
  Q_INVOKABLE void toggleObscureConfirmPassword();

 signals:
  void formChanged();

 private:
  QString emailError_;
  QString passwordError_;
  QString confirmError_;
  bool obscurePassword_ = true;
  bool obscureConfirmPassword_ = true;
};

}  // namespace tovra::app
