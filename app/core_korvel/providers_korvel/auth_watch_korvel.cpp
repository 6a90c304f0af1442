/*
 * Exposes three read-only views of the authentication state to QML; each getter reads the current
 * state from the container and gives false or an empty string while no container is attached.
 */
#include "app/core_korvel/providers_korvel/auth_watch_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

AuthWatchKorvel::AuthWatchKorvel(QObject* parent) : WatchHandle(parent) { watch(authProviderKorvel); }

bool AuthWatchKorvel::signedIn() const {
  return container() && container()->read(authProviderKorvel).isSignedIn();
}

bool AuthWatchKorvel::loading() const {
  return container() &&
         container()->read(authProviderKorvel).statusKorvel() == AuthStatusKorvel::loadingKorvel;
}

QString AuthWatchKorvel::errorText() const {
  if (!container()) return QString();
  // Empty both when the state holds no message and when no container is attached, so QML cannot
  // tell these apart.
  return container()->read(authProviderKorvel).errorTextKorvel().value_or(QString());
}

}  // namespace tovra::app
