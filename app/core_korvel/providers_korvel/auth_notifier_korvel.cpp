/*
 * Drives the published authentication state: each sign-in operation first publishes loading, wraps
 * a client call in futureOf, and publishes authenticated, unauthenticated or error once it
 * settles. Sign-in and registration share signIn, which turns both refused responses and thrown
 * exceptions into an error state with a message, singling out an unavailable secure store. The
 * stored sign-in check chains the logged-in test with the current-user request and collapses every
 * failure into the signed-out state.
 */
#include "app/core_korvel/providers_korvel/auth_notifier_korvel.h"

#include <exception>
#include <utility>

namespace tovra::app {

namespace {

// The service accepted the sign-in, but its tokens have nowhere safe to go: they are
// never kept in the clear, so the user learns what the desktop lacks.
const QString kNoKeyring = QStringLiteral(
    "The sign-in could not be kept because no keyring is available. Tovra needs GNOME Keyring, "
    "KWallet or another Secret Service.");

// Rethrows the captured exception only to test its type: true just for
// SecureStoreUnavailableKorvel, false for a null pointer or any other exception.
bool isStoreUnavailable(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SecureStoreUnavailableKorvel&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

AuthNotifierKorvel::AuthNotifierKorvel(std::shared_ptr<ApiClientKorvel> apiClient)
    : StateNotifier(AuthStateKorvel::initial()), apiClientKorvel_(std::move(apiClient)) {
  // The check starts here, so the only state a reader sees before it settles is initial or
  // loading.
  _checkAuthKorvel();
}

void AuthNotifierKorvel::_checkAuthKorvel() {
  setState(AuthStateKorvel::loading());
  futureOf([this] { return apiClientKorvel_->isLoggedInKorvel(); })
      .then(this,
            [this](bool loggedIn) -> Future<std::optional<UserKorvel>> {
              // With no stored sign-in, the user request is skipped and the chain resolves at once
              // with no user.
              if (!loggedIn) return Future<std::optional<UserKorvel>>::ready(std::nullopt);
              return futureOf([this] { return apiClientKorvel_->getCurrentUserKorvel(); })
                  .then(this, [](const ApiResponseKorvel<UserKorvel>& response) -> std::optional<UserKorvel> {
                    // A success without data counts as no user, the same as a refusal.
                    if (response.isSuccessKorvel() && response.dataKorvel()) return *response.dataKorvel();
                    return std::nullopt;
                  });
            })
      // Whatever went wrong (no token, a refused or unreadable answer, a locked store),
      // the user is simply not signed in; the stored tokens stay for the next start.
      .handle(this, [this](const Result<std::optional<UserKorvel>>& outcome) {
        // An exception and an empty user both end in the signed-out state.
        if (outcome.hasValue() && outcome.value()) {
          setState(AuthStateKorvel::authenticatedKorvel(*outcome.value()));
        } else {
          setState(AuthStateKorvel::unauthenticated());
        }
      });
}

Future<bool> AuthNotifierKorvel::loginKorvel(const QString& email, const QString& password) {
  setState(AuthStateKorvel::loading());
  return signIn(futureOf([&] { return apiClientKorvel_->loginKorvel(email, password); }),
                QStringLiteral("Login failed"));
}

Future<bool> AuthNotifierKorvel::registerKorvel(const QString& email, const QString& password,
                                                const std::optional<QString>& displayName) {
  setState(AuthStateKorvel::loading());
  return signIn(futureOf([&] { return apiClientKorvel_->registerKorvel(email, password, displayName); }),
                QStringLiteral("Registration failed"));
}

// Three outcomes: a success with data publishes the user and yields true; a refused response
// publishes its own error text, or fallback when it has none; a thrown exception publishes
// kNoKeyring for an unavailable store and fallback otherwise. Every path but the first yields
// false.
Future<bool> AuthNotifierKorvel::signIn(Future<ApiResponseKorvel<UserKorvel>> request, QString fallback) {
  return request.handle(this, [this, fallback](const Result<ApiResponseKorvel<UserKorvel>>& outcome) {
    if (outcome.hasValue()) {
      const auto& response = outcome.value();
      if (response.isSuccessKorvel() && response.dataKorvel()) {
        setState(AuthStateKorvel::authenticatedKorvel(*response.dataKorvel()));
        return true;
      }
      setState(AuthStateKorvel::errorKorvel(response.errorTextKorvel().value_or(fallback)));
      return false;
    }
    setState(AuthStateKorvel::errorKorvel(isStoreUnavailable(outcome.error()) ? kNoKeyring : fallback));
    return false;
  });
}

Future<void> AuthNotifierKorvel::logoutKorvel() {
  // Uses then rather than handle, so the signed-out state is set only after the logout call
  // succeeds.
  return futureOf([this] { return apiClientKorvel_->logoutKorvel(); }).then(this, [this] {
    setState(AuthStateKorvel::unauthenticated());
  });
}

void AuthNotifierKorvel::clearErrorKorvel() {
  if (state().statusKorvel() == AuthStatusKorvel::errorKorvel) setState(AuthStateKorvel::unauthenticated());
}

}  // namespace tovra::app
