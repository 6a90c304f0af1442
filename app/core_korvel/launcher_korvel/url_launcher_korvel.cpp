/*
 * Supplies the desktop launcher to the provider system and builds the addresses the application
 * opens: maker pages from the compile-time site address, and service addresses only after they
 * pass the https check.
 */
#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"

#include "app/core_korvel/launcher_korvel/desktop_url_launcher_korvel.h"

#ifndef TOVRA_WEBSITE_URL
#error "TOVRA_WEBSITE_URL must name the maker's web site"
#endif

namespace tovra::app {

const providers::Provider<std::shared_ptr<UrlLauncherKorvel>> urlLauncherProviderKorvel(
    "urlLauncherProviderKorvel", [](providers::Ref&) -> std::shared_ptr<UrlLauncherKorvel> {
      return std::make_shared<DesktopUrlLauncherKorvel>();
    });

QUrl makerPageUrlKorvel(const QString& path) {
  QString base = QStringLiteral(TOVRA_WEBSITE_URL);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  return QUrl(base + path);
}

bool isOpenableServiceAddressKorvel(const QString& address) {
  // StrictMode makes a malformed address invalid rather than repairing it, so it is refused.
  const QUrl url(address, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
         url.userInfo().isEmpty();
}

bool openServiceAddressKorvel(UrlLauncherKorvel& launcher, const QString& address) {
  if (!isOpenableServiceAddressKorvel(address)) return false;
  const QUrl url(address, QUrl::StrictMode);
  if (!launcher.canLaunchKorvel(url)) return false;
  return launcher.launchKorvel(url, LaunchModeKorvel::externalApplication);
}

}  // namespace tovra::app
