/*
 * Hands addresses to QDesktopServices; canLaunchKorvel only checks that the address is valid and
 * has a scheme, without asking the desktop.
 */
#include "app/core_korvel/launcher_korvel/desktop_url_launcher_korvel.h"

#include <QDesktopServices>

namespace tovra::app {

bool DesktopUrlLauncherKorvel::canLaunchKorvel(const QUrl& url) {
  return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlLauncherKorvel::launchKorvel(const QUrl& url, LaunchModeKorvel) {
  return QDesktopServices::openUrl(url);
}

}  // namespace tovra::app
