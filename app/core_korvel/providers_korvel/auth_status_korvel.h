#pragma once

#include <QString>

namespace tovra::app {

// Where the sign-in stands. Only authenticatedKorvel counts as signed in.
enum class AuthStatusKorvel {
  initialKorvel,
  loadingKorvel,
  authenticatedKorvel,
  unauthenticatedKorvel,
  errorKorvel
};

// "AuthStatusKorvel." followed by the value's name.
QString toString(AuthStatusKorvel status);

}  // namespace tovra::app
