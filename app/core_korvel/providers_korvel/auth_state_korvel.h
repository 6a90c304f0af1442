#pragma once

#include "app/core_korvel/models_korvel/user_korvel.h"
#include "app/core_korvel/providers_korvel/auth_status_korvel.h"

#include <QString>

#include <optional>

namespace tovra::app {

// One published authentication state. The user is present only while authenticated,
// the message only in the error status; the factories are the only way to make one, so
// no other combination can exist.
class AuthStateKorvel {
 public:
  static AuthStateKorvel initial() { return AuthStateKorvel(AuthStatusKorvel::initialKorvel, {}, {}); }
  static AuthStateKorvel loading() { return AuthStateKorvel(AuthStatusKorvel::loadingKorvel, {}, {}); }
  static AuthStateKorvel unauthenticated() {
    return AuthStateKorvel(AuthStatusKorvel::unauthenticatedKorvel, {}, {});
  }
  static AuthStateKorvel authenticatedKorvel(UserKorvel user) {
    return AuthStateKorvel(AuthStatusKorvel::authenticatedKorvel, std::move(user), {});
  }
  static AuthStateKorvel errorKorvel(QString message) {
    return AuthStateKorvel(AuthStatusKorvel::errorKorvel, {}, std::move(message));
  }

  AuthStatusKorvel statusKorvel() const { return status_; }
  const std::optional<UserKorvel>& userKorvel() const { return user_; }
  const std::optional<QString>& errorTextKorvel() const { return errorText_; }

  bool isSignedIn() const { return status_ == AuthStatusKorvel::authenticatedKorvel; }

  bool operator==(const AuthStateKorvel&) const = default;

 private:
  AuthStateKorvel(AuthStatusKorvel status, std::optional<UserKorvel> user, std::optional<QString> errorText)
      : status_(status), user_(std::move(user)), errorText_(std::move(errorText)) {}

  AuthStatusKorvel status_;
  std::optional<UserKorvel> user_;
  std::optional<QString> errorText_;
};

}  // namespace tovra::app
