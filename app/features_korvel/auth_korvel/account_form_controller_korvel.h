#pragma once

#include "app/core_korvel/providers_korvel/auth_notifier_korvel.h"
#include "platform/providers/watch_handle.h"

#include <QQmlEngine>
#include <QString>

#include <memory>

namespace tovra::app {

// What the sign-in and registration forms share: they follow the authentication
// state for their busy button (while it is loading) and their error banner (while it
// is in error), so both also show the state left by an earlier attempt.
class AccountFormControllerKorvel : public tovra::providers::WatchHandle {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

 public:
  explicit AccountFormControllerKorvel(QObject* parent = nullptr);

  bool busy() const;
  QString errorText() const;

  // Turns an error state into the signed-out state, so that no old error is carried
  // to the other form.
  Q_INVOKABLE void clearError();

 signals:
  // The user is signed in and the form should close. Not sent once the form is gone.
  void finished();
  void busyChanged();
  void errorTextChanged();

 protected:
  std::shared_ptr<AuthNotifierKorvel> notifier() const;
  // Closes the form when the attempt signed the user in; the form itself is the
  // context, so a result that arrives after it was closed is dropped.
  void followAttempt(Future<bool> attempt);
};

}  // namespace tovra::app
