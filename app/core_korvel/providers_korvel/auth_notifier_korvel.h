#pragma once

#include "app/core_korvel/api_korvel/api_client_korvel.h"
#include "app/core_korvel/providers_korvel/auth_state_korvel.h"
#include "platform/async/async.h"
#include "platform/providers/providers.h"

#include <QString>

#include <memory>
#include <optional>

namespace tovra::app {

// Who is signed in. Checks the stored sign-in when created, and signs in, registers and
// signs out through the web-service client, publishing a new AuthStateKorvel after
// every change.
//
// Sign-in, registration and the stored sign-in check always end in a final status:
// failures of the client or the secure store become the error or signed-out state and
// never reach the caller. Operations are not serialised; whichever finishes last sets
// the state that remains. Results that arrive after the notifier is gone are dropped.
class AuthNotifierKorvel : public providers::StateNotifier<AuthStateKorvel> {
  Q_OBJECT

 public:
  // Starts the check of the stored sign-in; the state is loading when this returns.
  explicit AuthNotifierKorvel(std::shared_ptr<ApiClientKorvel> apiClient);

  // True once the user is signed in; otherwise the state holds the error message.
  Future<bool> loginKorvel(const QString& email, const QString& password);
  Future<bool> registerKorvel(const QString& email, const QString& password,
                              const std::optional<QString>& displayName = std::nullopt);
  // Signs out at the service and forgets the tokens. Only a failure of the secure store
  // fails the future, and then the state stays as it was.
  Future<void> logoutKorvel();
  // Turns an error state into the signed-out state; any other state stays.
  void clearErrorKorvel();

 private:
  void _checkAuthKorvel();
  Future<bool> signIn(Future<ApiResponseKorvel<UserKorvel>> request, QString fallback);

  std::shared_ptr<ApiClientKorvel> apiClientKorvel_;
};

}  // namespace tovra::app
