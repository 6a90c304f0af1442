/*
 * Gives each AuthStatusKorvel a fixed name made of the type name, a dot and the value name.
 */
#include "app/core_korvel/providers_korvel/auth_status_korvel.h"

namespace tovra::app {

QString toString(AuthStatusKorvel status) {
  switch (status) {
    case AuthStatusKorvel::initialKorvel:
      return QStringLiteral("AuthStatusKorvel.initialKorvel");
    case AuthStatusKorvel::loadingKorvel:
      return QStringLiteral("AuthStatusKorvel.loadingKorvel");
    case AuthStatusKorvel::authenticatedKorvel:
      return QStringLiteral("AuthStatusKorvel.authenticatedKorvel");
    case AuthStatusKorvel::unauthenticatedKorvel:
      return QStringLiteral("AuthStatusKorvel.unauthenticatedKorvel");
    case AuthStatusKorvel::errorKorvel:
      return QStringLiteral("AuthStatusKorvel.errorKorvel");
  }
  // Reached only for a value outside the enumeration, such as one cast from an integer; the result
  // is then an empty string.
  return QString();
}

}  // namespace tovra::app
